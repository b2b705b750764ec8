// What screen readers are told: the texts, and when (never while a metre's clicks sound).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "exercise/board_speech.h"
#include "exercise/outcome_speech.h"
#include "exercise/scoreboard_speech.h"
#include "exercise/speech_gate.h"
#include "exercise/window_keys.h"
#include "tests/support/exercise_fixture.h"

namespace battues {
namespace {

using testing::ExerciseFixture;

TEST(SpokenTexts, NumbersAreSaidToOneDecimal) {
    const std::pair<double, const char*> cases[] = {
        {20, "20"}, {0, "0"}, {20.0 * 2 / 3, "13,3"}, {20.0 / 3, "6,7"}, {8.571, "8,6"},
        {12.95, "13"}, {0.04, "0"}, {5.6, "5,6"}};
    for (const auto& [value, said] : cases) EXPECT_EQ(spokenDecimal(value, ","), said) << value;
    EXPECT_EQ(spokenDecimal(2.5, "."), "2.5");
}

TEST(SpokenTexts, TheScoreboardIsOneSentenceWithoutAbbreviations) {
    struct Case {
        std::int32_t questions, right, wrong, given_up;
        double grade, reflexion;
        const char* said;
    };
    const Case cases[] = {
        {0, 0, 0, 0, no_grade_yet, 0, "0 question, pas encore de note."},
        {1, 0, 0, 0, no_grade_yet, 0, "1 question, pas encore de note."},
        {3, 2, 1, 0, 20.0 * 2 / 3, 25.7,
         "3 questions, 2 justes, 1 fausse, 0 abandon. Note : 13,3 sur 20. Réflexion moyenne : "
         "8,6 secondes."},
        {30, 25, 2, 3, 20.0 * 25 / 30, 90,
         "30 questions, 25 justes, 2 fausses, 3 abandons. Note : 16,7 sur 20. Réflexion "
         "moyenne : 3 secondes."},
    };
    for (const Case& c : cases) {
        ScoreRecord record;
        record.nbquestions = c.questions;
        record.nbjustes = c.right;
        record.nbfausses = c.wrong;
        record.nbabandons = c.given_up;
        record.moyenne = c.grade;
        record.reflexion = c.reflexion;
        EXPECT_EQ(scoreboardSpeech(record, ","), c.said);
        EXPECT_EQ(exerciseOverSpeech(record, ","), std::string("Exercice terminé. ") + c.said);
    }
}

TEST(SpokenTexts, OutcomesCarryTheGrade) {
    const std::string grade = gradeSpeech(20.0 * 2 / 3, ",");
    EXPECT_EQ(grade, "Note : 13,3 sur 20");
    EXPECT_EQ(rightAnswerSpeech("8 temps 2+2+2+2", grade), "juste : 8 temps 2+2+2+2. Note : 13,3 sur 20");
    EXPECT_EQ(wrongAnswerSpeech(grade), "faux. Note : 13,3 sur 20");
    EXPECT_EQ(givenUpSpeech("5 temps 2+3", grade), "abandon : 5 temps 2+3. Note : 13,3 sur 20");
}

TEST(SpokenTexts, CellsArePlacedByRowAndColumn) {
    const std::tuple<int, int, int, const char*> cases[] = {
        {1, 1, 1, "ligne 1, colonne 1"}, {6, 1, 6, "ligne 1, colonne 6"},
        {7, 2, 1, "ligne 2, colonne 1"}, {30, 5, 6, "ligne 5, colonne 6"}};
    for (const auto& [cell, row, column, said] : cases) {
        EXPECT_EQ(boardRowOf(cell), row) << cell;
        EXPECT_EQ(boardColumnOf(cell), column) << cell;
        EXPECT_EQ(cellPlaceSpeech(cell), said);
    }
}

TEST(SpeechGate, HoldsWhileAMetreSoundsAndTellsAtOnceOnceItIsStopping) {
    std::vector<std::string> told;
    bool stopping = false;
    SpeechGate gate([&](const std::string& text) { told.push_back(text); }, [&] { return stopping; });
    gate.say("a");
    {
        const SpeechGate::Metre outer(gate);
        gate.say("b");
        gate.say("b");  // twice in a row: once
        {
            const SpeechGate::Metre nested(gate);
            gate.say("c");
        }
        EXPECT_EQ(told, std::vector<std::string>{"a"});  // the outer metre still sounds
        gate.say("b");
    }
    EXPECT_EQ(told, (std::vector<std::string>{"a", "b", "c", "b"}));
    told.clear();
    {
        const SpeechGate::Metre metre(gate);
        gate.say("held");
        stopping = true;  // a press stopped it: no click comes any more
        gate.say("outcome");
        EXPECT_EQ(told, (std::vector<std::string>{"outcome", "held"}));
    }
    EXPECT_EQ(told.size(), 2u);
}

// The keys asked for during a metre are told after its closing note, not between its clicks.
TEST(SpeechGate, F1DuringAMetreIsToldAfterItsLastClick) {
    ExerciseFixture f;
    f.nextQuestionIs(3);
    std::size_t told_during = 1;
    f.clock.at(f.clock.now() + 1000, [&f] { f.view.queue([&f] { f.exercise.tellKeys(); }); });
    f.clock.at(f.clock.now() + 3000, [&] { told_during = f.view.announcements.size(); });
    f.exercise.BitBtn1Click();
    EXPECT_EQ(told_during, 0u);
    EXPECT_EQ(f.view.announcements, std::vector<std::string>{keysSpeech()});
    // The metre was not cut short: seven cycles of its two clicks, then the closing note.
    EXPECT_EQ(f.port.noteOns().size(), 7u * 2u + 1u);
}

// Each outcome is told as soon as it is decided: before the signal that answers it sounds.
TEST(SpeechGate, OutcomesAreToldBeforeTheirSignals) {
    ExerciseFixture f;
    std::vector<std::size_t> notes_when_told;
    f.view.on_announce = [&](const std::string&) { notes_when_told.push_back(f.port.noteOns().size()); };
    f.nextQuestionIs(3);
    f.pressAt(f.clock.now() + 500, 4);   // wrong: the erreur signal follows
    f.exercise.BitBtn1Click();
    f.pressAt(f.clock.now() + 500, 3);   // right, during a replay: bravo follows
    f.exercise.BitBtn4Click();
    ASSERT_EQ(f.view.announcements,
              (std::vector<std::string>{"faux. Note : 0 sur 20", "juste : 2 temps 3+2. Note : 10 sur 20"}));
    const auto notes = f.port.noteOns();
    // Both told with the clicks heard so far, and the signal's five notes after.
    for (const std::size_t told : notes_when_told) {
        ASSERT_LE(told + 5, notes.size());
        EXPECT_TRUE(notes[told] == 34 || notes[told] == 86) << notes[told];
    }
}

TEST(QuitSpeech, TheQuitTellsTheSaveBeforeTheWindowCloses) {
    const std::filesystem::path folder = std::filesystem::temp_directory_path() / "battues-quit-speech";
    std::filesystem::remove_all(folder);
    {
        ExerciseFixture f(folder / "Résultats.txt");
        f.exercise.BitBtn5Click();
        EXPECT_EQ(f.view.announcements, std::vector<std::string>{nothingToSaveSpeech()});
        EXPECT_EQ(f.view.close_requests, 1);
    }
    {
        ExerciseFixture f(folder / "Résultats.txt");
        f.askAndGiveUp();
        f.view.announcements.clear();
        f.exercise.BitBtn5Click();
        EXPECT_EQ(f.view.announcements, std::vector<std::string>{resultsSavedSpeech()});
        EXPECT_EQ(f.view.close_requests, 1);
    }
    {
        // The window manager's close says it too, and leaves the closing to the window.
        ExerciseFixture f(folder / "Résultats.txt");
        f.askAndGiveUp();
        f.view.announcements.clear();
        EXPECT_TRUE(f.exercise.windowClosing());
        EXPECT_EQ(f.view.announcements, std::vector<std::string>{resultsSavedSpeech()});
        EXPECT_EQ(f.view.close_requests, 0);
    }
    {
        ExerciseFixture f;  // a folder no one can make: the save fails, its box says why
        f.askAndGiveUp();
        f.view.announcements.clear();
        f.exercise.BitBtn5Click();
        EXPECT_TRUE(f.view.announcements.empty());
        EXPECT_EQ(f.view.errors.size(), 1u);
        EXPECT_EQ(f.view.close_requests, 0);
    }
    std::filesystem::remove_all(folder);
}

}  // namespace
}  // namespace battues

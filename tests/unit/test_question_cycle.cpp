#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "rhythm/metre_catalogue.h"
#include "tests/support/exercise_fixture.h"

namespace battues {
namespace {

using testing::ExerciseFixture;
using testing::RecordedMessage;

const std::vector<int> bravo_notes = {86, 87, 88, 89, 90};
const std::vector<int> erreur_notes = {34, 33, 32, 31, 30};

// How many times `signal` appears as a run of note-ons.
int countRuns(const std::vector<int>& notes, const std::vector<int>& signal) {
    int runs = 0;
    for (auto it = notes.begin(); (it = std::search(it, notes.end(), signal.begin(), signal.end())) != notes.end();
         it += static_cast<std::ptrdiff_t>(signal.size()))
        ++runs;
    return runs;
}

bool isRhythmNote(int note) { return note == 84 || note == 72 || note == 60; }

TEST(QuestionCycle, RightAnswerWhileThePlaybackRuns) {
    ExerciseFixture f;
    f.nextQuestionIs(3);
    f.pressAt(f.clock.now() + 1000, 3);
    f.exercise.BitBtn1Click();
    const auto& r = f.exercise.record();
    EXPECT_EQ(r.nbquestions, 1);
    EXPECT_EQ(r.nbjustes, 1);
    EXPECT_FALSE(r.attente);
    EXPECT_EQ(countRuns(f.port.noteOns(), bravo_notes), 1);
    // The playback stopped: no click after the signal.
    const auto notes = f.port.noteOns();
    EXPECT_EQ(std::vector<int>(notes.end() - 5, notes.end()), bravo_notes);
    EXPECT_TRUE(f.view.highlight_shown);
    EXPECT_EQ(f.view.highlight_left, 10 + 2 * 103);
    EXPECT_EQ(f.view.highlight_top, 17);
    EXPECT_EQ(f.view.highlight_width, 100);
    EXPECT_EQ(f.view.highlight_height, 80);
    EXPECT_EQ(f.view.caption(Caption::Label9), "2 temps 3+2");
    EXPECT_FALSE(f.view.isShown(ExerciseButton::BitBtn3));
    EXPECT_TRUE(f.view.isShown(ExerciseButton::BitBtn1));
    EXPECT_TRUE(f.view.isShown(ExerciseButton::BitBtn4));
    EXPECT_EQ(r.reflexion, 1);  // the press was handled a second after the question (+ one note)
    EXPECT_EQ(f.view.caption(Caption::Label8), "Moyenne  : 20");
    EXPECT_EQ(f.view.announcements, (std::vector<std::string>{"juste : 2 temps 3+2. Note : 20 sur 20"}));
}

TEST(QuestionCycle, WrongAnswerStopsThePlaybackAndLeavesTheQuestionOpen) {
    ExerciseFixture f;
    f.nextQuestionIs(3);
    f.pressAt(f.clock.now() + 1000, 4);
    f.exercise.BitBtn1Click();
    const auto& r = f.exercise.record();
    EXPECT_EQ(r.nbfausses, 1);
    EXPECT_EQ(r.nbjustes, 0);
    EXPECT_TRUE(r.attente);
    const auto notes = f.port.noteOns();
    EXPECT_EQ(std::vector<int>(notes.end() - 5, notes.end()), erreur_notes);
    EXPECT_TRUE(f.view.isShown(ExerciseButton::BitBtn3));
    EXPECT_TRUE(f.view.isShown(ExerciseButton::BitBtn4));
    EXPECT_FALSE(f.view.isShown(ExerciseButton::BitBtn1));
    EXPECT_FALSE(f.view.highlight_shown);
    EXPECT_EQ(f.view.caption(Caption::Label7), "Réflexion moy.: 0 sec.");
    EXPECT_EQ(f.view.caption(Caption::Label8), "Moyenne  : 0");
    EXPECT_EQ(r.reflexion, 0);
    EXPECT_EQ(f.view.announcements, (std::vector<std::string>{"faux. Note : 0 sur 20"}));
}

TEST(QuestionCycle, TwoWrongThenRightCountsTheTimeToTheRightPress) {
    ExerciseFixture f;
    f.nextQuestionIs(10);
    f.pressAt(f.clock.now() + 500, 1);
    f.exercise.BitBtn1Click();
    f.exercise.FormMouseDown(ExerciseFixture::cellX(2), ExerciseFixture::cellY(2));
    f.clock.advance(6000);
    const std::int64_t right_press_ms = f.clock.now();
    f.exercise.FormMouseDown(ExerciseFixture::cellX(10), ExerciseFixture::cellY(10));
    const auto& r = f.exercise.record();
    EXPECT_EQ(r.nbfausses, 2);
    EXPECT_EQ(r.nbjustes, 1);
    EXPECT_EQ(r.nbquestions, 1);
    EXPECT_EQ(f.view.caption(Caption::Label8), "Moyenne  : 6,666");
    // The clock started at 10:00:00 and the question was asked within its first second.
    EXPECT_EQ(r.debut, 36000);
    EXPECT_EQ(r.fin, 36000 + right_press_ms / 1000);
    EXPECT_EQ(r.reflexion, right_press_ms / 1000);
    // Each wrong press is told, the second as the first.
    EXPECT_EQ(f.view.announcements,
              (std::vector<std::string>{"faux. Note : 0 sur 20", "faux. Note : 0 sur 20",
                                        "juste : 4 temps réguliers. Note : 6,7 sur 20"}));
}

TEST(QuestionCycle, StopGivesUpShowsTheAnswerThenPlaysTenRandomNotes) {
    ExerciseFixture f;
    f.nextQuestionIs(30);
    f.stopAt(f.clock.now() + 3000);
    f.exercise.BitBtn1Click();
    const auto& r = f.exercise.record();
    EXPECT_EQ(r.nbabandons, 1);
    EXPECT_FALSE(r.attente);
    EXPECT_GE(r.reflexion, 3);
    EXPECT_TRUE(f.view.highlight_shown);
    EXPECT_EQ(f.view.highlight_left, 10 + 5 * 103);
    EXPECT_EQ(f.view.highlight_top, 17 + 4 * 81);
    EXPECT_EQ(f.view.caption(Caption::Label9), "12 temps 3+3+3+3");
    EXPECT_EQ(f.view.caption(Caption::Label8), "Moyenne  : 0");
    EXPECT_EQ(f.view.announcements, (std::vector<std::string>{"abandon : 12 temps 3+3+3+3. Note : 0 sur 20"}));
    EXPECT_TRUE(f.view.isShown(ExerciseButton::BitBtn1));
    EXPECT_FALSE(f.view.isShown(ExerciseButton::BitBtn3));
    const auto notes = f.port.noteOns();
    ASSERT_GE(notes.size(), 10u);
    for (auto it = notes.end() - 10; it != notes.end(); ++it) {
        EXPECT_GE(*it, 72);
        EXPECT_LE(*it, 95);
    }
}

TEST(QuestionCycle, LoudspeakerReplaysAtTheSameTempoAndChangesNoCounter) {
    ExerciseFixture f;
    f.nextQuestionIs(1);
    f.stopAt(f.clock.now() + 2000);
    f.exercise.BitBtn1Click();
    const ScoreRecord before = f.exercise.record();
    const std::string unit = f.view.caption(Caption::Label1);
    f.port.clear();
    f.exercise.BitBtn4Click();
    EXPECT_EQ(f.view.caption(Caption::Label1), unit);
    const auto times = f.port.noteOnTimes();
    ASSERT_EQ(times.size(), 8u);
    EXPECT_EQ(times[1] - times[0], std::stoi(unit));
    const ScoreRecord& after = f.exercise.record();
    EXPECT_EQ(after.nbquestions, before.nbquestions);
    EXPECT_EQ(after.nbabandons, before.nbabandons);
    EXPECT_EQ(after.reflexion, before.reflexion);
    EXPECT_TRUE(f.view.highlight_shown);
    EXPECT_EQ(f.view.announcements.size(), 1u);  // the give-up: a replay tells nothing
}

TEST(QuestionCycle, PressWithNoQuestionOpenOnlyStopsAReplay) {
    ExerciseFixture f;
    f.nextQuestionIs(1);
    f.stopAt(f.clock.now() + 1000);
    f.exercise.BitBtn1Click();
    const ScoreRecord before = f.exercise.record();
    f.port.clear();
    f.pressAt(f.clock.now() + 1000, 1);
    f.exercise.BitBtn4Click();
    const auto notes = f.port.noteOns();
    EXPECT_LT(notes.size(), 8u);
    EXPECT_TRUE(std::all_of(notes.begin(), notes.end(), isRhythmNote));
    EXPECT_EQ(f.exercise.record().nbjustes, before.nbjustes);
    EXPECT_EQ(f.exercise.record().nbfausses, before.nbfausses);
    EXPECT_EQ(f.view.announcements.size(), 1u);
}

TEST(QuestionCycle, AQuestionIsClosedOnceWhateverIsPressedWhileItCloses) {
    ExerciseFixture f;
    f.nextQuestionIs(7);
    // The first right press; while its signal sounds, a second right press and a STOP wait in
    // the queue and are handled inside the highlight's message processing.
    f.clock.at(f.clock.now() + 1000, [&f] {
        f.view.queue([&f] {
            f.clock.at(f.clock.now() + 100, [&f] {
                f.pressLater(7);
                f.view.queue([&f] { f.exercise.BitBtn3Click(); });
                f.pressLater(8);
            });
            f.exercise.FormMouseDown(ExerciseFixture::cellX(7), ExerciseFixture::cellY(7));
        });
    });
    f.exercise.BitBtn1Click();
    const auto& r = f.exercise.record();
    EXPECT_EQ(r.nbjustes, 1);
    EXPECT_EQ(r.nbabandons, 0);
    EXPECT_EQ(r.nbfausses, 0);
    EXPECT_EQ(r.nbquestions, 1);
    EXPECT_EQ(countRuns(f.port.noteOns(), bravo_notes), 1);
    EXPECT_EQ(countRuns(f.port.noteOns(), erreur_notes), 0);
    EXPECT_EQ(r.reflexion, 1);
    EXPECT_EQ(f.view.caption(Caption::Label9), "3 temps 3+2+2");
    EXPECT_EQ(f.view.announcements, (std::vector<std::string>{"juste : 3 temps 3+2+2. Note : 20 sur 20"}));
}

TEST(QuestionCycle, NextQuestionAskedWhileStopClosesTheLastDoesNotGiveItsAnswerAway) {
    ExerciseFixture f;
    f.nextQuestionIs(3);
    f.exercise.record().ordre[2] = 5;
    // STOP and then the question button, both pressed while a click sounds: the second press
    // is handled inside STOP's highlight, once the question button is shown again.
    f.clock.at(f.clock.now() + 1000, [&f] {
        f.view.queue([&f] { f.exercise.BitBtn3Click(); });
        f.view.queue([&f] { f.exercise.BitBtn1Click(); });
    });
    f.exercise.BitBtn1Click();
    const auto& r = f.exercise.record();
    EXPECT_EQ(r.nbquestions, 2);
    EXPECT_EQ(r.nbabandons, 1);
    EXPECT_EQ(r.battue, 5);
    EXPECT_TRUE(r.attente);  // the second question played to its end and waits for an answer
    EXPECT_EQ(f.view.caption(Caption::Label9), "");
    EXPECT_FALSE(f.view.highlight_shown);
    // Nor is it told (and a question's number never is: it would cover the first click).
    EXPECT_TRUE(f.view.announcements.empty());
    // What was heard last is the new metre's closing note, not the give-up signal.
    const auto notes = f.port.noteOns();
    EXPECT_EQ(std::vector<int>(notes.end() - 4, notes.end()), (std::vector<int>{84, 72, 72, 84}));
}

TEST(QuestionCycle, ThirtyQuestionsAskEveryMetreOnceAndThenNoMore) {
    ExerciseFixture f;
    std::set<int> asked;
    for (int q = 1; q <= 30; ++q) {
        SCOPED_TRACE(q);
        ASSERT_TRUE(f.view.isShown(ExerciseButton::BitBtn1));
        f.stopAt(f.clock.now() + 10);
        f.exercise.BitBtn1Click();
        asked.insert(f.exercise.record().battue);
    }
    EXPECT_EQ(asked.size(), 30u);
    EXPECT_EQ(*asked.begin(), 1);
    EXPECT_EQ(*asked.rbegin(), 30);
    EXPECT_FALSE(f.view.isShown(ExerciseButton::BitBtn1));
    const auto played = f.port.messages.size();
    f.exercise.BitBtn1Click();  // a press that somehow arrives: nothing happens
    EXPECT_EQ(f.exercise.record().nbquestions, 30);
    EXPECT_EQ(f.port.messages.size(), played);
    f.exercise.BitBtn4Click();  // replay still works
    EXPECT_GT(f.port.messages.size(), played);
}

TEST(QuestionCycle, TheLastQuestionClosedTellsTheExerciseIsOver) {
    // Given up or answered right, the 30th question's outcome says so; none before it does.
    for (const bool answer_right : {false, true}) {
        SCOPED_TRACE(answer_right);
        ExerciseFixture f;
        for (int q = 1; q < 30; ++q) {
            f.stopAt(f.clock.now() + 10);
            f.exercise.BitBtn1Click();
        }
        for (const std::string& told : f.view.announcements)
            EXPECT_EQ(told.find("terminé"), std::string::npos) << told;
        f.view.announcements.clear();
        const int last = f.exercise.record().ordre[30];
        if (answer_right) f.pressAt(f.clock.now() + 10, last);
        else f.stopAt(f.clock.now() + 10);
        f.exercise.BitBtn1Click();
        const std::string outcome = (answer_right ? "juste : " : "abandon : ") + nombattue(last);
        ASSERT_EQ(f.view.announcements.size(), 1u);
        const std::string& told = f.view.announcements.front();
        // The whole scoreboard follows, with the grade said once.
        const std::string over = outcome + ". Exercice terminé. 30 questions, " +
                                 (answer_right ? "1 juste, 0 fausse, 29 abandons. Note : 0,7 sur 20."
                                               : "0 juste, 0 fausse, 30 abandons. Note : 0 sur 20.");
        EXPECT_EQ(told.substr(0, over.size()), over);
        EXPECT_NE(told.find(" Réflexion moyenne : "), std::string::npos) << told;
    }
}

TEST(QuestionCycle, PressGridTable) {
    const std::tuple<int, int, int> cases[] = {
        {0, 0, 1},   {102, 80, 1}, {103, 80, 2},   {102, 81, 7},  {514, 0, 5},
        {515, 0, 6}, {616, 404, 30}, {104, 10, 2}, {638, 478, 37}, {50, 0, 1}};
    for (const auto& [x, y, cell] : cases) {
        ExerciseFixture f;
        f.exercise.FormMouseDown(x, y);
        EXPECT_EQ(f.exercise.record().clic, cell) << x << "," << y;
        EXPECT_TRUE(f.exercise.record().arret);
        EXPECT_TRUE(f.port.messages.empty());
    }
}

TEST(QuestionCycle, HighlightFollowsThePressGridEvenOutsideTheBoard) {
    const std::tuple<int, int, int> cases[] = {{1, 10, 17}, {30, 525, 341}, {100, 319, 1313}};
    for (const auto& [metre, left, top] : cases) {
        ExerciseFixture f;
        f.exercise.record().battue = metre;
        f.exercise.inversionvideo();
        EXPECT_EQ(f.view.highlight_left, left);
        EXPECT_EQ(f.view.highlight_top, top);
        EXPECT_TRUE(f.view.highlight_shown);
    }
}

}  // namespace
}  // namespace battues

// A teacher's exercise over the fake window: its order, its dimmed drawings, its tempo, its end.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>

#include "rhythm/metre_catalogue.h"
#include "tests/support/exercise_fixture.h"

namespace battues {
namespace {

using testing::ExerciseFixture;

const std::vector<int> erreur_notes = {34, 33, 32, 31, 30};

ExerciseSettings teacherSettings(std::vector<std::int32_t> battues, std::optional<int> questions,
                                 std::optional<TempoRange> tempo = std::nullopt) {
    return {"Débutants", std::move(battues), tempo, questions};
}

ExerciseFixture teacherExercise(ExerciseSettings settings) {
    return ExerciseFixture(ExerciseFixture::unwritable_results, std::move(settings));
}

struct SetCase {
    std::vector<std::int32_t> battues;
    std::optional<int> questions;
    int asked;  // how many questions the exercise asks
};

TEST(TeacherExercise, EachRoundAsksTheWholeSetNeverTheSameMetreTwiceRunningThenEnds) {
    const SetCase cases[] = {
        {{2, 5, 10}, 10, 10},
        {{3, 4}, 7, 7},
        {{16, 30, 1, 12}, std::nullopt, 4},
        {{7}, 3, 3},
        {{1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12, 13, 14, 15,
          16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29, 30},
         65, 65},
    };
    for (const SetCase& set : cases) {
        SCOPED_TRACE(set.asked);
        ExerciseFixture f = teacherExercise(teacherSettings(set.battues, set.questions));
        std::vector<std::int32_t> asked;
        for (int q = 1; q <= set.asked; ++q) {
            ASSERT_TRUE(f.exercise.questionsRemain()) << q;
            ASSERT_TRUE(f.view.isShown(ExerciseButton::BitBtn1)) << q;
            f.askAndGiveUp();
            asked.push_back(f.exercise.record().battue);
        }
        EXPECT_FALSE(f.exercise.questionsRemain());
        const std::set<std::int32_t> set_of(set.battues.begin(), set.battues.end());
        const std::size_t n = set.battues.size();
        for (std::size_t round = 0; round < asked.size(); round += n) {
            // Every metre of the set once in each round (the last one may be cut short).
            const std::size_t end = std::min(asked.size(), round + n);
            std::set<std::int32_t> in_round(asked.begin() + round, asked.begin() + end);
            EXPECT_EQ(in_round.size(), end - round) << "round from " << round;
            for (std::int32_t m : in_round) EXPECT_TRUE(set_of.count(m)) << m;
        }
        for (std::size_t k = 1; n > 1 && k < asked.size(); ++k)
            EXPECT_NE(asked[k], asked[k - 1]) << "question " << k + 1;
        // A press that comes after the end asks nothing.
        const std::size_t heard = f.port.messages.size();
        f.exercise.BitBtn1Click();
        EXPECT_EQ(f.exercise.record().nbquestions, set.asked);
        EXPECT_EQ(f.port.messages.size(), heard);
    }
}

TEST(TeacherExercise, APressOnADimmedDrawingDoesNothing) {
    ExerciseFixture f = teacherExercise(teacherSettings({2, 5, 10}, 4));
    EXPECT_FALSE(f.exercise.cellAsked(3));
    EXPECT_TRUE(f.exercise.cellAsked(5));
    f.nextQuestionIs(2);
    f.pressAt(f.clock.now() + 500, 3);
    f.exercise.BitBtn1Click();
    const auto& r = f.exercise.record();
    // The press neither stopped the metre nor counted: it played to its closing note.
    EXPECT_TRUE(r.attente);
    EXPECT_EQ(r.nbfausses, 0);
    EXPECT_EQ(r.clic, 0);
    const auto notes = f.port.noteOns();
    EXPECT_EQ(std::search(notes.begin(), notes.end(), erreur_notes.begin(), erreur_notes.end()),
              notes.end());
    EXPECT_EQ(static_cast<int>(std::count(notes.begin(), notes.end(), 84)), 7 + 1);
    EXPECT_EQ(f.view.caption(Caption::Label5), "Fausses : 0");
    // A drawing the exercise asks, and a press beside the board, are answers as always.
    for (const auto& [x, y] : {std::pair{ExerciseFixture::cellX(5), ExerciseFixture::cellY(5)},
                               std::pair{638, 478}}) {
        f.exercise.FormMouseDown(x, y);
        EXPECT_TRUE(r.arret);
    }
    EXPECT_EQ(r.nbfausses, 2);
    EXPECT_TRUE(r.attente);
}

TEST(TeacherExercise, EveryQuestionIsPlayedWithinTheRangeAtItsUnitRule) {
    // Metre 2 counts in thirds, metre 10 in beats, metre 16 draws over 40..126 on its own.
    const TempoRange range{176, 208};
    const std::set<int> marks = {176, 184, 192, 200, 208};
    ExerciseFixture f = teacherExercise(teacherSettings({2, 10, 16}, 30, range));
    std::set<int> seen;
    for (int q = 1; q <= 30; ++q) {
        f.askAndGiveUp();
        const MetreEntry& entry = metreEntry(f.exercise.record().battue);
        const double unit = f.exercise.metre().unite;
        const double beat = entry.unit == UnitKind::Third ? unit / third_unit_factor : unit;
        const int mark = static_cast<int>(std::lround(60000.0 / beat));
        ASSERT_TRUE(marks.count(mark)) << mark;
        const double exact = entry.unit == UnitKind::Third ? 60000.0 / mark * third_unit_factor
                                                           : 60000.0 / mark;
        EXPECT_EQ(unit, exact);
        seen.insert(mark);
    }
    EXPECT_GT(seen.size(), 1u);
}

struct EndCase {
    const char* outcomes;  // one letter a question: R answered right, S given up
    std::string grade;
    std::string last_speech;  // before the end's words
    std::string spoken_grade;
};

TEST(TeacherExercise, AfterTheLastQuestionTheButtonIsDisabledAndTheGradeShownAndTold) {
    const EndCase cases[] = {
        {"SSSR", "5", "juste : ", "5"},
        {"RRS", "13,33", "abandon : ", "13,3"},
        {"S", "0", "abandon : ", "0"},
        {"R", "20", "juste : ", "20"},
    };
    for (const EndCase& end : cases) {
        SCOPED_TRACE(end.outcomes);
        const std::string outcomes = end.outcomes;
        ExerciseFixture f =
            teacherExercise(teacherSettings({2, 5, 10}, static_cast<int>(outcomes.size())));
        for (const char outcome : outcomes) {
            ASSERT_TRUE(f.view.isEnabled(ExerciseButton::BitBtn1));
            if (outcome == 'R') {
                f.pressAt(f.clock.now() + 10, f.exercise.record().ordre[f.exercise.record().rang]);
                f.exercise.BitBtn1Click();
            } else {
                f.askAndGiveUp();
            }
        }
        const std::string last = nombattue(f.exercise.record().battue);
        const auto& told = f.view.announcements;
        ASSERT_GE(told.size(), 1u);
        for (std::size_t k = 0; k + 1 < told.size(); ++k)
            EXPECT_EQ(told[k].find("terminé"), std::string::npos) << told[k];
        const std::string over = end.last_speech + last + ". Exercice terminé. ";
        EXPECT_EQ(told.back().substr(0, over.size()), over);
        EXPECT_NE(told.back().find("Note : " + end.spoken_grade + " sur 20."), std::string::npos)
            << told.back();
        EXPECT_EQ(f.view.caption(Caption::Label9), "Exercice terminé : " + end.grade + "/20");
        EXPECT_TRUE(f.view.isShown(ExerciseButton::BitBtn1));
        EXPECT_FALSE(f.view.isEnabled(ExerciseButton::BitBtn1));
        EXPECT_FALSE(f.view.isShown(ExerciseButton::BitBtn3));
        // The last metre can still be heard again.
        const std::size_t heard = f.port.messages.size();
        f.exercise.BitBtn4Click();
        EXPECT_GT(f.port.messages.size(), heard);
        EXPECT_EQ(f.view.caption(Caption::Label9), "Exercice terminé : " + end.grade + "/20");
    }
}

TEST(TeacherExercise, TheFullExerciseEndsAsBeforeWithItsButtonHiddenNotDisabled) {
    ExerciseFixture f;
    for (int q = 1; q <= 30; ++q) f.askAndGiveUp();
    EXPECT_FALSE(f.view.isShown(ExerciseButton::BitBtn1));
    EXPECT_TRUE(f.view.isEnabled(ExerciseButton::BitBtn1));
    EXPECT_EQ(f.view.caption(Caption::Label9), nombattue(f.exercise.record().battue));
}

}  // namespace
}  // namespace battues

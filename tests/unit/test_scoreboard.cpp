/*
 * Checks what an exercise writes on its scoreboard and keeps in its score record, with a fake view
 * holding the captions. Most tests go through History, which changes the record's counters and
 * times, then calls affiche and note in the order of a question cycle. affiche alone leaves the
 * thinking time blank and the last grade under "Note"; note then writes the average time and
 * "Moyenne". The expected texts are exact, down to spaces and decimal commas.
 */
#include <gtest/gtest.h>

#include "tests/support/exercise_fixture.h"

namespace battues {
namespace {

using testing::ExerciseFixture;

// boardOf fills these by position, from Label3 to Label8. All are strings, so a swapped pair would
// still compile and compare the wrong captions.
struct Board {
    std::string questions, justes, fausses, abandons, reflexion, note;
};

Board boardOf(const testing::FakeView& view) {
    return {view.caption(Caption::Label3), view.caption(Caption::Label4),
            view.caption(Caption::Label5), view.caption(Caption::Label6),
            view.caption(Caption::Label7), view.caption(Caption::Label8)};
}

void expectBoard(const testing::FakeView& view, const Board& expected) {
    const Board shown = boardOf(view);
    EXPECT_EQ(shown.questions, expected.questions);
    EXPECT_EQ(shown.justes, expected.justes);
    EXPECT_EQ(shown.fausses, expected.fausses);
    EXPECT_EQ(shown.abandons, expected.abandons);
    EXPECT_EQ(shown.reflexion, expected.reflexion);
    EXPECT_EQ(shown.note, expected.note);
}

TEST(Scoreboard, ExerciseStartShowsAnEmptyScoreboard) {
    ExerciseFixture f;
    expectBoard(f.view, {"Questions: 0", "Justes : 0", "Fausses : 0", "Abandons : 0",
                         "Réflexion moy.: ", "Note  :"});
    EXPECT_EQ(f.view.caption(Caption::Label9), "");
    EXPECT_EQ(f.view.caption(Caption::Label1), "");
    EXPECT_FALSE(f.view.highlight_shown);
    EXPECT_TRUE(f.view.isShown(ExerciseButton::BitBtn1));
    EXPECT_FALSE(f.view.isShown(ExerciseButton::BitBtn3));
    EXPECT_FALSE(f.view.isShown(ExerciseButton::BitBtn4));
    // 21 lies above the top grade of 20; with it, the note caption above carries no number.
    EXPECT_EQ(f.exercise.record().moyenne, 21);
    EXPECT_EQ(f.exercise.record().rang, 1);
    EXPECT_GE(f.view.pumps, 1);
}

// Drives the record directly through the operations, as the question cycle calls them.
struct History : ExerciseFixture {
    ScoreRecord& r = exercise.record();
    void ask(double at_second) {
        ++r.nbquestions;
        r.attente = true;
        r.debut = at_second;
        exercise.affiche();
    }
    // attente is still true when affiche runs and is cleared before note; giveUp clears it before
    // both.
    void right(double at_second) {
        r.fin = at_second;
        ++r.nbjustes;
        exercise.affiche();
        r.attente = false;
        exercise.note();
    }
    // Leaves attente set and fin untouched: the question stays open, so another answer can follow.
    void wrong() {
        ++r.nbfausses;
        exercise.affiche();
        exercise.note();
    }
    void giveUp(double at_second) {
        r.fin = at_second;
        ++r.nbabandons;
        r.attente = false;
        exercise.affiche();
        exercise.note();
    }
};

TEST(Scoreboard, RightAnswerAfterSevenSecondsThenTheNextQuestion) {
    History h;
    h.ask(100);
    expectBoard(h.view, {"Questions: 1", "Justes : 0", "Fausses : 0", "Abandons : 0",
                         "Réflexion moy.: ", "Note  :"});
    h.right(107);
    expectBoard(h.view, {"Questions: 1", "Justes : 1", "Fausses : 0", "Abandons : 0",
                         "Réflexion moy.: 7 sec.", "Moyenne  : 20"});
    h.ask(200);
    expectBoard(h.view, {"Questions: 2", "Justes : 1", "Fausses : 0", "Abandons : 0",
                         "Réflexion moy.: ", "Note  :20"});
}

TEST(Scoreboard, TwoWrongThenRight) {
    History h;
    h.ask(0);
    h.wrong();
    EXPECT_EQ(h.view.caption(Caption::Label8), "Moyenne  : 0");
    EXPECT_EQ(h.view.caption(Caption::Label7), "Réflexion moy.: 0 sec.");
    h.wrong();
    h.right(9);
    // One right answer out of three presses: 20 x 1 / 3 = 6.666..., cut to four digits, not
    // rounded to 6,667.
    EXPECT_EQ(h.view.caption(Caption::Label8), "Moyenne  : 6,666");
    EXPECT_EQ(h.view.caption(Caption::Label7), "Réflexion moy.: 9 sec.");
}

TEST(Scoreboard, TwoRightAndAGiveUp) {
    History h;
    h.ask(0);
    h.right(2);
    h.ask(10);
    h.right(12);
    h.ask(20);
    h.giveUp(24);
    // A question given up weighs like a wrong press: 20 x 2 / 3. Its time counts too: (2 + 2 + 4)
    // / 3 = 2.666..., shown as 2,66.
    EXPECT_EQ(h.view.caption(Caption::Label8), "Moyenne  : 13,33");
    EXPECT_EQ(h.view.caption(Caption::Label7), "Réflexion moy.: 2,66 sec.");
}

TEST(Scoreboard, FirstQuestionGivenUpGradesZero) {
    History h;
    h.ask(0);
    h.giveUp(3);
    EXPECT_EQ(h.view.caption(Caption::Label8), "Moyenne  : 0");
}

TEST(Scoreboard, GradesAreShownFromDoubles) {
    History h;
    h.r.nbjustes = 7;
    h.r.nbfausses = 18;
    h.r.nbquestions = 7;
    h.r.attente = true;
    h.exercise.note();
    // 20 x 7 / 25. A result a hair below 5.6, cut to four digits, would read 5,599.
    EXPECT_EQ(h.view.caption(Caption::Label8), "Moyenne  : 5,6");
    h.r.nbjustes = 1;
    h.r.nbfausses = 24;
    h.exercise.note();
    EXPECT_EQ(h.view.caption(Caption::Label8), "Moyenne  : 0,8");
}

TEST(Scoreboard, AWrongPressOnTheSecondQuestionAddsNoTime) {
    History h;
    h.ask(0);
    h.right(5);
    h.ask(10);
    h.wrong();
    // 5 seconds over 2 questions. fin still holds 5 from the first question while debut is 10, so
    // subtracting them here would spoil the total.
    EXPECT_EQ(h.view.caption(Caption::Label7), "Réflexion moy.: 2,5 sec.");
    EXPECT_EQ(h.r.reflexion, 5);
}

TEST(Scoreboard, AQuestionOpenAcrossMidnightAddsItsRealDuration) {
    History h;
    h.ask(86390);   // 23:59:50
    h.right(5);     // 00:00:05
    // 5 - 86390 is negative; a day of 86400 seconds added gives 15.
    EXPECT_EQ(h.r.reflexion, 15);
    EXPECT_EQ(h.view.caption(Caption::Label7), "Réflexion moy.: 15 sec.");
}

TEST(Scoreboard, MajReadsWholeSecondsOfTheLocalTime) {
    const std::pair<LocalDateTime, double> cases[] = {
        {{2024, 3, 5, 23, 59, 59, 0}, 86399},
        {{2024, 3, 5, 0, 0, 0, 0}, 0},
        {{2024, 3, 5, 10, 15, 42, 999}, 36942},
    };
    for (const auto& [when, seconds] : cases) {
        ExerciseFixture f;
        f.clock.setLocalStart(when);
        // Brings virtual time back to zero, so that nothing the fixture has already spent is added
        // to the local start.
        f.clock.advance(-f.clock.now());
        f.exercise.maj();
        EXPECT_EQ(f.exercise.record().heure, seconds);
    }
}

}  // namespace
}  // namespace battues

// The policy every window reads from the core: the key map, the focus frame over an
// exercise's drawings, the title strip's text.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "exercise/board_focus.h"
#include "exercise/input_during_notes.h"
#include "exercise/title_strip.h"
#include "exercise/window_keys.h"

namespace battues {
namespace {

struct KeyCase {
    KeyPress press;
    KeyAction action;
};

TEST(KeyMap, EachKeyDoesItsActionOnlyWithItsModifiers) {
    const KeyCase cases[] = {
        {{key_name::space}, KeyAction::ask_or_replay},
        {{"R"}, KeyAction::replay},
        {{key_name::escape}, KeyAction::give_up},
        {{key_name::enter}, KeyAction::answer_with_focus},
        {{key_name::left}, KeyAction::focus_left},
        {{key_name::right, false, true}, KeyAction::focus_right},  // arrows whatever is held
        {{key_name::up, false, false, false, true}, KeyAction::focus_up},  // and repeating
        {{key_name::down}, KeyAction::focus_down},
        {{"Q", true}, KeyAction::quit},
        {{"Q"}, KeyAction::none},
        {{"Q", true, true}, KeyAction::none},
        {{"R", true}, KeyAction::none},
        {{key_name::space, false, true}, KeyAction::none},
        {{key_name::space, false, false, true}, KeyAction::none},
        // A held key must not ask question after question, nor quit twice.
        {{key_name::space, false, false, false, true}, KeyAction::none},
        {{"Q", true, false, false, true}, KeyAction::none},
        {{"A"}, KeyAction::none},
        {{""}, KeyAction::none},
        {{key_name::f1}, KeyAction::tell_keys},
        {{key_name::f1, false, false, false, true}, KeyAction::none},
        {{"N"}, KeyAction::tell_scoreboard},
        {{"N", true}, KeyAction::none},  // Ctrl+N, Shift+N: a screen reader's or another's
        {{"N", false, true}, KeyAction::none},
    };
    for (const KeyCase& each : cases)
        EXPECT_EQ(actionOfKey(each.press), each.action)
            << "key " << each.press.key << " control " << each.press.control << " shift "
            << each.press.shift << " alt " << each.press.alt << " repeat " << each.press.repeat;
}

// A window with the question button and the loudspeaker shown or not.
struct RecordingTarget final : KeyTarget {
    bool question_shown = true;
    bool speaker_shown = true;
    bool stop_shown = false;
    std::vector<WindowButton> clicks;
    std::vector<BoardArrow> moves;
    int answers = 0;
    std::vector<std::string> told;
    // Every action in the order it ran: "click", "move", "answer", "keys", "scoreboard".
    std::vector<std::string> actions;

    bool buttonAvailable(WindowButton button) const override {
        switch (button) {
            case WindowButton::question: return question_shown;
            case WindowButton::speaker: return speaker_shown;
            case WindowButton::stop: return stop_shown;
            case WindowButton::quit: return true;
        }
        return false;
    }
    void clickButton(WindowButton button) override {
        clicks.push_back(button);
        actions.push_back("click");
    }
    void moveFocusFrame(BoardArrow arrow) override {
        moves.push_back(arrow);
        actions.push_back("move");
    }
    void answerWithFocusCell() override {
        ++answers;
        actions.push_back("answer");
    }
    void tellKeys() override { actions.push_back("keys"); }
    void tellScoreboard() override { actions.push_back("scoreboard"); }
};

TEST(KeyMap, F1AndTheScoreboardKeyTellWithoutTouchingTheWindow) {
    RecordingTarget window;
    EXPECT_TRUE(handleKey({key_name::f1}, window));
    EXPECT_TRUE(handleKey({scoreboard_key}, window));
    EXPECT_EQ(window.actions, (std::vector<std::string>{"keys", "scoreboard"}));
    // The keys' sentence names every key of the table a pupil needs.
    const std::string keys = keysSpeech();
    for (const char* named : {"Espace", "Flèches et Entrée", "R,", "Échap", "N,", "F1", "Contrôle Q"})
        EXPECT_NE(keys.find(named), std::string::npos) << named;
}

// Keys while a metre's note sounds: arrows at once, the rest after the note, in order.
TEST(InputDuringNotes, ArrowsActInTheWaitAndTheRestWaitsInOrder) {
    struct Step {
        std::vector<KeyPress> in_wait;          // pressed during one note's wait
        std::vector<std::string> during;        // what ran before the wait ended
        std::vector<std::string> after;         // what ran at the message processing after it
    };
    const Step steps[] = {
        {{{key_name::right}, {key_name::down}}, {"move", "move"}, {}},
        {{{key_name::enter}}, {}, {"answer"}},
        {{{key_name::space}, {key_name::escape}}, {}, {"click", "click"}},
        // An arrow after a Return waits for it, and the arrows after that one too.
        {{{key_name::right}, {key_name::enter}, {key_name::left}, {key_name::up}},
         {"move"},
         {"answer", "move", "move"}},
        {{{key_name::f1}, {"N"}}, {}, {"keys", "scoreboard"}},
    };
    for (const Step& step : steps) {
        RecordingTarget window;
        window.stop_shown = true;
        InputDuringNotes input(window);
        {
            const InputDuringNotes::Wait wait(input);
            for (const KeyPress& press : step.in_wait) EXPECT_TRUE(input.key(press));
            EXPECT_EQ(window.actions, step.during);
            EXPECT_FALSE(input.runWaiting());  // not inside the wait
        }
        EXPECT_EQ(input.runWaiting(), !step.after.empty());
        std::vector<std::string> all = step.during;
        all.insert(all.end(), step.after.begin(), step.after.end());
        EXPECT_EQ(window.actions, all);
        EXPECT_FALSE(input.anythingWaiting());
    }
}

TEST(InputDuringNotes, OtherInputWaitsWithTheKeysAndRunsFirstOutsideAWait) {
    RecordingTarget window;
    InputDuringNotes input(window);
    std::vector<std::string>& actions = window.actions;
    EXPECT_FALSE(input.key({"Z"}));  // not ours: nothing waits, the window passes it on
    {
        const InputDuringNotes::Wait wait(input);
        input.act([&] { actions.push_back("press"); });
        EXPECT_TRUE(input.key({key_name::left}));  // after a press: it waits
        EXPECT_TRUE(actions.empty());
    }
    // A key outside a wait runs what waited first.
    EXPECT_TRUE(input.key({key_name::enter}));
    EXPECT_EQ(actions, (std::vector<std::string>{"press", "move", "answer"}));
    input.act([&] { actions.push_back("close"); });  // nothing waits, no wait: at once
    EXPECT_EQ(actions.back(), "close");
}

TEST(KeyMap, SpaceAsksWhileTheQuestionButtonShowsAndReplaysOnceItIsHidden) {
    RecordingTarget window;
    EXPECT_TRUE(handleKey({key_name::space}, window));
    window.question_shown = false;
    EXPECT_TRUE(handleKey({key_name::space}, window));
    window.speaker_shown = false;
    EXPECT_TRUE(handleKey({key_name::space}, window));
    EXPECT_TRUE(handleKey({key_name::escape}, window));  // STOP hidden: nothing
    window.stop_shown = true;
    EXPECT_TRUE(handleKey({key_name::escape}, window));
    EXPECT_TRUE(handleKey({"Q", true}, window));
    EXPECT_FALSE(handleKey({"Z"}, window));
    EXPECT_EQ(window.clicks, (std::vector<WindowButton>{WindowButton::question, WindowButton::speaker,
                                                        WindowButton::stop, WindowButton::quit}));
    EXPECT_TRUE(handleKey({key_name::down}, window));
    EXPECT_TRUE(handleKey({key_name::enter}, window));
    EXPECT_EQ(window.moves, std::vector<BoardArrow>{BoardArrow::down});
    EXPECT_EQ(window.answers, 1);
}

ExerciseSettings setOf(std::vector<std::int32_t> battues) {
    return {"Débutants", std::move(battues), std::nullopt, std::nullopt};
}

struct ArrowCase {
    std::vector<std::int32_t> asked;
    int from;
    BoardArrow arrow;
    int to;
};

TEST(FocusFrame, SkipsTheDrawingsTheExerciseDoesNotAsk) {
    using enum BoardArrow;
    // The board: cells 1-6 on the first row, 7-12 on the second, and so on to 25-30.
    const ArrowCase cases[] = {
        {{2, 5, 10}, no_focus_cell, right, 2},  // the first press: the first asked cell
        {{2, 5, 10}, 2, right, 5},              // over 3 and 4
        {{2, 5, 10}, 5, right, 5},              // nothing further on the row: stays
        {{2, 5, 10}, 5, left, 2},
        {{2, 5, 10}, 2, down, 10},              // the row below's only asked cell
        {{2, 5, 10}, 10, up, 5},                // nearer 10's column than 2
        {{2, 5, 10}, 10, down, 10},             // no asked cell below: stays
        {{1, 25}, 1, down, 25},                 // over three rows without one
        {{1, 25}, 25, right, 25},
        {{16, 17, 30}, 17, down, 30},
        {{16, 17, 30}, 30, up, 17},             // the row above, the nearest column
        {{16, 17, 30}, 30, left, 30},           // alone on its row
    };
    for (const ArrowCase& each : cases)
        EXPECT_EQ(cellAfterArrow(each.from, each.arrow, setOf(each.asked)), each.to)
            << "from " << each.from << " arrow " << static_cast<int>(each.arrow);
}

TEST(FocusFrame, OverTheFullExerciseMovesAsItAlwaysHas) {
    const ExerciseSettings full = ExerciseSettings::full();
    for (int cell = no_focus_cell; cell <= 30; ++cell)
        for (BoardArrow arrow : {BoardArrow::left, BoardArrow::right, BoardArrow::up, BoardArrow::down})
            EXPECT_EQ(cellAfterArrow(cell, arrow, full), cellAfterArrow(cell, arrow))
                << "from " << cell << " arrow " << static_cast<int>(arrow);
}

// Six pixels a byte: a stand-in for the strip's font.
int sixPerByte(const std::string& text) { return static_cast<int>(text.size()) * 6; }

struct StripCase {
    std::string name;
    int room;
    std::string shown;
};

TEST(TitleStrip, NamesATeachersExerciseAndCutsALongNameToFit) {
    const std::string title = "Reconnaissance auditive de battues";
    const StripCase cases[] = {
        {"", 10, title},  // the full exercise: the title alone, even in too small a room
        {"Débutants", 1000, title + " — Débutants"},
        // The title and " — " are 39 bytes, "é" is 2 and "…" 3: 45 bytes for "Dé…".
        {"Débutants", 6 * 45, title + " — Dé…"},
        {"Débutants", 6 * 44, title + " — D…"},
        {"Niveau 1 : battues", 6 * (39 + 7 + 3), title + " — Niveau…"},  // no space before "…"
        {"Débutants", 6 * 20, title + " — …"},
    };
    for (const StripCase& each : cases) {
        const ExerciseSettings settings{each.name, {1}, std::nullopt, std::nullopt};
        EXPECT_EQ(titleStripText(settings, each.room, sixPerByte), each.shown)
            << each.name << " in " << each.room;
    }
}

}  // namespace
}  // namespace battues

#pragma once
// The keys every window takes, and what each does: one table for all front ends. A window
// names its platform's key by the core's key name (a letter "A" to "Z", or one of key_name's
// names) and hands the press here; so a new key or a new action touches this table only.

#include <string>
#include <string_view>

#include "exercise/board_focus.h"

namespace battues {

namespace key_name {
inline constexpr std::string_view space = "Space";
inline constexpr std::string_view escape = "Escape";
inline constexpr std::string_view enter = "Enter";  // Return and the keypad's Enter alike
inline constexpr std::string_view left = "Left";
inline constexpr std::string_view right = "Right";
inline constexpr std::string_view up = "Up";
inline constexpr std::string_view down = "Down";
inline constexpr std::string_view f1 = "F1";
}  // namespace key_name

// One press of a key, as the window saw it.
struct KeyPress {
    std::string_view key;  // a key name; empty for a key no window names
    bool control = false;
    bool shift = false;
    bool alt = false;
    bool repeat = false;  // the key is held and repeating
};

enum class WindowButton { question, stop, speaker, quit };

enum class KeyAction {
    none,
    ask_or_replay,  // the question button if available, else the loudspeaker if available
    replay,         // the loudspeaker, if available
    give_up,        // STOP, if available
    focus_left,
    focus_right,
    focus_up,
    focus_down,
    answer_with_focus,  // Return: a press in the middle of the focus frame's cell
    quit,               // the quit button, with its save
    tell_keys,          // F1: the keys told again
    tell_scoreboard,    // N (for "note"): the whole scoreboard told in one sentence
};

// The scoreboard key: N, for "note", the word a French pupil uses for the grade, which is what
// the sentence leads to. It is none of Space, R, Escape, the arrows, Return or Ctrl+Q, and a
// screen reader's own keys all hold its modifier (Insert or Caps Lock), so a plain N reaches us.
inline constexpr std::string_view scoreboard_key = "N";

// The keys, told once at the start (after the window's name) and again on F1: what each does,
// in the table's order of importance.
std::string keysSpeech();

// What a key does: the first binding of the table that the press matches.
KeyAction actionOfKey(const KeyPress& press);

// What a key acts on in a window.
class KeyTarget {
public:
    virtual ~KeyTarget() = default;
    // Shown and enabled: the question button stays shown but disabled at the end of a
    // teacher's exercise, and Space then replays.
    virtual bool buttonAvailable(WindowButton button) const = 0;
    // As a click of the mouse on the button.
    virtual void clickButton(WindowButton button) = 0;
    virtual void moveFocusFrame(BoardArrow arrow) = 0;
    virtual void answerWithFocusCell() = 0;
    // Tell a screen reader the keys (Exercise::tellKeys) and the scoreboard
    // (Exercise::tellScoreboard); nothing changes on screen.
    virtual void tellKeys() = 0;
    virtual void tellScoreboard() = 0;
};

// Runs what the press does on `target`; false when the key is none of the table's (the window
// may pass it on).
bool handleKey(const KeyPress& press, KeyTarget& target);

}  // namespace battues

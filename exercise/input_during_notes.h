#pragma once
// A window's input while a metre's note sounds. The player holds the thread between two notes
// and handles window messages only after each note, so that a press takes effect after the
// sounding note. A window may take its input during those waits too (its platform lets it read
// the keys alone, or it can hold back the rest): then an arrow moves the focus frame at once,
// and a screen reader names the drawing while the metre plays, but every other key, click,
// press or close still waits, in order, for the message processing after the note. An arrow
// pressed after something that waits waits too, so keys act in the order they were pressed.
//
// A window: marks each wait in which it takes input with a Wait; hands keys to key() and every
// other input that acts on the exercise to act(); calls runWaiting() at the start of each
// message processing outside a wait (ExerciseView::processMessages), and from its own message
// loop when one waits and no metre plays (a key taken in a signal's wait).

#include <deque>
#include <functional>

#include "exercise/window_keys.h"

namespace battues {

class InputDuringNotes {
public:
    explicit InputDuringNotes(KeyTarget& target) : target_(target) {}

    // A wait between two notes in which the window takes input, for its scope. Waits nest.
    class Wait {
    public:
        explicit Wait(InputDuringNotes& input) : input_(input) { ++input_.waits_; }
        ~Wait() { --input_.waits_; }
        Wait(const Wait&) = delete;
        Wait& operator=(const Wait&) = delete;

    private:
        InputDuringNotes& input_;
    };

    bool inWait() const { return waits_ > 0; }
    bool anythingWaiting() const { return !waiting_.empty(); }

    // A key pressed in the window: acts now outside a wait (after what waited), and an arrow
    // acts now in a wait when nothing waits before it; else it waits. False, doing nothing,
    // when the key is none of the key table's.
    bool key(const KeyPress& press);
    // Any other input that acts on the exercise: runs now outside a wait (after what waited),
    // else waits.
    void act(std::function<void()> action);
    // Runs what waits, oldest first, if not in a wait; what it runs may itself process messages
    // (and so run the rest). True when something ran.
    bool runWaiting();

private:
    KeyTarget& target_;
    int waits_ = 0;
    std::deque<std::function<void()>> waiting_;
};

}  // namespace battues

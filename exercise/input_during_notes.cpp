#include "exercise/input_during_notes.h"

#include <string>

namespace battues {

namespace {

bool movesTheFrame(KeyAction action) {
    return action == KeyAction::focus_left || action == KeyAction::focus_right ||
           action == KeyAction::focus_up || action == KeyAction::focus_down;
}

}  // namespace

bool InputDuringNotes::key(const KeyPress& press) {
    const KeyAction action = actionOfKey(press);
    if (action == KeyAction::none) return false;
    if (!inWait()) {
        runWaiting();
        return handleKey(press, target_);
    }
    if (waiting_.empty() && movesTheFrame(action)) return handleKey(press, target_);
    // The press keeps its own copy of the key's name: the window's may not outlive the wait.
    const std::string key(press.key);
    KeyPress kept = press;
    waiting_.push_back([this, key, kept]() mutable {
        kept.key = key;
        handleKey(kept, target_);
    });
    return true;
}

void InputDuringNotes::act(std::function<void()> action) {
    if (!inWait()) {
        runWaiting();
        action();
        return;
    }
    waiting_.push_back(std::move(action));
}

bool InputDuringNotes::runWaiting() {
    if (inWait()) return false;
    bool ran = false;
    while (!waiting_.empty() && !inWait()) {
        std::function<void()> next = std::move(waiting_.front());
        waiting_.pop_front();
        next();
        ran = true;
    }
    return ran;
}

}  // namespace battues

#pragma once
// A window stand-in for core tests: it keeps captions, button states and the highlight, and
// its message pump runs the presses that tests queued meanwhile.

#include <deque>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "exercise/exercise_view.h"

namespace battues::testing {

class FakeView final : public ExerciseView {
public:
    void setCaption(Caption label, const std::string& utf8) override { captions[label] = utf8; }
    void setButtonVisible(ExerciseButton button, bool visible) override { shown[button] = visible; }
    void enableButton(ExerciseButton button) override { enabled[button] = true; }
    void setButtonEnabled(ExerciseButton button, bool on) override { enabled[button] = on; }
    void setHighlightVisible(bool visible) override { highlight_shown = visible; }
    void setHighlightLeft(int left) override { highlight_left = left; }
    void setHighlightTop(int top) override { highlight_top = top; }
    void setHighlightHeight(int height) override { highlight_height = height; }
    void setHighlightWidth(int width) override { highlight_width = width; }
    int boardLeft() const override { return 10; }
    int boardTop() const override { return 17; }
    void processMessages() override {
        ++pumps;
        while (!pending.empty()) {
            auto event = std::move(pending.front());
            pending.pop_front();
            event();
        }
    }
    void showError(const std::string& utf8) override { errors.push_back(utf8); }
    void closeWindow() override { ++close_requests; }
    void announce(const std::string& utf8) override {
        announcements.push_back(utf8);
        if (on_announce) on_announce(utf8);
    }

    // Queues an event (a press) for the next message processing.
    void queue(std::function<void()> event) { pending.push_back(std::move(event)); }
    std::string caption(Caption label) const {
        auto it = captions.find(label);
        return it == captions.end() ? std::string() : it->second;
    }
    bool isShown(ExerciseButton button) const {
        auto it = shown.find(button);
        return it != shown.end() && it->second;
    }
    bool isEnabled(ExerciseButton button) const {
        auto it = enabled.find(button);
        return it != enabled.end() && it->second;
    }

    std::map<Caption, std::string> captions;
    std::map<ExerciseButton, bool> shown;
    std::map<ExerciseButton, bool> enabled;
    bool highlight_shown = false;
    int highlight_left = 0, highlight_top = 0, highlight_height = 0, highlight_width = 0;
    int pumps = 0;
    int close_requests = 0;
    std::vector<std::string> errors;
    std::vector<std::string> announcements;  // what a screen reader was told, in order
    std::function<void(const std::string&)> on_announce;  // called as each is told
    std::deque<std::function<void()>> pending;
};

}  // namespace battues::testing

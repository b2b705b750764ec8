#pragma once
// The exercise's side of its window: the exercise is built before any window exists, and the
// window that shows it attaches itself here. Until one is attached (and after it detaches),
// what the exercise drives goes nowhere and the board lies at the window's corner.

#include "exercise/exercise_view.h"

namespace battues {

class AttachedView final : public ExerciseView {
public:
    void attach(ExerciseView& window) { window_ = &window; }
    void detach() { window_ = nullptr; }
    bool attached() const { return window_ != nullptr; }

    void setCaption(Caption label, const std::string& utf8) override;
    void setButtonVisible(ExerciseButton button, bool visible) override;
    void enableButton(ExerciseButton button) override;
    void setButtonEnabled(ExerciseButton button, bool enabled) override;
    void setHighlightVisible(bool visible) override;
    void setHighlightLeft(int left) override;
    void setHighlightTop(int top) override;
    void setHighlightHeight(int height) override;
    void setHighlightWidth(int width) override;
    int boardLeft() const override;
    int boardTop() const override;
    PlaybackWatcher* closedQuestionLights(std::int32_t battue) override;
    void announce(const std::string& utf8) override;
    void processMessages() override;
    void showError(const std::string& utf8) override;
    void closeWindow() override;

private:
    ExerciseView* window_ = nullptr;
};

}  // namespace battues

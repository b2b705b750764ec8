#include "exercise/attached_view.h"

namespace battues {

void AttachedView::setCaption(Caption label, const std::string& utf8) {
    if (window_ != nullptr) window_->setCaption(label, utf8);
}
void AttachedView::setButtonVisible(ExerciseButton button, bool visible) {
    if (window_ != nullptr) window_->setButtonVisible(button, visible);
}
void AttachedView::enableButton(ExerciseButton button) {
    if (window_ != nullptr) window_->enableButton(button);
}
void AttachedView::setButtonEnabled(ExerciseButton button, bool enabled) {
    if (window_ != nullptr) window_->setButtonEnabled(button, enabled);
}
void AttachedView::setHighlightVisible(bool visible) {
    if (window_ != nullptr) window_->setHighlightVisible(visible);
}
void AttachedView::setHighlightLeft(int left) {
    if (window_ != nullptr) window_->setHighlightLeft(left);
}
void AttachedView::setHighlightTop(int top) {
    if (window_ != nullptr) window_->setHighlightTop(top);
}
void AttachedView::setHighlightHeight(int height) {
    if (window_ != nullptr) window_->setHighlightHeight(height);
}
void AttachedView::setHighlightWidth(int width) {
    if (window_ != nullptr) window_->setHighlightWidth(width);
}
int AttachedView::boardLeft() const { return window_ != nullptr ? window_->boardLeft() : 0; }
int AttachedView::boardTop() const { return window_ != nullptr ? window_->boardTop() : 0; }
PlaybackWatcher* AttachedView::closedQuestionLights(std::int32_t battue) {
    return window_ != nullptr ? window_->closedQuestionLights(battue) : nullptr;
}
void AttachedView::announce(const std::string& utf8) {
    if (window_ != nullptr) window_->announce(utf8);
}
void AttachedView::processMessages() {
    if (window_ != nullptr) window_->processMessages();
}
void AttachedView::showError(const std::string& utf8) {
    if (window_ != nullptr) window_->showError(utf8);
}
void AttachedView::closeWindow() {
    if (window_ != nullptr) window_->closeWindow();
}

}  // namespace battues

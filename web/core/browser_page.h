/*
 * Declares the browser's side of the two interfaces the core works through, one for what goes out
 * to the page and one for what comes in. Neither class keeps a copy of the page's state or of its
 * queue.
 */
#pragma once
// The page in the browser: each call goes to window.battuesPage, and the events come from
// module.battuesPost's queue (web/core/module_api.js).

#include "web/core/page.h"
#include "web/core/page_event.h"

namespace battues::web {

class BrowserPage final : public Page {
public:
    void setTitle(const std::string& utf8) override;
    void setCaption(const std::string& label, const std::string& utf8) override;
    void setButtonVisible(PageButton button, bool visible) override;
    void setButtonEnabled(PageButton button, bool enabled) override;
    void setHighlight(bool visible, int left, int top, int width, int height) override;
    void setFocusFrame(int cell) override;
    void setCellsAsked(const std::array<bool, board_cells>& asked) override;
    void setBeatLight(int cell, int tick) override;
    void announce(const std::string& utf8) override;
    void showError(const std::string& utf8) override;
    void closeWindow() override;
    std::string storeResultLine(const std::string& bytes) override;
};

class BrowserEvents final : public EventSource {
public:
    // The clock is held by reference and must outlive this object: wait() reads it to turn a point
    // on the timeline into the milliseconds left.
    explicit BrowserEvents(Clock& clock) : clock_(clock) {}
    std::optional<PageEvent> take() override;
    void wait(std::optional<TimelinePoint> until) override;

private:
    Clock& clock_;
};

}  // namespace battues::web

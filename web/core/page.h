#pragma once
// What the core asks of the web page (battuesPage in the browser): one call per thing the page
// shows or keeps. The browser's is page_calls.cpp; tests record the calls.

#include <array>
#include <string>

#include "exercise/window_keys.h"
#include "web/core/page_event.h"

namespace battues::web {

inline constexpr int board_cells = 30;
inline constexpr int no_frame = -1;  // setFocusFrame: no cell framed
inline constexpr int light_off = -1;  // setBeatLight: no tick lit

// The page's three buttons that the exercise shows, hides and enables.
enum class PageButton { question, stop, speaker };

class Page {
public:
    virtual ~Page() = default;
    virtual void setTitle(const std::string& utf8) = 0;
    // `label`: "Label1".."Label9".
    virtual void setCaption(const std::string& label, const std::string& utf8) = 0;
    virtual void setButtonVisible(PageButton button, bool visible) = 0;
    virtual void setButtonEnabled(PageButton button, bool enabled) = 0;
    // In the window's pixels.
    virtual void setHighlight(bool visible, int left, int top, int width, int height) = 0;
    // `cell`: 0..29, or no_frame.
    virtual void setFocusFrame(int cell) = 0;
    // false: the drawing is veiled, not part of the exercise.
    virtual void setCellsAsked(const std::array<bool, board_cells>& asked) = 0;
    // `cell`: 0..29; `tick`: the tick's index in the layout's list for that cell, or light_off.
    virtual void setBeatLight(int cell, int tick) = 0;
    virtual void announce(const std::string& utf8) = 0;
    // A modal box; returns once the pupil has dismissed it.
    virtual void showError(const std::string& utf8) = 0;
    // The exercise is over: the page shows so and takes no more input.
    virtual void closeWindow() = 0;
    // Keeps one results line (its bytes as the file holds them); "" when kept, else why not,
    // in French (the page has then offered the line as a download).
    virtual std::string storeResultLine(const std::string& bytes) = 0;
};

// The page's name of a button.
const char* pageButtonName(PageButton button);

}  // namespace battues::web

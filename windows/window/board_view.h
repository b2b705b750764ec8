#pragma once
// The answer board (Image1) as a child window of the main window: the board picture drawn
// unscaled from its corner and clipped to the control, the highlight over a cell in inverse
// video (Shape1, which lies above the picture and takes the presses over it), the keyboard's
// focus frame, the veil over the drawings the exercise does not ask, and the beat lights of a
// replay. Every press of any button on the picture, and
// each press of a double click, goes to the exercise with picture coordinates.

#include <windows.h>
#include <oleacc.h>

#include <functional>
#include <map>
#include <optional>

#include "common/clock.h"
#include "exercise/beat_light_sequence.h"
#include "windows/window/program_pictures.h"

namespace battues::win32 {

class BoardAccessible;

class BoardView final : public BeatLightBoard {
public:
    // `geometry` in the parent's client pixels; `on_press` gets picture coordinates; `asked`
    // says which drawings the exercise asks.
    BoardView(HWND parent, const RECT& geometry, const Picture& picture, Clock& clock,
              std::function<void(int x, int y)> on_press, std::function<bool(int cell)> asked);
    ~BoardView() override;
    BoardView(const BoardView&) = delete;
    BoardView& operator=(const BoardView&) = delete;

    HWND window() const { return window_; }
    // Where the picture's corner lies in the main window.
    int left() const { return geometry_.left; }
    int top() const { return geometry_.top; }

    // The highlight, in the main window's pixels, as the exercise places it.
    void setHighlightVisible(bool visible);
    bool highlightVisible() const { return highlight_shown_; }
    void setHighlightLeft(int left);
    void setHighlightTop(int top);
    void setHighlightHeight(int height);
    void setHighlightWidth(int width);
    RECT highlightRect() const { return highlight_; }

    // The cell (1..30) the focus frame is drawn around, or 0 for none; a move is painted at
    // once and told to screen readers as a focus change.
    int focusCell() const { return focus_cell_; }
    // Whether the exercise asks metre `cell`'s drawing (the others are veiled and unavailable).
    bool cellAsked(int cell) const { return asked_(cell); }
    void setFocusCell(int cell);
    // A press in the middle of the cell's press area, as the mouse would make it: over the
    // highlight it does nothing. Later: from the message loop.
    void pressCell(int cell);
    void pressCellLater(int cell);

    BeatLightSequence& lights() { return lights_; }
    // Replaces how the lights' steps after a playback are scheduled (tests run them in virtual
    // time); by default a window timer.
    using Deferred = std::function<void(TimelinePoint due, std::function<void()> step)>;
    void setDeferred(Deferred later) { later_ = std::move(later); }
    // The light shown now, if any (for tests).
    const std::optional<BeatLight>& light() const { return light_; }
    BoardAccessible& accessible() { return *accessible_; }

    // BeatLightBoard
    bool highlightShown() const override { return highlight_shown_; }
    std::optional<TickPoint> tickOf(int metre, int group, int note) override;
    int tickCount(int metre) override;
    void showLight(std::optional<BeatLight> light) override;
    void later(TimelinePoint due, std::function<void()> step) override;

    // For its window procedure (window_class.h).
    void attach(HWND window) { window_ = window; }
    void paint(HDC dc, const RECT& area);
    IAccessible* accessibleObject();
    LRESULT handleMessage(HWND window, UINT message, WPARAM wparam, LPARAM lparam);

private:
    void press(int x, int y);
    void scheduleOnTimer(TimelinePoint due, std::function<void()> step);
    // The highlight in the picture's pixels.
    RECT highlightOnPicture() const;
    void invalidateHighlight();
    void runDueStep(UINT_PTR timer);

    RECT geometry_;
    const Picture& picture_;
    Clock& clock_;
    std::function<void(int, int)> on_press_;
    std::function<bool(int)> asked_;
    HWND window_ = nullptr;
    bool highlight_shown_ = false;
    RECT highlight_{};
    int focus_cell_ = 0;
    std::optional<BeatLight> light_;
    BeatLightSequence lights_{*this};
    Deferred later_;
    std::map<UINT_PTR, std::function<void()>> steps_;
    UINT_PTR next_timer_ = 1;
    BoardAccessible* accessible_;
};

}  // namespace battues::win32

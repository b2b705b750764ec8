#include "windows/window/board_view.h"

#include <windowsx.h>

#include <algorithm>
#include <cmath>

#include "exercise/board_focus.h"
#include "exercise/window_layout.h"
#include "windows/platform/utf16.h"
#include "rhythm/metre_catalogue.h"
#include "windows/window/board_accessible.h"
#include "windows/window/board_ticks.h"
#include "windows/window/gdi_handles.h"
#include "windows/window/window_class.h"

namespace battues::win32 {

namespace {

constexpr const wchar_t* class_name = L"BattuesBoard";
// Posted to itself by pressCellLater(), with the cell in wparam.
constexpr UINT press_cell_message = WM_APP + 2;
constexpr COLORREF colourOf(const window_layout::Rgb& rgb) { return RGB(rgb.red, rgb.green, rgb.blue); }
constexpr COLORREF focus_frame_colour = colourOf(window_layout::focus_frame_colour);
constexpr COLORREF light_colour = colourOf(window_layout::beat_light_colour);
// A disc's edge pixels may reach one pixel beyond its radius.
constexpr int light_margin = 1;

RECT toRect(const PictureRect& area) { return RECT{area.left, area.top, area.right + 1, area.bottom + 1}; }

RECT squareOf(const BeatLight& light) {
    return RECT{static_cast<LONG>(std::floor(light.x - light.radius)) - light_margin,
                static_cast<LONG>(std::floor(light.y - light.radius)) - light_margin,
                static_cast<LONG>(std::ceil(light.x + light.radius)) + light_margin + 1,
                static_cast<LONG>(std::ceil(light.y + light.radius)) + light_margin + 1};
}

void fillBand(HDC dc, const RECT& outer, int width, HBRUSH brush) {
    const RECT top{outer.left, outer.top, outer.right, outer.top + width};
    const RECT bottom{outer.left, outer.bottom - width, outer.right, outer.bottom};
    const RECT left{outer.left, outer.top + width, outer.left + width, outer.bottom - width};
    const RECT right{outer.right - width, outer.top + width, outer.right, outer.bottom - width};
    for (const RECT& side : {top, bottom, left, right}) FillRect(dc, &side, brush);
}

HINSTANCE moduleOf(HWND window) {
    return reinterpret_cast<HINSTANCE>(GetWindowLongPtrW(window, GWLP_HINSTANCE));
}

}  // namespace

BoardView::BoardView(HWND parent, const RECT& geometry, const Picture& picture, Clock& clock,
                     std::function<void(int, int)> on_press, std::function<bool(int)> asked)
    : geometry_(geometry),
      picture_(picture),
      clock_(clock),
      on_press_(std::move(on_press)),
      asked_(std::move(asked)),
      later_([this](TimelinePoint due, std::function<void()> step) {
          scheduleOnTimer(due, std::move(step));
      }),
      accessible_(new BoardAccessible(*this)) {
    const HINSTANCE module = moduleOf(parent);
    registerWindowClass<BoardView>(module, class_name);
    window_ = CreateWindowExW(0, class_name, toUtf16(window_layout::board_name).c_str(),
                              WS_CHILD | WS_VISIBLE,
                              geometry.left, geometry.top, geometry.right - geometry.left,
                              geometry.bottom - geometry.top, parent, nullptr, module, this);
}

BoardView::~BoardView() {
    if (window_ != nullptr) DestroyWindow(window_);
    accessible_->disconnect();
    accessible_->Release();
}

RECT BoardView::highlightOnPicture() const {
    RECT area = highlight_;
    OffsetRect(&area, -geometry_.left, -geometry_.top);
    return area;
}

void BoardView::invalidateHighlight() {
    if (!highlight_shown_) return;
    const RECT area = highlightOnPicture();
    InvalidateRect(window_, &area, FALSE);
}

void BoardView::setHighlightVisible(bool visible) {
    if (!visible) lights_.clear();
    if (visible == highlight_shown_) return;
    invalidateHighlight();
    highlight_shown_ = visible;
    invalidateHighlight();
}

void BoardView::setHighlightLeft(int left) {
    invalidateHighlight();
    OffsetRect(&highlight_, left - highlight_.left, 0);
    invalidateHighlight();
}

void BoardView::setHighlightTop(int top) {
    invalidateHighlight();
    OffsetRect(&highlight_, 0, top - highlight_.top);
    invalidateHighlight();
}

void BoardView::setHighlightHeight(int height) {
    invalidateHighlight();
    highlight_.bottom = highlight_.top + height;
    invalidateHighlight();
}

void BoardView::setHighlightWidth(int width) {
    invalidateHighlight();
    highlight_.right = highlight_.left + width;
    invalidateHighlight();
}

void BoardView::setFocusCell(int cell) {
    if (cell == focus_cell_) return;
    if (focus_cell_ != no_focus_cell) {
        const RECT old_frame = toRect(focusFrameOf(focus_cell_));
        InvalidateRect(window_, &old_frame, FALSE);
    }
    focus_cell_ = cell;
    if (focus_cell_ != no_focus_cell) {
        const RECT new_frame = toRect(focusFrameOf(focus_cell_));
        InvalidateRect(window_, &new_frame, FALSE);
        NotifyWinEvent(EVENT_OBJECT_FOCUS, window_, OBJID_CLIENT, focus_cell_);
    }
    // Painted at once: while a metre plays, the next message handling may be a second away.
    UpdateWindow(window_);
}

void BoardView::press(int x, int y) {
    // A press on the highlight goes to the highlight, which does nothing with it.
    const RECT over = highlightOnPicture();
    if (highlight_shown_ && PtInRect(&over, POINT{x, y})) return;
    if (on_press_) on_press_(x, y);
}

void BoardView::pressCell(int cell) {
    if (cell < 1 || cell > metre_count) return;
    const PicturePoint at = pressPointOfCell(cell);
    press(at.x, at.y);
}

void BoardView::pressCellLater(int cell) {
    PostMessageW(window_, press_cell_message, static_cast<WPARAM>(cell), 0);
}

std::optional<TickPoint> BoardView::tickOf(int metre, int group, int note) {
    const CellTicks& ticks = cellTicks(metre);
    const TickPlace* end = ticks.ticks + ticks.count;
    const TickPlace* found = std::find_if(ticks.ticks, end, [&](const TickPlace& tick) {
        return tick.group == group && tick.note == note;
    });
    if (found == end) return std::nullopt;
    return TickPoint{found->x, found->y};
}

int BoardView::tickCount(int metre) { return static_cast<int>(cellTicks(metre).count); }

void BoardView::showLight(std::optional<BeatLight> light) {
    if (light == light_) return;
    if (light_) {
        const RECT old_square = squareOf(*light_);
        InvalidateRect(window_, &old_square, FALSE);
    }
    light_ = light;
    if (light_) {
        const RECT new_square = squareOf(*light_);
        InvalidateRect(window_, &new_square, FALSE);
    }
    // Painted now and nothing else handled: the thread may sleep right after, until the next note.
    UpdateWindow(window_);
}

void BoardView::later(TimelinePoint due, std::function<void()> step) {
    later_(due, std::move(step));
}

void BoardView::scheduleOnTimer(TimelinePoint due, std::function<void()> step) {
    const auto wait = std::chrono::ceil<std::chrono::milliseconds>(due - clock_.timelineNow());
    const UINT_PTR timer = next_timer_++;
    steps_[timer] = std::move(step);
    SetTimer(window_, timer, static_cast<UINT>(std::max<std::chrono::milliseconds::rep>(0, wait.count())),
             nullptr);
}

void BoardView::runDueStep(UINT_PTR timer) {
    KillTimer(window_, timer);
    const auto found = steps_.find(timer);
    if (found == steps_.end()) return;
    const std::function<void()> step = std::move(found->second);
    steps_.erase(found);
    step();
}

IAccessible* BoardView::accessibleObject() { return accessible_; }

void BoardView::paint(HDC target, const RECT& part) {
    {
        const BufferedPaint buffer(target, part);
        const HDC dc = buffer.dc();
        RECT area{};
        GetClientRect(window_, &area);
        FillRect(dc, &area, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
        // Unscaled from the corner; the control clips the picture's last columns and rows.
        if (picture_.bitmap) {
            const MemoryDc source(dc, picture_.bitmap.get());
            BitBlt(dc, 0, 0, picture_.width, picture_.height, source.get(), 0, 0, SRCCOPY);
        }
        for (int cell = 1; cell <= metre_count; ++cell)
            if (!asked_(cell))
                veilArea(dc, toRect(drawingAreaOf(cell)), colourOf(window_layout::dimmed_veil),
                         window_layout::dimmed_veil_alpha);
        if (focus_cell_ != no_focus_cell) {
            const BrushHandle blue(CreateSolidBrush(focus_frame_colour));
            fillBand(dc, toRect(focusFrameOf(focus_cell_)), focus_frame_width, blue.get());
        }
        if (highlight_shown_) {
            const RECT over = highlightOnPicture();
            PatBlt(dc, over.left, over.top, over.right - over.left, over.bottom - over.top,
                   DSTINVERT);
        }
        if (light_) {
            const BrushHandle orange(CreateSolidBrush(light_colour));
            const HGDIOBJ old_brush = SelectObject(dc, orange.get());
            const HGDIOBJ old_pen = SelectObject(dc, GetStockObject(NULL_PEN));
            Ellipse(dc, static_cast<int>(std::lround(light_->x - light_->radius)),
                    static_cast<int>(std::lround(light_->y - light_->radius)),
                    static_cast<int>(std::lround(light_->x + light_->radius)) + 1,
                    static_cast<int>(std::lround(light_->y + light_->radius)) + 1);
            SelectObject(dc, old_pen);
            SelectObject(dc, old_brush);
        }
    }
}

LRESULT BoardView::handleMessage(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    switch (message) {
        // Any button counts alike; without a double-click class style, the second press of a
        // double click comes as one more press.
        case WM_LBUTTONDOWN:
        case WM_RBUTTONDOWN:
        case WM_MBUTTONDOWN: press(GET_X_LPARAM(lparam), GET_Y_LPARAM(lparam)); return 0;
        case WM_TIMER: runDueStep(wparam); return 0;
        case press_cell_message: pressCell(static_cast<int>(wparam)); return 0;
        default: break;
    }
    return DefWindowProcW(window, message, wparam, lparam);
}

}  // namespace battues::win32

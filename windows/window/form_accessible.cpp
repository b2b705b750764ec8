#include "windows/window/form_accessible.h"

#include "exercise/board_focus.h"
#include "exercise/window_layout.h"
#include "windows/platform/utf16.h"
#include "windows/window/board_accessible.h"
#include "windows/window/button_accessible.h"
#include "windows/window/main_form.h"

namespace battues::win32 {

namespace {

bool isButton(long child) {
    return child >= FormAccessible::question_button && child <= FormAccessible::quit_button;
}

GlyphButton* buttonOf(TForm1& form, long child) {
    switch (child) {
        case FormAccessible::question_button: return form.BitBtn1.get();
        case FormAccessible::stop_button: return form.BitBtn3.get();
        case FormAccessible::replay_button: return form.BitBtn4.get();
        case FormAccessible::quit_button: return form.BitBtn5.get();
        default: return nullptr;
    }
}

const SurfaceLabel* labelOf(const TForm1& form, long child) {
    switch (child) {
        case FormAccessible::questions_label: return &form.Label3;
        case FormAccessible::right_label: return &form.Label4;
        case FormAccessible::wrong_label: return &form.Label5;
        case FormAccessible::given_up_label: return &form.Label6;
        case FormAccessible::average_label: return &form.Label7;
        case FormAccessible::grade_label: return &form.Label8;
        case FormAccessible::answer_label: return &form.Label9;
        case FormAccessible::title_label: return &form.Label11;
        default: return nullptr;
    }
}

}  // namespace

long FormAccessible::childShowing(Caption label) {
    switch (label) {
        case Caption::Label3: return questions_label;
        case Caption::Label4: return right_label;
        case Caption::Label5: return wrong_label;
        case Caption::Label6: return given_up_label;
        case Caption::Label7: return average_label;
        case Caption::Label8: return grade_label;
        case Caption::Label9: return answer_label;
        case Caption::Label1:
        case Caption::Label2: return 0;
    }
    return 0;
}

FormAccessible::~FormAccessible() { release(); }

void FormAccessible::release() {
    if (frame_ != nullptr) frame_->Release();
    frame_ = nullptr;
}

// The system's object for the window's frame, whose client area this object is.
IAccessible* FormAccessible::parentObject() {
    if (frame_ == nullptr && form_->window() != nullptr)
        CreateStdAccessibleObject(form_->window(), OBJID_WINDOW, IID_IAccessible,
                                  reinterpret_cast<void**>(&frame_));
    return frame_;
}

IAccessible* FormAccessible::childObject(long child) {
    if (GlyphButton* button = buttonOf(*form_, child)) return &button->accessible();
    if (child == board) return &form_->Image1->accessible();
    return nullptr;
}

void FormAccessible::announce(std::wstring words) {
    last_outcome_ = std::move(words);
    NotifyWinEvent(EVENT_OBJECT_NAMECHANGE, form_->window(), OBJID_CLIENT, outcome_alert);
    NotifyWinEvent(EVENT_SYSTEM_ALERT, form_->window(), OBJID_CLIENT, outcome_alert);
}

std::wstring FormAccessible::name(long child) {
    if (child == CHILDID_SELF) return window_title;
    if (child == outcome_alert) return last_outcome_;
    if (GlyphButton* button = buttonOf(*form_, child)) return button->words();
    if (child == board) return toUtf16(window_layout::board_name);
    return labelOf(*form_, child)->caption();
}

long FormAccessible::role(long child) {
    if (child == CHILDID_SELF) return ROLE_SYSTEM_CLIENT;
    if (isButton(child)) return ROLE_SYSTEM_PUSHBUTTON;
    if (child == board) return ROLE_SYSTEM_TABLE;
    if (child == outcome_alert) return ROLE_SYSTEM_ALERT;
    return ROLE_SYSTEM_STATICTEXT;
}

long FormAccessible::state(long child) {
    if (child == CHILDID_SELF) {
        long state = STATE_SYSTEM_FOCUSABLE;
        if (!IsWindowVisible(form_->window())) state |= STATE_SYSTEM_INVISIBLE;
        if (GetFocus() == form_->window()) state |= STATE_SYSTEM_FOCUSED;
        return state;
    }
    if (GlyphButton* button = buttonOf(*form_, child)) return buttonState(*button);
    if (child == board) return IsWindowVisible(form_->Image1->window()) ? 0 : STATE_SYSTEM_INVISIBLE;
    // Heard, never seen.
    if (child == outcome_alert) return STATE_SYSTEM_READONLY | STATE_SYSTEM_INVISIBLE;
    const SurfaceLabel* label = labelOf(*form_, child);
    return STATE_SYSTEM_READONLY | (label->isVisible() ? 0 : STATE_SYSTEM_INVISIBLE);
}

std::optional<RECT> FormAccessible::screenRect(long child) {
    RECT area{};
    if (child == CHILDID_SELF) {
        GetClientRect(form_->window(), &area);
    } else if (GlyphButton* button = buttonOf(*form_, child)) {
        return buttonScreenRect(*button);
    } else if (child == outcome_alert) {
        return std::nullopt;
    } else if (child == board) {
        GetClientRect(form_->Image1->window(), &area);
        MapWindowPoints(form_->Image1->window(), HWND_DESKTOP, reinterpret_cast<POINT*>(&area), 2);
        return area;
    } else {
        const SurfaceLabel* label = labelOf(*form_, child);
        if (!label->isVisible()) return std::nullopt;
        area = label->area();
    }
    MapWindowPoints(form_->window(), HWND_DESKTOP, reinterpret_cast<POINT*>(&area), 2);
    return area;
}

std::wstring FormAccessible::keyboardShortcut(long child) {
    if (GlyphButton* button = buttonOf(*form_, child)) return button->shortcut();
    return {};
}

bool FormAccessible::hasDefaultAction(long child) {
    GlyphButton* button = buttonOf(*form_, child);
    return button != nullptr && button->isVisible() && button->isEnabled();
}

void FormAccessible::doDefaultAction(long child) { buttonOf(*form_, child)->clickLater(); }

// The window keeps the keyboard: the board's frame is where it acts, when it is on a cell.
std::optional<long> FormAccessible::focusedChild() {
    if (GetFocus() != form_->window()) return std::nullopt;
    if (form_->Image1->focusCell() != no_focus_cell) return board;
    return CHILDID_SELF;
}

}  // namespace battues::win32

// The Win32 window for screen readers (MSAA): the window's object and its children, the board's
// 30 drawings named after their metres with a press as default action, the focus and name
// changes told as events, the buttons' tooltips.
#include <gtest/gtest.h>

#include <windows.h>
#include <commctrl.h>
#include <oleacc.h>

#include <atomic>
#include <functional>
#include <thread>
#include <string>
#include <vector>

#include "exercise/outcome_speech.h"
#include "exercise/window_keys.h"
#include "rhythm/metre_catalogue.h"
#include "tests/windows/accessible_calls.h"
#include "tests/windows/form_fixture.h"
#include "tests/windows/window_events.h"
#include "windows/window/screen_reader_queries.h"
#include "windows/platform/utf16.h"

namespace battues {
namespace {

using testing::EventLog;
using testing::FormFixture;
using testing::ScreenReaderRunning;

// An IAccessible held for a test, released at its end.
class Accessible {
public:
    explicit Accessible(IAccessible* object = nullptr) : object_(object) {}
    ~Accessible() {
        if (object_ != nullptr) object_->Release();
    }
    Accessible(Accessible&& other) noexcept : object_(std::exchange(other.object_, nullptr)) {}
    Accessible(const Accessible&) = delete;
    Accessible& operator=(const Accessible&) = delete;
    Accessible& operator=(Accessible&& other) noexcept {
        std::swap(object_, other.object_);
        return *this;
    }
    IAccessible* operator->() const { return object_; }
    IAccessible* get() const { return object_; }
    explicit operator bool() const { return object_ != nullptr; }

private:
    IAccessible* object_;
};

VARIANT child(long id) { return testing::childId(id); }

Accessible windowObject(HWND window) {
    IAccessible* object = nullptr;
    AccessibleObjectFromWindow(window, static_cast<DWORD>(OBJID_CLIENT), IID_IAccessible,
                               reinterpret_cast<void**>(&object));
    return Accessible(object);
}

Accessible childObject(const Accessible& parent, long id) {
    IDispatch* dispatch = nullptr;
    if (parent->get_accChild(child(id), &dispatch) != S_OK || dispatch == nullptr) return Accessible();
    IAccessible* object = nullptr;
    dispatch->QueryInterface(IID_IAccessible, reinterpret_cast<void**>(&object));
    dispatch->Release();
    return Accessible(object);
}

std::wstring nameOf(const Accessible& object, long id) {
    BSTR name = nullptr;
    if (object->get_accName(child(id), &name) != S_OK) return {};
    return testing::takeText(name);
}

long roleOf(const Accessible& object, long id) {
    VARIANT role;
    VariantInit(&role);
    object->get_accRole(child(id), &role);
    return role.vt == VT_I4 ? role.lVal : -1;
}

long stateOf(const Accessible& object, long id) {
    VARIANT state;
    VariantInit(&state);
    object->get_accState(child(id), &state);
    return state.vt == VT_I4 ? state.lVal : -1;
}

std::wstring textOf(HRESULT (STDMETHODCALLTYPE IAccessible::*get)(VARIANT, BSTR*),
                    const Accessible& object, long id) {
    BSTR text = nullptr;
    if ((object.get()->*get)(child(id), &text) != S_OK) return {};
    return testing::takeText(text);
}

TEST(FormAccessible, TheWindowListsItsButtonsBoardAndLabels) {
    FormFixture f;
    const Accessible window = windowObject(f.form.window());
    ASSERT_TRUE(window);
    EXPECT_EQ(nameOf(window, CHILDID_SELF), L"Reconnaissance auditive de battues");
    EXPECT_EQ(roleOf(window, CHILDID_SELF), ROLE_SYSTEM_CLIENT);
    long count = 0;
    ASSERT_EQ(window->get_accChildCount(&count), S_OK);
    struct Expected {
        const wchar_t* name;
        long role;
        bool shown;
    };
    const Expected children[] = {
        {L"Nouvelle question", ROLE_SYSTEM_PUSHBUTTON, true},
        {L"Abandonner", ROLE_SYSTEM_PUSHBUTTON, false},
        {L"Réécouter", ROLE_SYSTEM_PUSHBUTTON, false},
        {L"Quitter", ROLE_SYSTEM_PUSHBUTTON, true},
        {L"Tableau des battues", ROLE_SYSTEM_TABLE, true},
        {L"Questions: 0", ROLE_SYSTEM_STATICTEXT, true},
        {L"Justes : 0", ROLE_SYSTEM_STATICTEXT, true},
        {L"Fausses : 0", ROLE_SYSTEM_STATICTEXT, true},
        {L"Abandons : 0", ROLE_SYSTEM_STATICTEXT, true},
        {L"Réflexion moy.: ", ROLE_SYSTEM_STATICTEXT, true},
        {L"Note  :", ROLE_SYSTEM_STATICTEXT, true},
        {L"", ROLE_SYSTEM_STATICTEXT, true},
        {L"Reconnaissance auditive de battues", ROLE_SYSTEM_STATICTEXT, true},
        {nullptr, ROLE_SYSTEM_ALERT, false},  // the keys told at the start, heard and never seen
    };
    ASSERT_EQ(count, static_cast<long>(std::size(children)));
    for (long id = 1; id <= count; ++id) {
        const Expected& expected = children[id - 1];
        EXPECT_EQ(nameOf(window, id),
                  expected.name != nullptr ? expected.name : win32::toUtf16(keysSpeech())) << id;
        EXPECT_EQ(roleOf(window, id), expected.role) << id;
        EXPECT_EQ((stateOf(window, id) & STATE_SYSTEM_INVISIBLE) == 0, expected.shown) << id;
    }
    // The buttons and the board are objects of their own, whose parent is the window's.
    for (long id = 1; id <= 5; ++id) {
        const Accessible object = childObject(window, id);
        ASSERT_TRUE(object) << id;
        EXPECT_EQ(nameOf(object, CHILDID_SELF), children[id - 1].name);
        IDispatch* parent = nullptr;
        ASSERT_EQ(object->get_accParent(&parent), S_OK);
        EXPECT_EQ(parent, static_cast<IDispatch*>(window.get()));
        parent->Release();
    }
    EXPECT_FALSE(childObject(window, 6));  // a label is a simple element
    const std::pair<long, const wchar_t*> keys[] = {
        {1, L"Espace"}, {2, L"Échap"}, {3, L"R"}, {4, L"Ctrl+Q"}};
    for (const auto& [id, key] : keys)
        EXPECT_EQ(textOf(&IAccessible::get_accKeyboardShortcut, window, id), key);
}

TEST(FormAccessible, TheBoardsThirtyDrawingsAreCellsNamedAfterTheirMetres) {
    FormFixture f;
    const Accessible board = childObject(windowObject(f.form.window()), 5);
    ASSERT_TRUE(board);
    long count = 0;
    ASSERT_EQ(board->get_accChildCount(&count), S_OK);
    ASSERT_EQ(count, 30);
    RECT picture{};
    GetWindowRect(f.form.Image1->window(), &picture);
    for (long m = 1; m <= 30; ++m) {
        EXPECT_EQ(nameOf(board, m), win32::toUtf16(nombattue(static_cast<int>(m))));
        EXPECT_EQ(roleOf(board, m), ROLE_SYSTEM_CELL);
        EXPECT_EQ(textOf(&IAccessible::get_accDefaultAction, board, m), L"Appuyer");
        long left = 0, top = 0, width = 0, height = 0;
        ASSERT_EQ(board->accLocation(&left, &top, &width, &height, child(m)), S_OK);
        EXPECT_EQ(left, picture.left + (m - 1) % 6 * 103);
        EXPECT_EQ(top, picture.top + (m - 1) / 6 * 81);
        EXPECT_EQ(width, 100);
        EXPECT_EQ(height, 80);
    }
    EXPECT_EQ(roleOf(board, CHILDID_SELF), ROLE_SYSTEM_TABLE);
    // Each cell tells its row and column, six to a row.
    const std::pair<long, const wchar_t*> places[] = {
        {1, L"ligne 1, colonne 1"}, {6, L"ligne 1, colonne 6"}, {7, L"ligne 2, colonne 1"},
        {17, L"ligne 3, colonne 5"}, {30, L"ligne 5, colonne 6"}};
    for (const auto& [m, place] : places)
        EXPECT_EQ(textOf(&IAccessible::get_accDescription, board, m), place) << m;
    EXPECT_EQ(textOf(&IAccessible::get_accDescription, board, CHILDID_SELF), L"");
    // Every pixel belongs to a drawing by the press grid, the gaps between cards included.
    VARIANT hit;
    ASSERT_EQ(board->accHitTest(picture.left + 104, picture.top + 3, &hit), S_OK);
    EXPECT_EQ(hit.vt, VT_I4);
    EXPECT_EQ(hit.lVal, 2);
    // Names of children that do not exist are refused.
    BSTR none = nullptr;
    EXPECT_EQ(board->get_accName(child(31), &none), E_INVALIDARG);
}

TEST(FormAccessible, TheDrawingsATeachersExerciseDoesNotAskAreUnavailable) {
    // "2 temps réguliers", "3 temps réguliers", "4 temps réguliers": cells 2, 5 and 10.
    FormFixture f(testing::no_results_file, {"Débutants", {2, 5, 10}, std::nullopt, 4});
    const Accessible window = windowObject(f.form.window());
    const Accessible board = childObject(window, 5);
    ASSERT_TRUE(board);
    for (long m = 1; m <= 30; ++m) {
        const bool asked = m == 2 || m == 5 || m == 10;
        const long state = stateOf(board, m);
        EXPECT_EQ((state & STATE_SYSTEM_UNAVAILABLE) != 0, !asked) << m;
        EXPECT_EQ((state & STATE_SYSTEM_FOCUSABLE) != 0, asked) << m;
    }
    // The title strip names the exercise.
    EXPECT_EQ(nameOf(window, 13), L"Reconnaissance auditive de battues — Débutants");
}

TEST(FormAccessible, DefaultActionsPressTheDrawingOrTheButtonFromTheMessageLoop) {
    FormFixture f;
    f.nextQuestionIs(19);
    const Accessible window = windowObject(f.form.window());
    const Accessible board = childObject(window, 5);
    ASSERT_TRUE(board);
    // Asked through the question button's action, answered through the drawing's.
    f.clock.at(f.clock.now() + 400, [&] { board->accDoDefaultAction(child(19)); });
    ASSERT_EQ(window->accDoDefaultAction(child(1)), S_OK);
    EXPECT_EQ(f.record().nbquestions, 0);  // not inside the screen reader's call
    win32::processPendingMessages();
    EXPECT_EQ(f.record().nbquestions, 1);
    EXPECT_EQ(f.record().nbjustes, 1);
    EXPECT_EQ(f.record().clic, 19);
    // A hidden button has no action to do.
    EXPECT_EQ(window->accDoDefaultAction(child(2)), DISP_E_MEMBERNOTFOUND);
}

TEST(FormAccessible, TheFramesMovesAreFocusEventsOnTheDrawings) {
    FormFixture f;
    const EventLog log;
    ASSERT_NE(log.hook, nullptr);
    f.key(VK_RIGHT);
    f.key(VK_DOWN);
    win32::processPendingMessages();
    const auto focus = log.of(EVENT_OBJECT_FOCUS);
    ASSERT_GE(focus.size(), 2u);
    EXPECT_EQ(focus[focus.size() - 2].window, f.form.Image1->window());
    EXPECT_EQ(focus[focus.size() - 2].child, 1);
    EXPECT_EQ(focus.back().object, OBJID_CLIENT);
    EXPECT_EQ(focus.back().child, 7);
    // What the event names is the drawing a screen reader then reads.
    IAccessible* object = nullptr;
    VARIANT which;
    ASSERT_EQ(AccessibleObjectFromEvent(focus.back().window, static_cast<DWORD>(focus.back().object),
                                        static_cast<DWORD>(focus.back().child), &object, &which),
              S_OK);
    const Accessible held(object);
    EXPECT_EQ(nameOf(held, which.lVal), L"3 temps 3+2+2");
    EXPECT_TRUE(stateOf(held, which.lVal) & STATE_SYSTEM_FOCUSED);
}

TEST(FormAccessible, ACaptionChangeIsANameChangeOfItsLabel) {
    FormFixture f;
    const EventLog log;
    f.clickAt(f.clock.now() + 10, *f.form.BitBtn3);
    f.click(*f.form.BitBtn1);
    win32::processPendingMessages();
    bool questions = false, answer = false;
    for (const auto& e : log.of(EVENT_OBJECT_NAMECHANGE)) {
        if (e.window != f.form.window() || e.object != OBJID_CLIENT) continue;
        questions |= e.child == 6;
        answer |= e.child == 12;
    }
    EXPECT_TRUE(questions);
    EXPECT_TRUE(answer);
    EXPECT_EQ(nameOf(windowObject(f.form.window()), 12), win32::toUtf16(f.record().reponse));
}

TEST(FormAccessible, EachOutcomeIsAnAlertThatNamesIt) {
    FormFixture f;
    f.nextQuestionIs(19);
    const EventLog log;
    const Accessible window = windowObject(f.form.window());
    // What each alert names, read as a screen reader reads it when told.
    std::vector<std::wstring> heard;
    EventLog::on_event = [&](const EventLog::Event& e) {
        if (e.event != EVENT_SYSTEM_ALERT) return;
        EXPECT_EQ(e.window, f.form.window());
        EXPECT_EQ(e.object, OBJID_CLIENT);
        heard.push_back(nameOf(window, e.child));
        EXPECT_EQ(roleOf(window, e.child), ROLE_SYSTEM_ALERT);
    };
    f.pressCellAt(f.clock.now() + 300, 7);            // wrong
    f.clickAt(f.clock.now() + 900, *f.form.BitBtn3);  // given up, while "faux" still sounds
    f.click(*f.form.BitBtn1);
    win32::processPendingMessages();
    // A question's number is not told (it would cover the first click); each outcome carries
    // the grade.
    const std::string no_point = gradeSpeech(0, ",");
    EXPECT_EQ(heard, (std::vector<std::wstring>{win32::toUtf16(wrongAnswerSpeech(no_point)),
                                                win32::toUtf16(givenUpSpeech("6 temps 3+3", no_point))}));
}

TEST(FormAccessible, WhileANoteHoldsTheThreadAScreenReaderIsAnsweredAndNothingElseRuns) {
    FormFixture f;
    EXPECT_FALSE(win32::answerScreenReaderQueries());  // none runs: nothing done
    const ScreenReaderRunning reader;
    // A key the pupil pressed meanwhile, which must wait for the next message handling.
    PostMessageW(f.form.window(), WM_KEYDOWN, VK_SPACE, 1);
    // Another thread asks, as a screen reader's process does: the window's object, then its name.
    std::wstring name;
    std::atomic<bool> answered{false};
    std::thread asking([&] {
        CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
        {
            const Accessible window = windowObject(f.form.window());
            if (window) name = nameOf(window, 6);
        }
        CoUninitialize();
        answered = true;
    });
    // The thread "waits for a note", answering as the clock's waiting task does.
    for (int tries = 0; tries < 5000 && !answered; ++tries) {
        EXPECT_TRUE(win32::answerScreenReaderQueries());
        Sleep(1);
    }
    asking.join();
    EXPECT_TRUE(answered);
    EXPECT_EQ(name, L"Questions: 0");
    EXPECT_EQ(f.record().nbquestions, 0);  // the key has not been handled, nor lost:
    f.clickAt(f.clock.now() + 10, *f.form.BitBtn3);
    win32::processPendingMessages();
    EXPECT_EQ(f.record().nbquestions, 1);
}

TEST(FormAccessible, AnObjectHeldPastTheWindowSaysItIsGone) {
    Accessible board;
    {
        FormFixture f;
        board = childObject(windowObject(f.form.window()), 5);
        ASSERT_TRUE(board);
    }
    long count = 0;
    EXPECT_EQ(board->get_accChildCount(&count), CO_E_OBJNOTCONNECTED);
    BSTR name = nullptr;
    EXPECT_EQ(board->get_accName(child(1), &name), CO_E_OBJNOTCONNECTED);
}

TEST(FormAccessible, EachButtonHasItsFrenchTooltip) {
    FormFixture f;
    HWND tips = nullptr;
    EnumThreadWindows(GetCurrentThreadId(), [](HWND each, LPARAM found) -> BOOL {
        wchar_t name[64] = {};
        GetClassNameW(each, name, 64);
        if (std::wstring(name) != TOOLTIPS_CLASSW) return TRUE;
        *reinterpret_cast<HWND*>(found) = each;
        return FALSE;
    }, reinterpret_cast<LPARAM>(&tips));
    ASSERT_NE(tips, nullptr);
    EXPECT_EQ(GetWindow(tips, GW_OWNER), f.form.window());
    ASSERT_EQ(SendMessageW(tips, TTM_GETTOOLCOUNT, 0, 0), 4);
    const std::pair<HWND, std::wstring> expected[] = {
        {f.form.BitBtn1->window(), L"Nouvelle question"}, {f.form.BitBtn3->window(), L"Abandonner"},
        {f.form.BitBtn4->window(), L"Réécouter"}, {f.form.BitBtn5->window(), L"Quitter"}};
    for (int i = 0; i < 4; ++i) {
        wchar_t text[80] = {};
        TOOLINFOW tool{};
        tool.cbSize = sizeof tool;
        tool.lpszText = text;
        ASSERT_TRUE(SendMessageW(tips, TTM_ENUMTOOLSW, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&tool)));
        EXPECT_EQ(reinterpret_cast<HWND>(tool.uId), expected[i].first);
        EXPECT_EQ(std::wstring(text), expected[i].second);
    }
}

}  // namespace
}  // namespace battues

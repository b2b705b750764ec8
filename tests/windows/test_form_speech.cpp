// What a screen reader hears from the Win32 window, and when: an arrow while a metre plays is
// named during the note's wait, the keys are told after the window's name and on F1, the
// board's edge is told, nothing is told between a metre's clicks, and the quit's words come
// before the window goes.
#include <gtest/gtest.h>

#include <windows.h>
#include <oleacc.h>

#include <string>
#include <vector>

#include "exercise/board_speech.h"
#include "exercise/outcome_speech.h"
#include "exercise/window_keys.h"
#include "tests/windows/form_fixture.h"
#include "tests/windows/window_events.h"
#include "windows/platform/utf16.h"
#include "windows/window/keys_during_waits.h"

namespace battues {
namespace {

using testing::EventLog;
using testing::FormFixture;
using testing::ScreenReaderRunning;

// Each alert's words, with the virtual time and the window's visibility when it was told.
struct HeardAlert {
    std::wstring words;
    std::int64_t at_ms;
    bool window_shown;
};

void hearAlerts(FormFixture*& form, std::vector<HeardAlert>& heard) {
    EventLog::on_event = [&form, &heard](const EventLog::Event& e) {
        if (e.event != EVENT_SYSTEM_ALERT) return;
        const bool shown = form != nullptr && IsWindowVisible(form->form.window());
        heard.push_back({testing::nameOfEventSource(e), form != nullptr ? form->clock.now() : 0, shown});
    };
}

std::vector<std::wstring> wordsOf(const std::vector<HeardAlert>& heard) {
    std::vector<std::wstring> words;
    for (const HeardAlert& each : heard) words.push_back(each.words);
    return words;
}

// While a metre plays, the thread waits out each note; the clock then runs the wait's task
// (serveDuringWait), which takes the arrows at once and leaves every other key for later.
TEST(FormSpeech, AnArrowWhileAMetrePlaysMovesTheFrameBeforeTheSoundingNoteEnds) {
    FormFixture f;
    f.nextQuestionIs(1);
    const EventLog log;
    std::vector<std::size_t> notes_sent_at_focus;
    EventLog::on_event = [&](const EventLog::Event& e) {
        if (e.event == EVENT_OBJECT_FOCUS && e.window == f.form.Image1->window())
            notes_sent_at_focus.push_back(f.port.noteOnTimes().size());
    };
    const std::int64_t keys_at = f.clock.now() + 700;
    int frame_in_the_wait = -1;
    int right_in_the_wait = -1;
    f.clock.at(keys_at, [&] {
        const HWND window = f.form.window();
        PostMessageW(window, WM_KEYDOWN, VK_RIGHT, 1);   // cell 1
        PostMessageW(window, WM_KEYUP, VK_RIGHT, 1);
        PostMessageW(window, WM_KEYDOWN, VK_RETURN, 1);  // answers with cell 1, after the note
        PostMessageW(window, WM_KEYDOWN, VK_RIGHT, 1);   // waits for the Return
        EXPECT_TRUE(win32::serveDuringWait());
        frame_in_the_wait = f.form.Image1->focusCell();
        right_in_the_wait = f.record().nbjustes;
    });
    f.clickAt(keys_at + 5000, *f.form.BitBtn3);  // in case the answer never came
    f.key(VK_SPACE);
    win32::processPendingMessages();
    EXPECT_EQ(frame_in_the_wait, 1);
    EXPECT_EQ(right_in_the_wait, 0);
    // The focus event came inside the note's wait: no note after the keys had been sent yet.
    std::size_t notes_by_the_keys = 0;
    for (const std::int64_t at : f.port.noteOnTimes()) notes_by_the_keys += at <= keys_at ? 1 : 0;
    ASSERT_GE(notes_sent_at_focus.size(), 2u);
    EXPECT_GT(notes_by_the_keys, 0u);
    EXPECT_EQ(notes_sent_at_focus.front(), notes_by_the_keys);
    // Return answered with the frame's cell as it stood when it was pressed; then the arrow.
    EXPECT_EQ(f.record().nbjustes, 1);
    EXPECT_EQ(f.record().clic, 1);
    EXPECT_EQ(f.form.Image1->focusCell(), 2);
}

TEST(FormSpeech, TheKeysAreToldOnceAfterTheWindowsNameAndAgainOnF1) {
    const EventLog log;
    std::vector<std::wstring> heard;
    bool window_shown_with_the_keyboard = false;
    EventLog::on_event = [&](const EventLog::Event& e) {
        if (e.event != EVENT_SYSTEM_ALERT) return;
        heard.push_back(testing::nameOfEventSource(e));
        // Told once the window is up and has the keyboard, which is when a screen reader names
        // it: the name first, then the keys.
        if (heard.size() == 1)
            window_shown_with_the_keyboard = IsWindowVisible(e.window) && GetFocus() == e.window;
    };
    FormFixture f;
    win32::processPendingMessages();
    const std::wstring keys = win32::toUtf16(keysSpeech());
    EXPECT_EQ(heard, std::vector<std::wstring>{keys});
    EXPECT_TRUE(window_shown_with_the_keyboard);
    f.key(VK_F1);
    EXPECT_EQ(heard, (std::vector<std::wstring>{keys, keys}));
    EXPECT_EQ(f.record().nbquestions, 0);
}

TEST(FormSpeech, AnArrowAtTheBoardsEdgeTellsTheEdgeAndTheFrameStays) {
    FormFixture f;
    const EventLog log;
    FormFixture* form = &f;
    std::vector<HeardAlert> heard;
    hearAlerts(form, heard);
    f.key(VK_LEFT);  // the first arrow puts the frame on cell 1: a move, no edge
    EXPECT_TRUE(heard.empty());
    const std::size_t focus_events = log.of(EVENT_OBJECT_FOCUS).size();
    struct Case {
        WPARAM key;
        int cell;
        bool edge;
    };
    const Case cases[] = {{VK_LEFT, 1, true}, {VK_UP, 1, true}, {VK_DOWN, 7, false},
                          {VK_DOWN, 13, false}, {VK_DOWN, 19, false}, {VK_DOWN, 25, false},
                          {VK_DOWN, 25, true}};
    std::size_t edges = 0;
    for (const Case& c : cases) {
        f.key(c.key);
        edges += c.edge ? 1 : 0;
        EXPECT_EQ(f.form.Image1->focusCell(), c.cell);
        ASSERT_EQ(heard.size(), edges);
        if (c.edge) EXPECT_EQ(heard.back().words, win32::toUtf16(board_edge_word));
    }
    EXPECT_EQ(log.of(EVENT_OBJECT_FOCUS).size(), focus_events + 4);  // the moves only
}

TEST(FormSpeech, NothingIsToldBetweenAMetresFirstAndLastClick) {
    FormFixture f;
    f.nextQuestionIs(19);
    const EventLog log;
    FormFixture* form = &f;
    std::vector<HeardAlert> heard;
    std::vector<std::size_t> notes_sent_at_alert;
    hearAlerts(form, heard);
    const auto told = EventLog::on_event;
    EventLog::on_event = [&](const EventLog::Event& e) {
        told(e);
        if (e.event == EVENT_SYSTEM_ALERT) notes_sent_at_alert.push_back(f.port.noteOnTimes().size());
    };
    // While the metre's first cycles play: a wrong press, F1 and the scoreboard key.
    const std::int64_t start = f.clock.now();
    f.pressCellAt(start + 300, 7);
    f.clock.at(start + 600, [&f] { PostMessageW(f.form.window(), WM_KEYDOWN, VK_F1, 1); });
    f.clock.at(start + 900, [&f] { PostMessageW(f.form.window(), WM_KEYDOWN, 'N', 1); });
    f.click(*f.form.BitBtn1);  // the metre plays to its end inside
    win32::processPendingMessages();
    const std::vector<std::int64_t> notes = f.port.noteOnTimes();
    ASSERT_FALSE(notes.empty());
    EXPECT_GT(notes.front(), start);
    EXPECT_GT(notes.back(), start + 900);
    // All three told, in order, each once every click had been sent.
    ASSERT_EQ(heard.size(), 3u);
    EXPECT_EQ(heard[0].words, win32::toUtf16(wrongAnswerSpeech(gradeSpeech(0, ","))));
    EXPECT_EQ(heard[1].words, win32::toUtf16(keysSpeech()));
    EXPECT_EQ(heard[2].words.rfind(L"1 question, 0 juste, 1 fausse, 0 abandon. Note : 0 sur 20", 0), 0u)
        << heard[2].words;
    for (std::size_t i = 0; i < heard.size(); ++i) {
        EXPECT_EQ(notes_sent_at_alert[i], notes.size()) << i;
        EXPECT_GE(heard[i].at_ms, notes.back()) << i;
    }
}

TEST(FormSpeech, TheQuitTellsTheResultsSavedBeforeTheWindowGoes) {
    // With a screen reader the window stays a moment after the words, without one it goes at
    // once; Ctrl+Q (the quit button's key) and a close from the system (Alt+F4) alike.
    struct Case {
        bool reader_runs;
        bool from_the_system;
    };
    for (const auto [reader_runs, from_the_system] :
         {Case{true, false}, Case{false, false}, Case{true, true}, Case{false, true}}) {
        const testing::ResultsFolder folder;
        FormFixture f(folder.path / "r.txt");
        std::optional<ScreenReaderRunning> reader;
        if (reader_runs) reader.emplace();
        f.clickAt(f.clock.now() + 10, *f.form.BitBtn3);
        f.key(VK_SPACE);  // a question, given up: there is a line to save
        const EventLog log;
        FormFixture* form = &f;
        std::vector<HeardAlert> heard;
        hearAlerts(form, heard);
        // The events reach a screen reader while the thread waits, as the real clock's waiting
        // task lets them through.
        f.clock.at(f.clock.now() + 1, [] { win32::serveDuringWait(); });
        const std::int64_t quit_at = f.clock.now();
        if (from_the_system)
            SendMessageW(f.form.window(), WM_CLOSE, 0, 0);
        else
            f.controlKey('Q');
        const std::int64_t closing_took_ms = f.clock.now() - quit_at;
        EXPECT_FALSE(IsWindowVisible(f.form.window()));
        EXPECT_TRUE(testing::quitPosted());
        SCOPED_TRACE(::testing::Message() << "reader " << reader_runs << ", system " << from_the_system);
        ASSERT_EQ(wordsOf(heard), std::vector<std::wstring>{win32::toUtf16(resultsSavedSpeech())});
        EXPECT_EQ(heard.front().window_shown, reader_runs);
        if (reader_runs)
            EXPECT_GE(closing_took_ms, 1500);
        else
            EXPECT_LT(closing_took_ms, 100);
        EXPECT_FALSE(testing::contentOf(folder.path / "r.txt").empty());
    }
}

}  // namespace
}  // namespace battues

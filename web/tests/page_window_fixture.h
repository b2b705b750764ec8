#pragma once
// The page's window in tests: a page that records what the core shows and tells, the page's
// queue of events posted at virtual instants, the clock as the browser build runs it, and a
// started exercise over them.

#include <algorithm>
#include <array>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "common/locale_format.h"
#include "exercise/exercise_setup.h"
#include "exercise/window_layout.h"
#include "midi/tmidi.h"
#include "tests/support/board_cells.h"
#include "tests/support/recording_port.h"
#include "tests/support/virtual_clock.h"
#include "web/core/page_results.h"
#include "web/core/page_window.h"

namespace battues::web::page_testing {

using testing::RecordingPort;
using testing::VirtualClock;

class RecordingPage final : public Page {
public:
    void setTitle(const std::string& utf8) override { title = utf8; }
    void setCaption(const std::string& label, const std::string& utf8) override { captions[label] = utf8; }
    void setButtonVisible(PageButton button, bool visible) override { shown[button] = visible; }
    void setButtonEnabled(PageButton button, bool on) override { enabled[button] = on; }
    void setHighlight(bool visible, int, int, int, int) override { highlight = visible; }
    void setFocusFrame(int cell) override {
        frame = cell;
        if (on_frame) on_frame(cell);
    }
    void setCellsAsked(const std::array<bool, board_cells>& cells) override { asked = cells; }
    void setBeatLight(int cell, int tick) override { lights.push_back({cell, tick}); }
    void announce(const std::string& utf8) override {
        spoken.push_back(utf8);
        told.push_back(utf8);
        told_at.push_back(now ? now() : -1);
        if (on_told) on_told(utf8);
    }
    void showError(const std::string& utf8) override { errors.push_back(utf8); }
    void closeWindow() override {
        ++closes;
        told.push_back("(closed)");
    }
    std::string storeResultLine(const std::string& bytes) override {
        lines.push_back(bytes);
        return "";
    }

    std::string title;
    std::map<std::string, std::string> captions;
    std::map<PageButton, bool> shown;
    std::map<PageButton, bool> enabled;
    bool highlight = false;
    int frame = no_frame;
    std::array<bool, board_cells> asked{};
    std::vector<std::string> spoken;
    std::vector<std::string> told;  // what was announced, and the close, in order
    std::function<void(int)> on_frame;
    std::function<void(const std::string&)> on_told;
    std::function<std::int64_t()> now;  // virtual ms, for told_at
    std::vector<std::int64_t> told_at;  // when each text of `spoken` was told
    std::vector<std::string> errors;
    int closes = 0;
    std::vector<std::string> lines;
    std::vector<std::pair<int, int>> lights;  // cell, tick
};

// The page's queue: events posted now are taken at the next processing; a wait with nothing
// queued lets virtual time run to the next scripted post.
class ScriptedEvents final : public EventSource {
public:
    explicit ScriptedEvents(VirtualClock& clock) : clock_(clock) {}
    void post(PageEvent event) { queued_.push_back(std::move(event)); }
    void postAt(std::int64_t at_ms, PageEvent event) {
        posts_due_.insert(at_ms);
        clock_.at(at_ms, [this, event] { post(event); });
    }
    std::optional<PageEvent> take() override {
        if (queued_.empty()) return std::nullopt;
        PageEvent event = std::move(queued_.front());
        queued_.pop_front();
        return event;
    }
    void wait(std::optional<TimelinePoint> until) override {
        if (!queued_.empty()) return;
        ++waits;
        // Nothing more will come: the test ends the exercise rather than wait for ever.
        if (waits > 1000) post(button(WindowButton::quit));
        // As the page's wait: until the next post, or the step due first.
        std::int64_t to = until ? VirtualClock::toMs(*until) : clock_.now() + 10;
        const auto next_post = posts_due_.upper_bound(clock_.now());
        if (next_post != posts_due_.end() && (!until || *next_post < to)) to = *next_post;
        clock_.sleep(static_cast<int>(std::max<std::int64_t>(0, to - clock_.now())));
    }

    static PageEvent button(WindowButton which) {
        PageEvent event;
        event.type = PageEvent::Type::button;
        event.button = which;
        return event;
    }
    static PageEvent press(int x, int y) {
        PageEvent event;
        event.type = PageEvent::Type::press;
        event.x = x;
        event.y = y;
        return event;
    }
    static PageEvent key(std::string name) {
        PageEvent event;
        event.type = PageEvent::Type::key;
        event.key = std::move(name);
        return event;
    }
    static PageEvent exercise(std::string text) {
        PageEvent event;
        event.type = PageEvent::Type::exercise;
        event.text = std::move(text);
        event.name = "niveau.toml";
        return event;
    }

    int waits = 0;

private:
    VirtualClock& clock_;
    std::deque<PageEvent> queued_;
    std::set<std::int64_t> posts_due_;  // the instants of postAt's posts
};

// The clock as the browser build runs it: during every wait the window takes the page's events,
// here every 10 virtual ms (the page's own period).
class WaitingClock final : public Clock {
public:
    static constexpr std::chrono::milliseconds period{10};

    explicit WaitingClock(VirtualClock& time) : time_(time) {}
    std::int64_t utcMillisecondsOfDay() override { return time_.utcMillisecondsOfDay(); }
    LocalDateTime localNow() override { return time_.localNow(); }
    void sleep(int ms) override { sleepUntil(timelineNow() + std::chrono::milliseconds(std::max(ms, 0))); }
    void sleepUntil(TimelinePoint deadline) override {
        do {
            if (during_wait) during_wait();
            time_.sleepUntil(std::min(deadline, time_.timelineNow() + period));
        } while (time_.timelineNow() < deadline);
    }
    TimelinePoint timelineNow() override { return time_.timelineNow(); }

    std::function<bool()> during_wait;

private:
    VirtualClock& time_;
};

// A press in the window's pixels on the middle of metre m's cell.
inline PageEvent pressOnCell(int m) {
    return ScriptedEvents::press(window_layout::board.left + testing::cellCentreX(m),
                                 window_layout::board.top + testing::cellCentreY(m));
}

struct Fixture {
    explicit Fixture(ExerciseSettings settings = ExerciseSettings::full())
        : session(startExercise({std::move(settings), midi, waiting, locale, {}})) {
        session->exercise().keepLinesWith(pageLineKeeper(page));
        waiting.during_wait = [this] { return window.takeInputDuringWait(); };
        window.start();
    }
    Exercise& exercise() { return session->exercise(); }
    // Makes the next question ask metre m.
    void nextQuestionIs(int m) { exercise().record().ordre[exercise().record().rang] = m; }
    int noteOns() const {
        int count = 0;
        for (const auto& message : port.messages) count += message.isNoteOn() ? 1 : 0;
        return count;
    }

    VirtualClock clock{36'000'000, 1};
    WaitingClock waiting{clock};
    RecordingPort port;
    TMidi midi{port, waiting, nullptr};
    FrenchLocaleFormat locale;
    RecordingPage page;
    ScriptedEvents events{clock};
    std::unique_ptr<ExerciseSession> session;
    PageWindow window{page, events, *session};
};

}  // namespace battues::web::page_testing

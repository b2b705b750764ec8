// The browser's sound port over the browser's clock, in virtual time: a press's first note as
// soon as the context can start it, the notes after it on its grid through the context's
// bursts and the page's late timers, and what is heard told where the clock's waits meet it.
#include <gtest/gtest.h>

#include <chrono>
#include <vector>

#include "midi/tmidi.h"
#include "web/core/web_clock.h"
#include "web/core/web_sound_port.h"
#include "web/tests/timeline_ms.h"

namespace battues::web {
namespace {

using std::chrono::milliseconds;

constexpr double rate = 48000;
constexpr double heard_at_zero_s = 3.0;  // what the context hears at the present's zero

// The present; a wait ends as late as the page's timers wake, in turn.
class LatePresent final : public MonotonicClock {
public:
    explicit LatePresent(std::vector<double> late_ms) : late_ms_(std::move(late_ms)) {}
    TimelinePoint now() const override { return now_; }
    void advance(double ms) { now_ = at(msOf(now_) + ms); }
    void wakeAt(TimelinePoint wake) {
        now_ = std::max(now_, at(msOf(wake) + late_ms_[wakes_++ % late_ms_.size()]));
    }

private:
    std::vector<double> late_ms_;
    std::size_t wakes_ = 0;
    TimelinePoint now_ = at(1000);
};

// A playing context whose clock runs with the present and renders, from one reading to the
// next, as far ahead of what it plays as Chromium on PulseAudio does: 31 to 61 ms.
class BurstyAudio final : public WebAudio {
public:
    BurstyAudio(const MonotonicClock& present, std::vector<double> ahead_ms)
        : present_(present), ahead_ms_(std::move(ahead_ms)) {}
    bool available() override { return true; }
    void loadNote(const NoteSound&, int) override {}
    AudioReading read() override {
        const double heard = heardNow();
        last_ahead_ms = ahead_ms_[reads_++ % ahead_ms_.size()];
        return {true, heard, heard + last_ahead_ms / 1000};
    }
    void resume() override {}
    void startHeld(int, int, double start) override {
        starts.push_back(start);
        ahead_at_start_ms.push_back(last_ahead_ms);
    }
    void release(int, int, int, double) override {}
    double heardNow() const { return heard_at_zero_s + msOf(present_.now()) / 1000; }

    std::vector<double> starts;  // each note's samples' start
    std::vector<double> ahead_at_start_ms;  // what the context rendered ahead when it was placed
    double last_ahead_ms = 0;

private:
    const MonotonicClock& present_;
    std::vector<double> ahead_ms_;
    std::size_t reads_ = 0;
};

struct Playback {
    std::vector<double> places;     // where each note is heard, in context time
    std::vector<double> heard_ms;   // where the port says so, less the clock's lead
    double first_ahead_ms = 0;      // what the context rendered ahead at the first note
    double heard_at_press = 0;
};

// One playback as the rhythm player sends it: a note, its click, then a wait to the next
// stamp on a 450 ms grid.
Playback play(TMidi& midi, WebClock& clock, BurstyAudio& audio, int notes) {
    Playback playback;
    const double onset = carriedNotes().onset_delay_frames / static_cast<double>(carriedNotes().rate);
    playback.heard_at_press = audio.heardNow();
    TimelinePoint first{};
    for (int k = 0; k < notes; ++k) {
        const std::size_t started = audio.starts.size();
        midi.joue(72, 40);
        if (k == 0) first = clock.timelineNow() - milliseconds(40);
        if (k == 0 && audio.starts.size() > started) playback.first_ahead_ms = audio.ahead_at_start_ms.back();
        if (audio.starts.size() > started) {
            playback.places.push_back(audio.starts.back() + onset);
            playback.heard_ms.push_back(msOf(midi.lastNoteHeardAt()) - clock.waitLead().count());
        }
        clock.sleepUntil(first + milliseconds(450 * (k + 1)));
    }
    return playback;
}

struct Case {
    const char* what;
    std::vector<double> late_ms;
    std::vector<double> ahead_ms;
};

TEST(WebPlayback, APressesFirstNoteSoundsSoonestAndTheRestKeepItsGrid) {
    const Case cases[] = {
        {"timers on time, no bursts", {0}, {40}},
        {"first read between bursts, later ones on bursts, timers 15 ms late", {15}, {31, 61, 61, 61}},
        {"bursts and lateness mixed", {0, 15, 8, 13.5, 2}, {31, 61, 45, 61, 31, 58, 33}},
    };
    const double onset_ms = 1000.0 * carriedNotes().onset_delay_frames / carriedNotes().rate;
    const double margin_ms = NotePlacement::render_margin.count();
    for (const Case& each : cases) {
        LatePresent present(each.late_ms);
        BurstyAudio audio(present, each.ahead_ms);
        WebClock clock(present, [&present](TimelinePoint wake) { present.wakeAt(wake); });
        WebSoundPort port(audio, carriedNotes(), clock, present, &clock);
        TMidi midi(port, clock, nullptr);
        // Two playbacks, the second pressed a second after the first ended.
        for (int question = 0; question < 2; ++question) {
            const Playback playback = play(midi, clock, audio, 8);
            ASSERT_EQ(playback.places.size(), 8u) << each.what << ", question " << question;
            const double first_ms = (playback.places[0] - playback.heard_at_press) * 1000;
            EXPECT_NEAR(first_ms, playback.first_ahead_ms + margin_ms + onset_ms, 1000 / rate)
                << each.what << ", question " << question;
            for (std::size_t k = 0; k < playback.places.size(); ++k) {
                EXPECT_NEAR((playback.places[k] - playback.places[0]) * rate, 0.450 * k * rate, 1e-6)
                    << each.what << ", question " << question << ", note " << k;
                EXPECT_NEAR(playback.heard_ms[k], (playback.places[k] - heard_at_zero_s) * 1000, 0.01)
                    << each.what << ", question " << question << ", note " << k;
            }
            present.advance(1000);
        }
    }
}

}  // namespace
}  // namespace battues::web

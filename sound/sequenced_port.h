#pragma once
// A MIDI port that plays through a sound engine's sequencer: every message is stamped from the
// caller's schedule onto the sequencer's ticks, so notes sound exactly as far apart as they
// were scheduled, whatever the calling thread's jitter.
//
// The audio output runs only while there is something to hear: the first note on starts it,
// silences and note offs sent while it is stopped are applied at once without audio, and it is
// stopped after idle_stop_delay of silence. The mapping to ticks is taken from what the output
// says is heard at this instant: when it starts, at the start of every playback, at once when
// what is heard jumps (a stall, an underrun, a paused server), and note by note when it drifts
// slowly (a card's clock against the system's); notes still queued are then stamped again on
// the new mapping. A
// note on that can no longer sound on time is dropped, never played late. An output whose
// rendering stops while it should run, or that reports a failure, is torn down with what it
// had queued; the next note starts a working one. When none can be had the port goes on
// silently, trying again at most every restart_interval.

#include <chrono>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "common/monotonic_clock.h"
#include "sound/heard_filter.h"
#include "midi/midi_port.h"
#include "sound/sound_engine.h"
#include "sound/tick_mapping.h"

namespace battues {

class SequencedPort : public MidiPort {
public:
    // How the output is watched (idle stop, drift and loss): by a thread of the port's own, or
    // by the owner calling serviceOutput() (tests, in virtual time).
    enum class Watching { own_thread, by_caller };

    // `diagnostics`: where a failed set-up is explained (nothing is written there otherwise).
    SequencedPort(std::unique_ptr<SoundEngine> engine, const MonotonicClock& clock,
                  std::ostream& diagnostics, Watching watching);
    // Stops the watcher and the output; notes still queued are dropped.
    ~SequencedPort() override;
    SequencedPort(const SequencedPort&) = delete;
    SequencedPort& operator=(const SequencedPort&) = delete;

    // GUI thread. 1 once a SoundFont has loaded and an audio output can be had, else 0 (the
    // engine is set up on the first call). No output is left running: nothing is to be heard yet.
    int countOutputDevices() override;
    // GUI thread. Hands out the output's handle; midi_error_no_device when there is no output.
    MidiResult open(MidiHandle& handle) override;
    // GUI thread. Starts a stopped output and waits until it can tell what is heard (a few
    // tens of ms, at most output_start_timeout), so that the next note's stamp is taken after
    // the wait. Returns at once while the output runs.
    void readyToSound() override;
    // GUI thread. Schedules the message to sound at `when` plus the latency. Returns at once,
    // except for a note on that must start the output (when readyToSound was not called first):
    // it waits as readyToSound does. midi_error_dropped when a note on could not sound on time
    // or no output could be had.
    MidiResult send(MidiHandle handle, std::uint32_t message, TimelinePoint when) override;
    // GUI thread. Invalidates the handle; notes already scheduled still sound.
    MidiResult close(MidiHandle handle) override;
    // GUI thread. When the last message accepted is heard: its stamp plus the latency, plus the
    // delay of a playback that could not start in time.
    TimelinePoint lastSoundingTime() const override;

    // Any thread. The audio driver that runs or last ran ("pulseaudio", ...), empty without output.
    std::string driverName() const;
    // Any thread. Whether the audio output is running now.
    bool outputRunning() const;

    // Watcher thread (or the test that stands in for it): stops an idle output, notices a
    // drifted or dead one. Never tears the driver down under the port's lock.
    void serviceOutput();

    // How far behind its stamp every message sounds, at least: more than the output renders
    // ahead of what is heard (up to 20 ms on PulseAudio and PipeWire), the margin and the
    // wander of the output's clock, so that a note sent at once still finds its place unrendered.
    static constexpr std::chrono::milliseconds latency{40};
    // A message is never stamped closer than this to what has been rendered: the output may be
    // rendering its next request at this very moment.
    static constexpr std::chrono::milliseconds render_margin{6};
    // Silence after which the audio output is stopped.
    static constexpr std::chrono::seconds idle_stop_delay{5};
    // A note on this long after the previous one starts a new playback: the mapping is taken
    // afresh, since the audio clock and the system clock drift apart over a long run. Longer
    // than any gap inside one metre's playback, shorter than a question's answer.
    static constexpr std::chrono::milliseconds playback_gap{1500};
    // How far a server's reports of what it plays wander around the truth (PipeWire's, by up
    // to 8 ms at times).
    static constexpr std::chrono::milliseconds clock_wander{10};
    // What is heard, smoothed, may drift this far from the mapping before a note on takes the
    // mapping again, with the rate the reports show: beyond the rounding of ticks to whole ms,
    // so that a metre on a steady output keeps its exact spacing. A playback anchored on an
    // output just started rests on its first report or so, which may be off by the reports'
    // wander: the drift may then also reach the wander seen since (at most clock_wander)
    // before a note moves, since moving one makes a step in the metre; the next playback is
    // anchored on the smoothed reports. (After a stall there is no such allowance: the notes
    // must come back onto the grid they kept before it.)
    static constexpr std::chrono::milliseconds drift_limit{3};
    // What is heard, as reported, moving this far from the mapping at once is a stall or a skip
    // of the output, followed at once: beyond any wander of the reports.
    static constexpr std::chrono::milliseconds stall_drift{40};
    // A running output that has rendered nothing for this long is dead. Longer than a short
    // pause of the sound server, which the output survives.
    static constexpr std::chrono::milliseconds dead_output_after{1500};
    // Longest wait of a send for a freshly started output to tell what it plays; beyond it the
    // note is dropped and the output left to start.
    static constexpr std::chrono::milliseconds output_start_timeout{150};
    // An output that has not told what it plays this long after it started is dead. Longer than
    // the two seconds PulseAudio's null sink may play out before it takes a stream made anew.
    static constexpr std::chrono::milliseconds silent_start_limit{4000};
    // After an output could not be started, the next attempt waits this long: notes in between
    // are dropped silently, without asking every driver again for every note.
    static constexpr std::chrono::milliseconds restart_interval{1000};
    // A playback that cannot start in time sounds late by as much, as a whole, up to this;
    // beyond it, its notes due meanwhile are dropped.
    static constexpr std::chrono::milliseconds max_start_delay{100};
    // How often the watcher looks at a running output.
    static constexpr std::chrono::milliseconds watch_interval{10};

private:
    struct Queued {
        TimelinePoint when;
        ShortMessage message;
        SoundEngine::Tick tick;
    };

    bool startOutput(std::unique_lock<std::mutex>& lock, TimelinePoint now);  // needs mutex_
    std::vector<std::string> restartOrder() const;
    void anchorPlayback(TimelinePoint now, TimelinePoint first_when);  // needs mutex_
    // Follows what the output says it plays: a jump at once, a slow drift at a note on.
    void followOutput(TimelinePoint now, bool at_note);                // needs mutex_
    void reschedule();                                                 // needs mutex_
    // Where a message stamped `when` goes; false for a note on that cannot sound on time.
    bool placeFor(const Queued& message, SoundEngine::Tick& tick) const;  // needs mutex_
    void forgetPlayed();                                               // needs mutex_
    std::unique_ptr<DetachedOutput> takeOutput();                      // needs mutex_
    void watch();
    void log(TimelinePoint now, const std::string& what) const;      // needs mutex_

    std::unique_ptr<SoundEngine> engine_;
    const MonotonicClock& clock_;
    std::ostream& diagnostics_;
    Watching watching_;
    bool logging_;

    mutable std::mutex mutex_;
    std::condition_variable watcher_wake_;
    bool set_up_attempted_ = false;
    bool available_ = false;
    bool stopping_ = false;
    bool starting_ = false;                // a send waits for the output it started
    bool fresh_output_ = false;            // started, and no playback anchored on it yet
    bool rough_anchor_ = false;            // the playback's anchor rests on too few reports
    MidiHandle open_handle_ = 0;
    std::string working_driver_;
    std::string driver_name_;
    TickMapping mapping_{latency};
    HeardFilter heard_filter_;
    std::deque<Queued> queued_;            // in the sequencer, not yet played
    TimelinePoint last_sound_{};           // when the last scheduled message is heard
    TimelinePoint last_note_on_{};         // when the last note on was sent
    TimelinePoint last_render_move_{};     // when the rendered tick was last seen to move
    TimelinePoint started_at_{};           // when the output was last started
    SoundEngine::Tick last_render_seen_ = 0;
    double last_heard_ = 0;                // the heard tick at the last look
    unsigned underflows_seen_ = 0;         // the output's gaps already told in the log
    TimelinePoint next_start_allowed_{};
    TimelinePoint last_sent_sounding_{};
    std::thread watcher_;
};

}  // namespace battues

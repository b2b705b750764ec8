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
// the new mapping. A note on that can no longer sound on time is dropped, never played late.
// An output whose rendering stops while it should run, or that reports a failure, is torn down
// with what it had queued and what it was sounding; the next note starts a working one. When
// none can be had the port goes on silently, trying again at most every restart_interval.
//
// Threads and locks: see sound/README.md (and winsound/README.md for the Windows engine).

#include <chrono>
#include <condition_variable>
#include <deque>
#include <memory>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "common/monotonic_clock.h"
#include "midi/midi_port.h"
#include "sound/annotated_mutex.h"
#include "sound/heard_filter.h"
#include "sound/output_phase.h"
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

    // GUI thread. 1 once the engine is set up (a SoundFont loaded on Linux, the carried notes
    // decoded on Windows) and an audio output can be had, else 0 (the engine is set up on the
    // first call). No output is left running: nothing is to be heard yet.
    int countOutputDevices() override EXCLUDES(mutex_);
    // GUI thread. Hands out the output's handle; midi_error_no_device when there is no output.
    MidiResult open(MidiHandle& handle) override EXCLUDES(mutex_);
    // GUI thread. Has the engine make ready what a start needs, without playing (a paused
    // stream that already knows its server), so that the first note starts as fast as a note
    // after a silence. Returns at once: the watcher does it (or the next serviceOutput()).
    // Does nothing without a device or while an output runs.
    void prepareOutput() EXCLUDES(mutex_);
    // GUI thread. Starts a stopped output and waits until it can tell what is heard (a few
    // tens of ms, at most output_start_timeout), so that the next note's stamp is taken after
    // the wait. Returns at once while the output runs.
    void readyToSound() override EXCLUDES(mutex_);
    // GUI thread. Schedules the message to sound at `when` plus the latency. Returns at once,
    // except for a note on that must start the output (when readyToSound was not called first):
    // it waits as readyToSound does. midi_error_dropped when a note on could not sound on time
    // or no output could be had.
    MidiResult send(MidiHandle handle, std::uint32_t message, TimelinePoint when) override EXCLUDES(mutex_);
    // GUI thread. Invalidates the handle; notes already scheduled still sound.
    MidiResult close(MidiHandle handle) override EXCLUDES(mutex_);
    // GUI thread. When the last message accepted is heard: its stamp plus the latency, plus the
    // delay of a playback that could not start in time.
    TimelinePoint lastSoundingTime() const override EXCLUDES(mutex_);

    // Any thread. The audio driver that runs or last ran ("pulseaudio", "wasapi", ...), empty
    // without output.
    std::string driverName() const EXCLUDES(mutex_);
    // Any thread. Whether the audio output is running now.
    bool outputRunning() const EXCLUDES(mutex_);
    // Any thread. Where the output stands (see OutputPhase).
    OutputPhase outputPhase() const EXCLUDES(mutex_);

    // Watcher thread (or the test that stands in for it): prepares the output when asked,
    // stops an idle one, notices a drifted or dead one. Never tears the driver down under the
    // port's lock.
    void serviceOutput() EXCLUDES(mutex_);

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
    // so that a metre on a steady output keeps its exact spacing. A playback anchored roughly
    // (OutputPhase::rough) rests on its first report or so, which may be off by the reports'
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

    // The one place where the output's phase changes.
    void moveTo(OutputPhase next, TimelinePoint now) REQUIRES(mutex_);
    // An untold output that tells what it plays now becomes unanchored.
    void noticeTelling(TimelinePoint now) REQUIRES(mutex_);
    // From stopped: starts the output and waits, with the lock given up, until it tells what it
    // plays. Ends unanchored (true), untold, or stopped when it could not start or failed.
    bool startOutput(TimelinePoint now) REQUIRES(mutex_);
    std::vector<std::string> restartOrder() const REQUIRES(mutex_);
    // Takes the mapping for a playback whose first note is stamped `first_when`.
    void anchorPlayback(TimelinePoint now, TimelinePoint first_when) REQUIRES(mutex_);
    // Follows what the output says it plays: a jump at once, and at a note on the rate and a
    // slow drift.
    void followOutput(TimelinePoint now, bool at_note) REQUIRES(mutex_);
    // A stall or a skip: the mapping taken again from `reported`, at once.
    void followJump(TimelinePoint now, double reported) REQUIRES(mutex_);
    // The rate the smoothed reports show, taken on from the present without a step.
    void takeRate(TimelinePoint now) REQUIRES(mutex_);
    // A slow drift beyond drift_limit (and the doubt of a rough anchor): the mapping followed.
    void followDrift(TimelinePoint now) REQUIRES(mutex_);
    void reschedule() REQUIRES(mutex_);
    // Where a message stamped `when` goes; false for a note on that cannot sound on time.
    bool placeFor(const Queued& message, SoundEngine::Tick& tick) const REQUIRES(mutex_);
    void forgetPlayed() REQUIRES(mutex_);
    // Takes the output away with what it had queued and what it was sounding, and moves to
    // stopped.
    std::unique_ptr<DetachedOutput> takeOutput(TimelinePoint now) REQUIRES(mutex_);
    void watch() EXCLUDES(mutex_);
    void log(TimelinePoint now, const std::string& what) const REQUIRES(mutex_);

    const MonotonicClock& clock_;
    std::ostream& diagnostics_;
    const Watching watching_;
    const bool logging_;

    mutable Mutex mutex_;
    // The engine is called only with mutex_ held (see sound/README.md), but for setWakeUp in the
    // constructor, before any other thread runs.
    const std::unique_ptr<SoundEngine> engine_ PT_GUARDED_BY(mutex_);
    std::condition_variable_any watcher_wake_;
    bool set_up_attempted_ GUARDED_BY(mutex_) = false;
    bool available_ GUARDED_BY(mutex_) = false;
    bool stopping_ GUARDED_BY(mutex_) = false;
    bool prepare_wanted_ GUARDED_BY(mutex_) = false;  // prepareOutput() asked, the watcher not yet there
    OutputPhase phase_ GUARDED_BY(mutex_) = OutputPhase::stopped;
    MidiHandle open_handle_ GUARDED_BY(mutex_) = 0;
    // The driver found at set-up: every restart tries it first.
    std::string found_driver_ GUARDED_BY(mutex_);
    // The driver that runs, or ran last.
    std::string current_driver_ GUARDED_BY(mutex_);
    TickMapping mapping_ GUARDED_BY(mutex_){latency};
    HeardFilter heard_filter_ GUARDED_BY(mutex_);
    std::deque<Queued> queued_ GUARDED_BY(mutex_);  // in the sequencer, not yet played
    // When the message last accepted is heard, as told to its sender.
    TimelinePoint last_accepted_heard_at_ GUARDED_BY(mutex_){};
    // When everything scheduled so far has been heard: the idle delay runs from it.
    TimelinePoint all_heard_by_ GUARDED_BY(mutex_){};
    TimelinePoint last_note_on_ GUARDED_BY(mutex_){};      // when the last note on was sent
    TimelinePoint last_render_move_ GUARDED_BY(mutex_){};  // when the rendered tick was last seen to move
    TimelinePoint started_at_ GUARDED_BY(mutex_){};        // when the output was last started
    SoundEngine::Tick last_render_seen_ GUARDED_BY(mutex_) = 0;
    double heard_at_last_look_ GUARDED_BY(mutex_) = 0;     // the heard tick, as last reported
    // The most the reports have wandered since the playback was anchored roughly: how far its
    // first report may have been off, long after the window of the filter has forgotten it.
    double wander_since_rough_anchor_ GUARDED_BY(mutex_) = 0;
    unsigned underflows_told_ GUARDED_BY(mutex_) = 0;      // the output's gaps already told in the log
    TimelinePoint next_start_allowed_ GUARDED_BY(mutex_){};
    std::thread watcher_;
};

}  // namespace battues

#pragma once
// A MIDI port that plays through a sound engine's sequencer: every message is stamped from the
// caller's schedule onto the sequencer's ticks, so notes sound exactly as far apart as they
// were scheduled, whatever the calling thread's jitter.
//
// The audio output runs only while there is something to hear: the first note on starts it,
// silences and note offs sent while it is stopped are applied at once without audio, and it is
// stopped after idle_stop_delay of silence. The mapping to ticks follows the output's real
// progress (see TickMapping): it is re-anchored at the start of every playback, whenever the
// output drifts, and again the moment an output that stood still renders once more; notes
// still queued are then stamped again on the new mapping, and a note on that can no longer
// sound on time is dropped, never played late. An output that stops
// rendering while it should run, or whose driver reports a failure, is torn down with what it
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
#include "midi/midi_port.h"
#include "midi/sound_engine.h"
#include "midi/tick_mapping.h"

namespace battues {

class SequencedPort : public MidiPort {
public:
    // How the output is watched (idle stop, stall and loss): by a thread of the port's own, or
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
    // GUI thread. Schedules the message to sound at `when` plus the latency; returns at once.
    // midi_error_dropped when a note on could not sound on time or no output could be had.
    MidiResult send(MidiHandle handle, std::uint32_t message, TimelinePoint when) override;
    // GUI thread. Invalidates the handle; notes already scheduled still sound.
    MidiResult close(MidiHandle handle) override;
    // GUI thread. The stamp of the last message accepted plus the latency.
    TimelinePoint lastSoundingTime() const override;

    // Any thread. The audio driver that runs or last ran ("pulseaudio", ...), empty without output.
    std::string driverName() const;
    // Any thread. Whether the audio output is running now.
    bool outputRunning() const;

    // Watcher thread (or the test that stands in for it): stops an idle output, notices a
    // stalled, drifted or dead one. Never tears the driver down under the port's lock.
    void serviceOutput();

    // How far behind its stamp every message is played on the sequencer. The mapping is always
    // taken just as the output has rendered a period, so the sequencer never runs ahead of it;
    // a note held until that moment (at most a period) must still be in time, with room for
    // the jitter of the driver's thread. What is heard comes later still, by what the sound
    // server buffers.
    static constexpr std::chrono::milliseconds latency{30};
    // Silence after which the audio output is stopped.
    static constexpr std::chrono::seconds idle_stop_delay{5};
    // A note on this long after the previous one starts a new playback: the mapping is taken
    // afresh, since the audio clock and the system clock drift apart over a long run. Longer
    // than any gap inside one metre's playback, shorter than a question's answer.
    static constexpr std::chrono::milliseconds playback_gap{1500};
    // An output whose tick has not moved for this long while notes are due is dead. Longer
    // than a short pause of the sound server, which the output survives.
    static constexpr std::chrono::milliseconds dead_output_after{1500};
    // After an output could not be started, the next attempt waits this long: notes in between
    // are dropped silently, without asking every driver again for every note.
    static constexpr std::chrono::milliseconds restart_interval{1000};
    // A playback whose output took longer than the latency to start sounds late by as much,
    // as a whole, up to this; beyond it, its notes due meanwhile are dropped, as after a stall.
    static constexpr std::chrono::milliseconds max_start_delay{100};
    // How far ahead of the output the first note of a late playback is put.
    static constexpr std::chrono::milliseconds start_margin{5};
    // How often the watcher looks at a running output.
    static constexpr std::chrono::milliseconds watch_interval{10};

private:
    struct Queued {
        TimelinePoint when;
        ShortMessage message;
        SoundEngine::Tick tick;
    };

    bool ensureOutput(TimelinePoint now);                      // needs mutex_
    bool startOutput(const std::vector<std::string>& drivers);  // needs mutex_
    std::vector<std::string> restartOrder() const;
    // Why the queue waits in the port: an output or a playback starting, or an output that
    // stood still.
    enum class Hold { none, start, stall };
    void holdUntilPast(SoundEngine::Tick tick, Hold why);      // needs mutex_
    std::chrono::milliseconds startDelay(TimelinePoint now) const;  // needs mutex_
    void reanchor(TimelinePoint now);                           // needs mutex_
    std::int32_t mostAhead() const;                             // needs mutex_
    void followOutput(TimelinePoint now, bool notes_due);       // needs mutex_
    void forgetPlayed();                                        // needs mutex_
    bool stalled(TimelinePoint now) const;                      // needs mutex_
    std::unique_ptr<DetachedOutput> takeOutput();               // needs mutex_
    void watch();

    std::unique_ptr<SoundEngine> engine_;
    const MonotonicClock& clock_;
    std::ostream& diagnostics_;
    Watching watching_;
    std::chrono::milliseconds period_{0};

    mutable std::mutex mutex_;
    std::condition_variable watcher_wake_;
    bool set_up_attempted_ = false;
    bool available_ = false;
    bool stopping_ = false;
    MidiHandle open_handle_ = 0;
    std::string working_driver_;
    std::string driver_name_;
    TickMapping mapping_{latency};
    // While the queue is held, the mapping waits for the tick to pass release_tick_, and is
    // then taken from where rendering really goes on.
    Hold hold_ = Hold::none;
    SoundEngine::Tick release_tick_ = 0;
    std::deque<Queued> queued_;
    TimelinePoint last_sound_{};           // monotonic: when the last scheduled message is heard
    TimelinePoint last_note_on_{};         // monotonic: when the last note on was sent
    TimelinePoint last_tick_move_{};       // monotonic: when the tick was last seen to move
    SoundEngine::Tick last_tick_seen_ = 0;
    TimelinePoint next_start_allowed_{};   // monotonic
    TimelinePoint last_sent_sounding_{};   // the sender's timeline
    std::thread watcher_;
};

}  // namespace battues

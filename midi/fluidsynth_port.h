#pragma once
// The real MIDI output: FluidSynth with a General MIDI SoundFont, played through the desktop's
// audio server. Every message goes through FluidSynth's sequencer, stamped from the caller's
// schedule, so notes sound exactly as far apart as they were scheduled; the audio output is
// stopped after a few seconds of silence (a running output costs CPU even when silent) and
// started again, in well under a click's length, by the next message.

#include <chrono>
#include <condition_variable>
#include <iostream>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "midi/fluidsynth_handles.h"
#include "midi/fluidsynth_log.h"
#include "midi/midi_port.h"
#include "midi/soundfont_search.h"
#include "midi/tick_mapping.h"

namespace battues {

// A message this port does not play (system messages, running status).
inline constexpr int midi_error_unsupported_message = 11;
// A second open while the output is already open.
inline constexpr int midi_error_already_open = 4;

class FluidSynthPort final : public MidiPort {
public:
    // `soundfont_paths`: where a SoundFont is looked for, in order; `diagnostics`: where a
    // failed set-up is explained (nothing is written there otherwise).
    explicit FluidSynthPort(std::vector<std::string> soundfont_paths = defaultSoundFontPaths(),
                            std::ostream& diagnostics = std::cerr);
    // Stops the output; notes still scheduled are dropped.
    ~FluidSynthPort() override;
    FluidSynthPort(const FluidSynthPort&) = delete;
    FluidSynthPort& operator=(const FluidSynthPort&) = delete;

    // 1 once a SoundFont has loaded and an audio output has started, else 0 (set up on first call).
    int countOutputDevices() override;
    // Hands out the output's handle; midi_error_no_device when there is no output.
    int open(MidiHandle& handle) override;
    // Schedules the message to sound at `when` plus the fixed latency; returns at once.
    int send(MidiHandle handle, std::uint32_t message, TimelinePoint when) override;
    // Invalidates the handle; notes already scheduled still sound.
    int close(MidiHandle handle) override;
    // The stamp of the last message sent plus the latency.
    TimelinePoint lastSoundingTime() const override;

    // The audio driver that started ("pulseaudio", "alsa", ...), empty without output.
    std::string driverName() const;
    // Whether the audio output is running now (it stops after idle_stop_delay of silence).
    bool outputRunning() const;

    // How far behind its stamp every message sounds: more than the ~2 periods FluidSynth
    // renders ahead of the sound server, so that no message arrives after its time.
    static constexpr std::chrono::milliseconds latency{50};
    // Silence after which the audio output is stopped.
    static constexpr std::chrono::seconds idle_stop_delay{5};

private:
    bool setUp();
    bool startOutput();              // needs mutex_
    bool startFirstWorkingOutput();  // tries every driver in order; needs mutex_
    void stopWhenIdle();
    void reportFailure(const std::string& what) const;

    std::vector<std::string> soundfont_paths_;
    std::ostream& diagnostics_;
    FluidSynthLog log_;

    // Declared in the order of creation: destroyed output first, then sequencer, synth, settings.
    fluid::Settings settings_;
    fluid::Synth synth_;
    fluid::Sequencer sequencer_;
    fluid::Event event_;
    fluid::AudioDriver driver_;

    mutable std::mutex mutex_;
    std::condition_variable idle_wake_;
    bool set_up_attempted_ = false;
    bool available_ = false;
    bool stopping_ = false;
    short synth_client_ = -1;
    std::string driver_name_;
    MidiHandle open_handle_ = 0;
    TickMapping mapping_{latency};
    TimelinePoint last_sound_{};
    TimelinePoint last_sent_sounding_{};
    std::thread idle_watcher_;
};

}  // namespace battues

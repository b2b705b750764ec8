#include "midi/fluidsynth_engine.h"

#include <sstream>

#include "midi/audio_output.h"
#include "midi/pulse_probe.h"
#include "midi/soundfont_search.h"

namespace battues {

namespace {

// Reverb and chorus would smear the clicks' onsets: the clicks are the bare instrument.
constexpr int reverb_active = 0;
constexpr int chorus_active = 0;
// FluidSynth's 0.2 leaves the clicks faint; at this gain the loudest note of the program (84 at
// velocity 95) peaks about 4 dB under full scale, so nothing clips.
constexpr double synth_gain = 2.5;
// The rate of PipeWire's graph and of most desktop sinks: the stream is neither resampled nor
// makes an idle sink change its rate (PulseAudio's null sink then renders a whole 2 s block
// before it listens to anyone, which held the first note back by as much). FluidSynth starts
// notes on its 64-frame blocks, 1.3 ms apart at this rate.
constexpr double sample_rate = 48000.0;
// A period of 10.7 ms (512 frames): what the output renders ahead of the sound server, and so
// part of what a pupil waits for a click. Halving it from 21.3 ms brought a click from about 75
// to 55 ms after the press on PulseAudio, and from 85 to 72 on PipeWire, with no more dropped
// notes on a loaded machine. The sequencer, not the period, decides when a note starts.
constexpr int period_size = 512;
// The fewest FluidSynth allows; the pulseaudio driver asks its server for one period anyway.
constexpr int period_count = 2;
constexpr double ms_per_second = 1000.0;
constexpr int any_source = -1;
constexpr const char* pulse_driver = "pulseaudio";
// Long enough for a loaded server to answer, short enough not to hold the window back much.
constexpr std::chrono::milliseconds pulse_answer_timeout{1000};
constexpr int any_type = -1;

fluid::Settings makeSettings() {
    fluid::Settings settings(new_fluid_settings());
    if (!settings) return settings;
    fluid_settings_setint(settings.get(), "synth.reverb.active", reverb_active);
    fluid_settings_setint(settings.get(), "synth.chorus.active", chorus_active);
    fluid_settings_setnum(settings.get(), "synth.gain", synth_gain);
    fluid_settings_setnum(settings.get(), "synth.sample-rate", sample_rate);
    fluid_settings_setint(settings.get(), "audio.period-size", period_size);
    fluid_settings_setint(settings.get(), "audio.periods", period_count);
    return settings;
}

std::string joined(const std::vector<std::string>& items) {
    std::string text;
    for (const auto& item : items) text += (text.empty() ? "" : ", ") + item;
    return text;
}

void fillEvent(fluid_event_t* event, const ShortMessage& message) {
    const auto key = static_cast<short>(message.data1);
    switch (message.kind) {
        case MessageKind::note_on:
            fluid_event_noteon(event, message.channel, key, static_cast<short>(message.data2));
            break;
        case MessageKind::note_off: fluid_event_noteoff(event, message.channel, key); break;
        case MessageKind::control_change:
            fluid_event_control_change(event, message.channel, message.data1, message.data2);
            break;
        case MessageKind::program_change: fluid_event_program_change(event, message.channel, message.data1); break;
        case MessageKind::pitch_bend: fluid_event_pitch_bend(event, message.channel, pitchBendValue(message)); break;
        case MessageKind::unsupported: break;
    }
}

class StoppedDriver final : public DetachedOutput {
public:
    explicit StoppedDriver(fluid::AudioDriver driver) : driver_(std::move(driver)) {}

private:
    fluid::AudioDriver driver_;
};

}  // namespace

FluidSynthEngine::FluidSynthEngine(std::vector<std::string> soundfont_paths)
    : soundfont_paths_(std::move(soundfont_paths)) {}

FluidSynthEngine::~FluidSynthEngine() = default;

std::string FluidSynthEngine::setUp() {
    settings_ = makeSettings();
    if (settings_) synth_.reset(new_fluid_synth(settings_.get()));
    if (synth_) sequencer_.reset(new_fluid_sequencer2(0));  // driven by the rendered samples
    if (sequencer_) synth_client_ = fluid_sequencer_register_fluidsynth(sequencer_.get(), synth_.get());
    if (synth_client_ >= 0) event_.reset(new_fluid_event());
    if (!event_) return describeFailure("battues: the FluidSynth synthesizer could not be created.");
    fluid_event_set_source(event_.get(), -1);
    fluid_event_set_dest(event_.get(), synth_client_);

    if (loadFirstSoundFont(synth_.get(), soundfont_paths_) < 0) {
        const std::string places =
            soundfont_paths_.empty() ? "no place to look in was given" : "looked in " + joined(soundfont_paths_);
        return describeFailure("battues: no General MIDI SoundFont found (" + places +
                               "). Install one with: sudo apt install " + soundfont_package);
    }
    return {};
}

std::string FluidSynthEngine::describeFailure(const std::string& what) const {
    std::ostringstream text;
    text << what << '\n';
    const auto messages = log_.messages();
    if (!messages.empty()) {
        text << "FluidSynth said:\n";
        for (const auto& line : messages) text << "  " << line << (line.ends_with('\n') ? "" : "\n");
    }
    return text.str();
}

std::vector<std::string> FluidSynthEngine::driverOrder() const {
    return settings_ ? audioDriverOrder(settings_.get()) : std::vector<std::string>{};
}

std::string FluidSynthEngine::findOutput(const std::vector<std::string>& drivers) {
    if (!synth_) return {};
    for (const auto& name : drivers) {
        if (name == pulse_driver) {
            if (pulseServerAnswers(pulse_answer_timeout)) return name;
            continue;
        }
        if (startAudioDriver(settings_.get(), synth_.get(), name)) return name;  // stopped at once
    }
    return {};
}

bool FluidSynthEngine::startOutput(const std::vector<std::string>& drivers) {
    if (!synth_ || driver_) return driver_ != nullptr;
    for (const auto& name : drivers) {
        driver_ = startAudioDriver(settings_.get(), synth_.get(), name);
        if (driver_) {
            driver_name_ = name;
            errors_before_output_ = log_.errorCount();
            return true;
        }
    }
    return false;
}

bool FluidSynthEngine::outputFailed() const {
    // FluidSynth's drivers say nothing to their owner when they fail; they log an error (the
    // pulseaudio driver's thread logs its write error and ends).
    return driver_ && log_.errorCount() > errors_before_output_;
}

std::unique_ptr<DetachedOutput> FluidSynthEngine::detachOutput() {
    if (!driver_) return nullptr;
    return std::make_unique<StoppedDriver>(std::move(driver_));
}

int FluidSynthEngine::periodMs() const {
    return static_cast<int>((period_size * ms_per_second + sample_rate - 1) / sample_rate);
}

int FluidSynthEngine::startupRenderMs() const {
    // The driver fills its periods before it first waits for the server.
    return period_count * periodMs();
}

SoundEngine::Tick FluidSynthEngine::tick() const {
    return sequencer_ ? fluid_sequencer_get_tick(sequencer_.get()) : 0;
}

void FluidSynthEngine::schedule(const ShortMessage& message, Tick at) {
    fillEvent(event_.get(), message);
    fluid_sequencer_send_at(sequencer_.get(), event_.get(), at, 1);
}

void FluidSynthEngine::applyNow(const ShortMessage& message) {
    fillEvent(event_.get(), message);
    fluid_sequencer_send_now(sequencer_.get(), event_.get());
}

void FluidSynthEngine::removeScheduled() {
    fluid_sequencer_remove_events(sequencer_.get(), any_source, synth_client_, any_type);
}

}  // namespace battues

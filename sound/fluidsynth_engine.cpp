#include "sound/fluidsynth_engine.h"

#include <algorithm>
#include <sstream>

#include "sound/audio_output.h"
#include "sound/pulse_probe.h"
#include "sound/soundfont_search.h"

namespace battues {

namespace {

// Reverb and chorus would smear the clicks' onsets: the clicks are the bare instrument.
constexpr int reverb_active = 0;
constexpr int chorus_active = 0;
// FluidSynth's 0.2 leaves the clicks faint; at this gain the loudest note of the program (84 at
// velocity 95) peaks about 4 dB under full scale, so nothing clips.
constexpr double synth_gain = 2.5;
// Twice the stream's rate (see HalfbandDecimator): FluidSynth starts a note on the first of its
// 64-frame blocks at or after the note's millisecond tick, which at 96 kHz is on the tick or a
// third of a millisecond after it.
constexpr double sample_rate = 2.0 * PulseOutput::sample_rate;
// For FluidSynth's own drivers only (no sound server): periods of 10.7 ms.
constexpr int period_size = 1024;
// The fewest FluidSynth allows.
constexpr int period_count = 2;
constexpr double ms_per_second = 1000.0;
constexpr int any_source = -1;
// Our own stream, on the pulse protocol; FluidSynth's pulseaudio driver is never used.
constexpr const char* pulse_driver = "pulseaudio";
// FluidSynth's driver of the sound card itself, with no server between.
constexpr const char* direct_card_driver = "alsa";
// What one call of the synthesizer renders at most: twice what the stream asks at a time.
constexpr std::size_t max_synth_frames = 2 * PulseOutput::max_render_frames;
// Long enough for a loaded server to answer, short enough not to hold the window back much.
constexpr std::chrono::milliseconds pulse_answer_timeout{1000};
// A server that has not set up a stream in this long is not one to play through now.
constexpr std::chrono::milliseconds stream_start_timeout{500};
constexpr int any_type = -1;
constexpr int all_channels = -1;
// The frames FluidSynth renders at a time.
constexpr int synth_block_frames = 64;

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

class StoppedStream final : public DetachedOutput {
public:
    explicit StoppedStream(std::unique_ptr<PulseOutput> stream) : stream_(std::move(stream)) {}

private:
    std::unique_ptr<PulseOutput> stream_;
};

}  // namespace

FluidSynthEngine::FluidSynthEngine(std::vector<std::string> soundfont_paths)
    : soundfont_paths_(std::move(soundfont_paths)), left_(max_synth_frames), right_(max_synth_frames),
      left_rate_(max_synth_frames), right_rate_(max_synth_frames) {}

FluidSynthEngine::~FluidSynthEngine() {
    // The outputs render from the synthesizer and the buffers below on threads of their own.
    pulse_.reset();
    driver_.reset();
}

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
    if (!output_failure_.empty()) text << "The sound server said: " << output_failure_ << '\n';
    return text.str();
}

std::vector<std::string> FluidSynthEngine::driverOrder() const {
    std::vector<std::string> order{pulse_driver};
    if (settings_)
        for (const auto& name : audioDriverOrder(settings_.get()))
            if (name != pulse_driver) order.push_back(name);
    return order;
}

std::string FluidSynthEngine::directCardDriver() const { return direct_card_driver; }

std::string FluidSynthEngine::noOutputAdvice() const {
    return "is a sound server running? PulseAudio or PipeWire's pulse server "
           "(sudo apt install pulseaudio) is what this program plays through.";
}

std::string FluidSynthEngine::findOutput(const std::vector<std::string>& drivers) {
    if (!synth_) return {};
    for (const auto& name : drivers) {
        if (name == pulse_driver) {
            // Asked without a stream: a stream wakes the sink, and nothing is to be heard yet.
            if (pulseServerAnswers(pulse_answer_timeout, output_failure_)) return name;
            continue;
        }
        if (startAudioDriver(settings_.get(), synth_.get(), name)) return name;  // stopped at once
    }
    return {};
}

bool FluidSynthEngine::openStream() {
    if (pulse_ && pulse_->failed()) pulse_.reset();  // its server went away while it was paused
    if (pulse_) return true;
    left_rate_.reset();
    right_rate_.reset();
    stream_start_tick_ = tick();
    pulse_ = PulseOutput::start([this](float* interleaved, std::size_t frames) { renderForStream(interleaved, frames); },
                                wake_, stream_start_timeout, output_failure_);
    return pulse_ != nullptr;
}

void FluidSynthEngine::prepareOutput(const std::vector<std::string>& drivers) {
    // Only our own stream can be made without playing; FluidSynth's drivers play once made.
    if (synth_ && !outputRunning() && !drivers.empty() && drivers.front() == pulse_driver) openStream();
}

bool FluidSynthEngine::startOutput(const std::vector<std::string>& drivers) {
    if (!synth_ || outputRunning()) return outputRunning();
    for (const auto& name : drivers) {
        if (name == pulse_driver) {
            if (!openStream()) continue;
            pulse_->setPlaying(true);
            pulse_playing_ = true;
            driver_name_ = name;
            return true;
        }
        driver_start_tick_ = tick();
        driver_ = startAudioDriver(settings_.get(), synth_.get(), name);
        if (driver_) {
            driver_name_ = name;
            errors_before_output_ = log_.errorCount();
            return true;
        }
    }
    return false;
}

void FluidSynthEngine::renderForStream(float* interleaved, std::size_t frames) {
    // The stream asks for at most max_render_frames at a time, which the buffers hold twice.
    for (std::size_t done = 0; done < frames;) {
        const std::size_t part = std::min(frames - done, PulseOutput::max_render_frames);
        const std::size_t synth_frames = 2 * part;
        float* out = interleaved + done * PulseOutput::channels;
        fluid_synth_write_float(synth_.get(), static_cast<int>(synth_frames), left_.data(), 0, 1, right_.data(), 0, 1);
        left_rate_.process(left_.data(), synth_frames, out, PulseOutput::channels);
        right_rate_.process(right_.data(), synth_frames, out + 1, PulseOutput::channels);
        done += part;
    }
}

bool FluidSynthEngine::outputFailed() const {
    if (pulse_playing_) return pulse_->failed();
    // FluidSynth's drivers say nothing to their owner when they fail; they log an error.
    return driver_ && log_.errorCount() > errors_before_output_;
}

std::unique_ptr<DetachedOutput> FluidSynthEngine::idleOutput() {
    if (pulse_ && pulse_playing_) {
        pulse_->setPlaying(false);  // kept, paused, ready to play again at once
        pulse_playing_ = false;
        return nullptr;
    }
    return detachOutput();
}

std::unique_ptr<DetachedOutput> FluidSynthEngine::detachOutput() {
    pulse_playing_ = false;
    if (pulse_) {
        pulse_->stopRendering();  // from now on only silence, until it is destroyed
        return std::make_unique<StoppedStream>(std::move(pulse_));
    }
    if (!driver_) return nullptr;
    return std::make_unique<StoppedDriver>(std::move(driver_));
}

std::string FluidSynthEngine::outputFailure() const {
    if (pulse_ && pulse_->failed()) return pulse_->failure();
    if (driver_ && outputFailed()) {
        const auto messages = log_.messages();
        return messages.empty() ? std::string() : messages.back();
    }
    return output_failure_;
}

unsigned FluidSynthEngine::underflows() const { return pulse_ ? pulse_->underflows() : 0; }

std::optional<double> FluidSynthEngine::heardTick() const {
    if (pulse_) {
        const auto heard = pulse_playing_ ? pulse_->heardMs() : std::nullopt;
        if (!heard) return std::nullopt;
        const double filter_delay_ms = HalfbandDecimator::delay_output_frames * ms_per_second / PulseOutput::sample_rate;
        // The synthesizer renders only for the stream: its ticks and the stream's frames run together.
        return stream_start_tick_ + *heard - filter_delay_ms;
    }
    if (!driver_) return std::nullopt;
    // FluidSynth's drivers cannot tell; what they render is heard about their periods later.
    const double rendered = tick();
    const double ahead = period_count * period_size * ms_per_second / sample_rate;
    if (rendered - driver_start_tick_ < ahead) return std::nullopt;
    return rendered - ahead;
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

void FluidSynthEngine::cutVoices() {
    if (!synth_) return;
    fluid_synth_all_sounds_off(synth_.get(), all_channels);
    // The voices end at the synthesizer's next block; what it rendered of the current one
    // (up to a block) still waits to be handed out. Our stream's rendering has stopped, so
    // that part is taken here and thrown away. A FluidSynth driver being torn down renders it
    // into its own dying output.
    if (driver_name_ == pulse_driver)
        fluid_synth_write_float(synth_.get(), synth_block_frames, left_.data(), 0, 1, right_.data(), 0, 1);
}

void FluidSynthEngine::removeScheduled() {
    fluid_sequencer_remove_events(sequencer_.get(), any_source, synth_client_, any_type);
}

}  // namespace battues

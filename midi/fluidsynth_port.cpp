#include "midi/fluidsynth_port.h"

#include <sstream>

#include "midi/audio_output.h"

namespace battues {

namespace {

// Reverb and chorus would smear the clicks' onsets: the clicks are the bare instrument.
constexpr int reverb_active = 0;
constexpr int chorus_active = 0;
// FluidSynth's 0.2 leaves the clicks faint; at this gain the loudest note of the program (84 at
// velocity 95) peaks about 4 dB under full scale, so nothing clips.
constexpr double synth_gain = 2.5;
// FluidSynth starts notes only on its 64-frame blocks: at 96 kHz a block is 0.67 ms, half of
// what it is at 48 kHz, so onsets land within a third of a millisecond of their schedule. The
// sound server resamples to its own rate.
constexpr double sample_rate = 96000.0;
// A period of 21.3 ms (2048 frames at 96 kHz): large enough that the sound server neither
// underruns nor wakes up every millisecond, small enough that a note sounds about 50 ms after
// the press; the sequencer, not the period, decides when a note starts.
constexpr int period_size = 2048;
// The fewest FluidSynth allows; the pulseaudio driver asks its server for one period anyway.
constexpr int period_count = 2;
constexpr const char* client_name = "battues";

constexpr std::uint32_t status_mask = 0xF0;
constexpr std::uint32_t channel_mask = 0x0F;
constexpr std::uint32_t data_mask = 0x7F;
constexpr std::uint32_t note_off_kind = 0x80;
constexpr std::uint32_t note_on_kind = 0x90;
constexpr std::uint32_t control_change_kind = 0xB0;
constexpr std::uint32_t program_change_kind = 0xC0;
constexpr std::uint32_t pitch_bend_kind = 0xE0;
constexpr int pitch_bend_msb_shift = 7;

// The one handle this port hands out; any non-zero value would do.
constexpr MidiHandle output_handle = 1;

fluid::Settings makeSettings() {
    fluid::Settings settings(new_fluid_settings());
    if (!settings) return settings;
    fluid_settings_setint(settings.get(), "synth.reverb.active", reverb_active);
    fluid_settings_setint(settings.get(), "synth.chorus.active", chorus_active);
    fluid_settings_setnum(settings.get(), "synth.gain", synth_gain);
    fluid_settings_setnum(settings.get(), "synth.sample-rate", sample_rate);
    fluid_settings_setint(settings.get(), "audio.period-size", period_size);
    fluid_settings_setint(settings.get(), "audio.periods", period_count);
    fluid_settings_setstr(settings.get(), "audio.jack.id", client_name);
    return settings;
}

std::string joined(const std::vector<std::string>& items) {
    std::string text;
    for (const auto& item : items) text += (text.empty() ? "" : ", ") + item;
    return text;
}

// Fills `event` from a packed short message; false for a message this port does not play.
bool decode(std::uint32_t message, fluid_event_t* event) {
    const std::uint32_t status = message & 0xFF;
    const int channel = static_cast<int>(status & channel_mask);
    const int data1 = static_cast<int>((message >> 8) & data_mask);
    const int data2 = static_cast<int>((message >> 16) & data_mask);
    switch (status & status_mask) {
        case note_on_kind:
            if (data2 > 0) {
                fluid_event_noteon(event, channel, static_cast<short>(data1), static_cast<short>(data2));
                return true;
            }
            [[fallthrough]];  // a note on at velocity 0 is a note off
        case note_off_kind: fluid_event_noteoff(event, channel, static_cast<short>(data1)); return true;
        case control_change_kind: fluid_event_control_change(event, channel, data1, data2); return true;
        case program_change_kind: fluid_event_program_change(event, channel, data1); return true;
        case pitch_bend_kind:
            fluid_event_pitch_bend(event, channel, data1 | (data2 << pitch_bend_msb_shift));
            return true;
        default: return false;
    }
}

}  // namespace

FluidSynthPort::FluidSynthPort(std::vector<std::string> soundfont_paths, std::ostream& diagnostics)
    : soundfont_paths_(std::move(soundfont_paths)), diagnostics_(diagnostics) {}

FluidSynthPort::~FluidSynthPort() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    idle_wake_.notify_all();
    if (idle_watcher_.joinable()) idle_watcher_.join();
    driver_.reset();
}

int FluidSynthPort::countOutputDevices() {
    std::lock_guard lock(mutex_);
    if (!set_up_attempted_) {
        set_up_attempted_ = true;
        available_ = setUp();
        if (available_) idle_watcher_ = std::thread([this] { stopWhenIdle(); });
    }
    return available_ ? 1 : 0;
}

bool FluidSynthPort::setUp() {
    settings_ = makeSettings();
    if (settings_) synth_.reset(new_fluid_synth(settings_.get()));
    if (synth_) sequencer_.reset(new_fluid_sequencer2(0));  // driven by the rendered samples
    if (sequencer_) synth_client_ = fluid_sequencer_register_fluidsynth(sequencer_.get(), synth_.get());
    if (synth_client_ >= 0) event_.reset(new_fluid_event());
    if (!event_) {
        reportFailure("battues: the FluidSynth synthesizer could not be created.");
        return false;
    }
    fluid_event_set_source(event_.get(), -1);
    fluid_event_set_dest(event_.get(), synth_client_);

    if (loadFirstSoundFont(synth_.get(), soundfont_paths_) < 0) {
        const std::string places =
            soundfont_paths_.empty() ? "no place to look in was given" : "looked in " + joined(soundfont_paths_);
        reportFailure("battues: no General MIDI SoundFont found (" + places +
                      "). Install one with: sudo apt install " + soundfont_package);
        return false;
    }
    if (startFirstWorkingOutput()) return true;
    driver_name_.clear();
    reportFailure("battues: no audio output could be started (tried " +
                  joined(audioDriverOrder(settings_.get())) +
                  "): is a sound server running? PulseAudio or PipeWire's pulse server "
                  "(sudo apt install pulseaudio) is what this program plays through.");
    return false;
}

bool FluidSynthPort::startOutput() {
    // The sequencer stands still while no audio is rendered, so its present tick is where
    // rendering resumes: anchor the schedule to it right before the output starts.
    mapping_.anchor(std::chrono::steady_clock::now(), fluid_sequencer_get_tick(sequencer_.get()));
    driver_ = startAudioDriver(settings_.get(), synth_.get(), driver_name_);
    last_sound_ = std::chrono::steady_clock::now();
    return driver_ != nullptr;
}

bool FluidSynthPort::startFirstWorkingOutput() {
    for (const auto& name : audioDriverOrder(settings_.get())) {
        driver_name_ = name;
        if (startOutput()) return true;
    }
    return false;
}

int FluidSynthPort::open(MidiHandle& handle) {
    if (countOutputDevices() == 0) return midi_error_no_device;
    std::lock_guard lock(mutex_);
    if (open_handle_ != 0) return midi_error_already_open;
    open_handle_ = output_handle;
    handle = open_handle_;
    return midi_ok;
}

int FluidSynthPort::send(MidiHandle handle, std::uint32_t message, TimelinePoint when) {
    std::lock_guard lock(mutex_);
    if (handle == 0 || handle != open_handle_) return midi_error_invalid_handle;
    if (!decode(message, event_.get())) return midi_error_unsupported_message;
    // When the driver that worked no longer starts (the sound server went away), try the
    // others before giving up on this message.
    if (!driver_ && !startOutput() && !startFirstWorkingOutput()) return midi_error_no_device;
    idle_wake_.notify_all();
    const auto tick = mapping_.tickFor(when, fluid_sequencer_get_tick(sequencer_.get()));
    if (fluid_sequencer_send_at(sequencer_.get(), event_.get(), tick, 1) != FLUID_OK)
        return midi_error_no_device;
    last_sent_sounding_ = mapping_.soundingTime(when);
    last_sound_ = std::max(last_sound_, last_sent_sounding_);
    return midi_ok;
}

int FluidSynthPort::close(MidiHandle handle) {
    std::lock_guard lock(mutex_);
    if (handle == 0 || handle != open_handle_) return midi_error_invalid_handle;
    open_handle_ = 0;
    return midi_ok;
}

TimelinePoint FluidSynthPort::lastSoundingTime() const {
    std::lock_guard lock(mutex_);
    return last_sent_sounding_;
}

std::string FluidSynthPort::driverName() const {
    std::lock_guard lock(mutex_);
    return driver_name_;
}

bool FluidSynthPort::outputRunning() const {
    std::lock_guard lock(mutex_);
    return driver_ != nullptr;
}

void FluidSynthPort::stopWhenIdle() {
    std::unique_lock lock(mutex_);
    while (!stopping_) {
        if (!driver_) {
            idle_wake_.wait(lock, [this] { return stopping_ || driver_ != nullptr; });
            continue;
        }
        const auto deadline = last_sound_ + idle_stop_delay;
        if (std::chrono::steady_clock::now() >= deadline)
            driver_.reset();
        else
            idle_wake_.wait_until(lock, deadline);
    }
}

void FluidSynthPort::reportFailure(const std::string& what) const {
    std::ostringstream text;
    text << what << '\n';
    const auto messages = log_.messages();
    if (!messages.empty()) {
        text << "FluidSynth said:\n";
        for (const auto& line : messages) text << "  " << line << (line.ends_with('\n') ? "" : "\n");
    }
    diagnostics_ << text.str() << std::flush;
}

}  // namespace battues

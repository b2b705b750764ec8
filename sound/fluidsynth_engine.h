#pragma once
// The real sound engine: FluidSynth's synthesizer with a General MIDI SoundFont, its sequencer
// (whose ticks are milliseconds of rendered audio) and an audio output of the desktop: our own
// pulse-protocol stream, which knows what is heard when, else one of FluidSynth's drivers.

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "sound/fluidsynth_handles.h"
#include "sound/fluidsynth_log.h"
#include "sound/halfband_decimator.h"
#include "sound/pulse_output.h"
#include "sound/sound_engine.h"

namespace battues {

class FluidSynthEngine final : public SoundEngine {
public:
    // `soundfont_paths`: where a SoundFont is looked for, in order.
    explicit FluidSynthEngine(std::vector<std::string> soundfont_paths);
    ~FluidSynthEngine() override;

    std::string setUp() override;
    std::string describeFailure(const std::string& what) const override;
    std::vector<std::string> driverOrder() const override;
    std::string directCardDriver() const override;
    std::string noOutputAdvice() const override;
    std::string findOutput(const std::vector<std::string>& drivers) override;
    void prepareOutput(const std::vector<std::string>& drivers) override;
    bool startOutput(const std::vector<std::string>& drivers) override;
    std::string driverName() const override { return outputRunning() ? driver_name_ : std::string(); }
    bool outputRunning() const override { return pulse_playing_ || driver_ != nullptr; }
    bool outputFailed() const override;
    std::unique_ptr<DetachedOutput> idleOutput() override;
    std::unique_ptr<DetachedOutput> detachOutput() override;
    std::optional<double> heardTick() const override;
    std::string outputFailure() const override;
    unsigned underflows() const override;
    void setWakeUp(std::function<void()> wake) override { wake_ = std::move(wake); }
    Tick tick() const override;
    void schedule(const ShortMessage& message, Tick at) override;
    void applyNow(const ShortMessage& message) override;
    void removeScheduled() override;
    void cutVoices() override;

private:
    std::vector<std::string> soundfont_paths_;
    // Before every FluidSynth object, so that nothing FluidSynth says reaches the terminal.
    FluidSynthLog log_;
    // Declared in the order of creation: destroyed output first, then sequencer, synth, settings.
    fluid::Settings settings_;
    fluid::Synth synth_;
    fluid::Sequencer sequencer_;
    fluid::Event event_;
    fluid::AudioDriver driver_;                 // one of FluidSynth's drivers, or
    std::unique_ptr<PulseOutput> pulse_;        // our own stream, playing or paused
    bool pulse_playing_ = false;
    // Why the last output failed or could not start (a FluidSynth driver's failure is in log_).
    std::string output_failure_;
    bool openStream();
    // Renders the synthesizer at twice the stream's rate into these, then halves the rate. On
    // the stream's thread, into buffers sized here for the most it asks at a time.
    void renderForStream(float* interleaved, std::size_t frames);
    std::vector<float> left_, right_;
    HalfbandDecimator left_rate_, right_rate_;
    std::function<void()> wake_;
    Tick stream_start_tick_ = 0;   // the synthesizer's tick when the stream was made
    Tick driver_start_tick_ = 0;
    short synth_client_ = -1;
    std::string driver_name_;
    std::size_t errors_before_output_ = 0;
};

}  // namespace battues

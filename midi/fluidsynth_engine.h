#pragma once
// The real sound engine: FluidSynth's synthesizer with a General MIDI SoundFont, its sequencer
// (whose ticks are milliseconds of rendered audio) and an audio driver of the desktop.

#include <cstddef>
#include <string>
#include <vector>

#include "midi/fluidsynth_handles.h"
#include "midi/fluidsynth_log.h"
#include "midi/sound_engine.h"

namespace battues {

class FluidSynthEngine final : public SoundEngine {
public:
    // `soundfont_paths`: where a SoundFont is looked for, in order.
    explicit FluidSynthEngine(std::vector<std::string> soundfont_paths);
    ~FluidSynthEngine() override;

    std::string setUp() override;
    std::string describeFailure(const std::string& what) const override;
    std::vector<std::string> driverOrder() const override;
    std::string findOutput(const std::vector<std::string>& drivers) override;
    bool startOutput(const std::vector<std::string>& drivers) override;
    std::string driverName() const override { return driver_ ? driver_name_ : std::string(); }
    bool outputRunning() const override { return driver_ != nullptr; }
    bool outputFailed() const override;
    std::unique_ptr<DetachedOutput> detachOutput() override;
    int periodMs() const override;
    int startupRenderMs() const override;
    Tick tick() const override;
    void schedule(const ShortMessage& message, Tick at) override;
    void applyNow(const ShortMessage& message) override;
    void removeScheduled() override;

private:
    std::vector<std::string> soundfont_paths_;
    // Before every FluidSynth object, so that nothing FluidSynth says reaches the terminal.
    FluidSynthLog log_;
    // Declared in the order of creation: destroyed output first, then sequencer, synth, settings.
    fluid::Settings settings_;
    fluid::Synth synth_;
    fluid::Sequencer sequencer_;
    fluid::Event event_;
    fluid::AudioDriver driver_;
    short synth_client_ = -1;
    std::string driver_name_;
    std::size_t errors_before_output_ = 0;
};

}  // namespace battues

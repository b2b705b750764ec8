#pragma once
// The sound engine of the Windows program: the carried notes, decoded at set-up, mixed by their
// sequencer into a stream of the audio device. Ticks are milliseconds of rendered audio, as the
// seam says: the sequencer renders only for the stream, so what the stream has heard, in ms,
// counted from the tick at which it was opened, is the tick heard.
//
// Threads: the port calls the engine with its lock held, as the seam says, so the engine's own
// members need no lock of theirs. The stream's thread renders from the sequencer, which has its
// own; the wake-up runs on the stream's thread under none (see winsound/README.md).

#include <memory>
#include <optional>

#include "sound/sound_engine.h"
#include "winsound/audio_stream.h"
#include "winsound/carried_notes.h"
#include "winsound/note_sequencer.h"
#include "winsound/note_table.h"

namespace battues {

class RenderedNotesEngine final : public SoundEngine {
public:
    // Decodes `carried` at set-up. `carried` must outlive the engine.
    RenderedNotesEngine(const CarriedNotes& carried, std::unique_ptr<AudioDevice> device);
    // Plays `table` as it is (a test's own notes).
    RenderedNotesEngine(NoteTable table, std::unique_ptr<AudioDevice> device);
    ~RenderedNotesEngine() override;

    std::string setUp() override;
    std::string describeFailure(const std::string& what) const override;
    std::vector<std::string> driverOrder() const override { return {device_->name()}; }
    std::string noOutputAdvice() const override;
    std::string findOutput(const std::vector<std::string>& drivers) override;
    void prepareOutput(const std::vector<std::string>& drivers) override;
    bool startOutput(const std::vector<std::string>& drivers) override;
    std::string driverName() const override { return playing_ ? device_->name() : std::string(); }
    bool outputRunning() const override { return playing_; }
    bool outputFailed() const override { return playing_ && stream_->failed(); }
    std::unique_ptr<DetachedOutput> idleOutput() override;
    std::unique_ptr<DetachedOutput> detachOutput() override;
    std::optional<double> heardTick() const override;
    std::string outputFailure() const override { return device_->lastProblem(); }
    void setWakeUp(std::function<void()> wake) override { wake_ = std::move(wake); }
    Tick tick() const override { return sequencer_ ? sequencer_->tick() : 0; }
    void schedule(const ShortMessage& message, Tick at) override;
    void applyNow(const ShortMessage& message) override;
    void removeScheduled() override;
    void cutVoices() override;

private:
    bool offers(const std::vector<std::string>& drivers) const;
    // The stream kept, or a new paused one; false when none can be opened.
    bool openStream();

    const CarriedNotes* carried_ = nullptr;
    std::optional<NoteTable> table_;
    std::string problem_;
    std::unique_ptr<NoteSequencer> sequencer_;  // once the table is there
    std::unique_ptr<AudioDevice> device_;
    std::unique_ptr<AudioStream> stream_;       // playing or paused; destroyed before the sequencer
    bool playing_ = false;
    // What the sequencer had rendered when the stream was opened, in ms to the frame: the
    // streams before it may have asked for any number of frames.
    double stream_start_ms_ = 0;
    std::function<void()> wake_;
};

}  // namespace battues

#include "winsound/rendered_notes_engine.h"

#include <algorithm>

namespace battues {

namespace {
constexpr double ms_per_second = 1000.0;

class DetachedStream final : public DetachedOutput {
public:
    explicit DetachedStream(std::unique_ptr<AudioStream> stream) : stream_(std::move(stream)) {}

private:
    std::unique_ptr<AudioStream> stream_;
};
}  // namespace

RenderedNotesEngine::RenderedNotesEngine(const CarriedNotes& carried, std::unique_ptr<AudioDevice> device)
    : carried_(&carried), device_(std::move(device)) {}

RenderedNotesEngine::RenderedNotesEngine(NoteTable table, std::unique_ptr<AudioDevice> device)
    : table_(std::move(table)), device_(std::move(device)) {}

RenderedNotesEngine::~RenderedNotesEngine() {
    // The stream renders from the sequencer on a thread of its own.
    stream_.reset();
}

std::string RenderedNotesEngine::setUp() {
    if (!table_ && carried_) table_ = decodeNoteTable(*carried_, problem_);
    if (table_ && !playableNoteTable(*table_, problem_)) table_.reset();
    if (!table_) return describeFailure("battues: the program's notes cannot be played: " + problem_ + ".");
    sequencer_ = std::make_unique<NoteSequencer>(*table_);
    return {};
}

std::string RenderedNotesEngine::describeFailure(const std::string& what) const {
    const std::string said = device_->lastProblem();
    return what + '\n' + (said.empty() ? "" : device_->name() + " said: " + said + '\n');
}

std::string RenderedNotesEngine::noOutputAdvice() const {
    return "is a playback device plugged in, and enabled and chosen as the default in Windows' sound settings?";
}

bool RenderedNotesEngine::offers(const std::vector<std::string>& drivers) const {
    return std::find(drivers.begin(), drivers.end(), device_->name()) != drivers.end();
}

std::string RenderedNotesEngine::findOutput(const std::vector<std::string>& drivers) {
    return sequencer_ && offers(drivers) && device_->available() ? device_->name() : std::string();
}

bool RenderedNotesEngine::openStream() {
    if (stream_ && stream_->failed()) stream_.reset();  // its device went away while it was paused
    if (!stream_) {
        stream_start_ms_ = sequencer_->renderedMs();
        // The stream's thread reaches the sequencer alone, never the engine: the sequencer
        // locks itself, and outlives the stream.
        stream_ = device_->open(table_->rate, [sequencer = sequencer_.get()](float* interleaved, std::size_t frames) {
            sequencer->render(interleaved, frames);
        }, wake_);
    }
    return stream_ != nullptr;
}

void RenderedNotesEngine::prepareOutput(const std::vector<std::string>& drivers) {
    // Opened, a stream stays paused until the first start.
    if (sequencer_ && offers(drivers) && !playing_) openStream();
}

bool RenderedNotesEngine::startOutput(const std::vector<std::string>& drivers) {
    if (!sequencer_ || !offers(drivers)) return false;
    if (playing_) return true;
    if (!openStream()) return false;
    stream_->setPlaying(true);
    playing_ = true;
    return true;
}

std::unique_ptr<DetachedOutput> RenderedNotesEngine::idleOutput() {
    if (playing_) stream_->setPlaying(false);  // kept, paused, ready to play again at once
    playing_ = false;
    return nullptr;
}

std::unique_ptr<DetachedOutput> RenderedNotesEngine::detachOutput() {
    playing_ = false;
    if (!stream_) return nullptr;
    stream_->stopRendering();  // from now on only silence, until it is destroyed
    return std::make_unique<DetachedStream>(std::move(stream_));
}

std::optional<double> RenderedNotesEngine::heardTick() const {
    const auto heard = playing_ ? stream_->heardMs() : std::nullopt;
    if (!heard) return std::nullopt;
    // A note's sound begins this far into its frames: its tick is heard when its sound begins.
    const double onset_delay_ms = table_->onset_delay_frames * ms_per_second / table_->rate;
    return stream_start_ms_ + *heard - onset_delay_ms;
}

void RenderedNotesEngine::schedule(const ShortMessage& message, Tick at) {
    if (sequencer_) sequencer_->schedule(message, at);
}

void RenderedNotesEngine::applyNow(const ShortMessage& message) {
    if (sequencer_) sequencer_->applyNow(message);
}

void RenderedNotesEngine::cutVoices() {
    if (sequencer_) sequencer_->cutVoices();
}

void RenderedNotesEngine::removeScheduled() {
    if (sequencer_) sequencer_->removeScheduled();
}

}  // namespace battues

#include "winsound/note_sequencer.h"

#include <algorithm>

namespace battues {

namespace {
constexpr std::uint64_t ms_per_second = 1000;

bool before(const auto& a, const auto& b) { return a.frame != b.frame ? a.frame < b.frame : a.order < b.order; }
}  // namespace

NoteSequencer::NoteSequencer(const NoteTable& table)
    : frames_per_tick_(static_cast<std::uint64_t>(table.rate) / ms_per_second), mixer_(table) {}

NoteSequencer::Tick NoteSequencer::tick() const {
    MutexLock lock(mutex_);
    return static_cast<Tick>(rendered_ / frames_per_tick_);
}

double NoteSequencer::renderedMs() const {
    MutexLock lock(mutex_);
    return static_cast<double>(static_cast<Tick>(rendered_ / frames_per_tick_)) +
           static_cast<double>(rendered_ % frames_per_tick_) / static_cast<double>(frames_per_tick_);
}

void NoteSequencer::schedule(const ShortMessage& message, Tick at) {
    MutexLock lock(mutex_);
    const std::uint64_t present = rendered_ / frames_per_tick_;
    // Ticks wrap; the distance from the present does not, within half a turn.
    const auto ahead = static_cast<std::int32_t>(at - static_cast<Tick>(present));
    const std::uint64_t frame = ahead > 0 ? (present + static_cast<std::uint64_t>(ahead)) * frames_per_tick_ : rendered_;
    const Scheduled scheduled{std::max(frame, rendered_), next_order_++, message};
    scheduled_.insert(std::upper_bound(scheduled_.begin(), scheduled_.end(), scheduled, before<Scheduled, Scheduled>),
                      scheduled);
}

void NoteSequencer::applyNow(const ShortMessage& message) {
    MutexLock lock(mutex_);
    play(message);
}

void NoteSequencer::cutVoices() {
    MutexLock lock(mutex_);
    mixer_.silence();
}

void NoteSequencer::removeScheduled() {
    MutexLock lock(mutex_);
    scheduled_.clear();
}

void NoteSequencer::render(float* interleaved, std::size_t frames) {
    MutexLock lock(mutex_);
    const std::uint64_t end = rendered_ + frames;
    std::size_t next = 0;
    while (rendered_ < end) {
        while (next < scheduled_.size() && scheduled_[next].frame <= rendered_) play(scheduled_[next++].message);
        const std::uint64_t until = next < scheduled_.size() ? std::min(end, scheduled_[next].frame) : end;
        mixer_.mix(interleaved, static_cast<std::size_t>(until - rendered_));
        interleaved += (until - rendered_) * NoteMixer::channels;
        rendered_ = until;
    }
    scheduled_.erase(scheduled_.begin(), scheduled_.begin() + static_cast<std::ptrdiff_t>(next));
}

void NoteSequencer::play(const ShortMessage& message) {
    if (message.channel != played_channel) return;
    switch (message.kind) {
        case MessageKind::note_on: mixer_.noteOn(message.data1); break;
        case MessageKind::note_off: mixer_.noteOff(message.data1); break;
        case MessageKind::control_change:
            if (message.data1 == all_notes_off_controller) mixer_.allNotesOff();
            break;
        case MessageKind::program_change:
        case MessageKind::pitch_bend:
        case MessageKind::unsupported: break;
    }
}

}  // namespace battues

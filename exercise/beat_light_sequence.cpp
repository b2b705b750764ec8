#include "exercise/beat_light_sequence.h"

#include "rhythm/metre_catalogue.h"

namespace battues {

namespace {

double radiusOf(NoteAccent accent) {
    switch (accent) {
        case NoteAccent::Cycle: return beat_light::cycle_radius;
        case NoteAccent::Group: return beat_light::group_radius;
        case NoteAccent::Plain: return beat_light::plain_radius;
    }
    return beat_light::plain_radius;
}

}  // namespace

PlaybackWatcher* BeatLightSequence::forReplayOf(int metre) {
    if (metre < 1 || metre > metre_count || !board_.highlightShown()) return nullptr;
    metre_ = metre;
    return this;
}

void BeatLightSequence::clear() {
    ++generation_;
    board_.showLight(std::nullopt);
}

void BeatLightSequence::show(const HeardNote& note) {
    // A question asked since the replay began has hidden the highlight: nothing may show.
    if (!board_.highlightShown()) {
        board_.showLight(std::nullopt);
        return;
    }
    const std::optional<TickPoint> tick = board_.tickOf(metre_, note.group, note.note);
    if (!tick) {
        board_.showLight(std::nullopt);
        return;
    }
    board_.showLight(BeatLight{tick->x, tick->y, radiusOf(note.accent)});
}

std::optional<TimelinePoint> BeatLightSequence::noteHeard(const HeardNote& note,
                                                          TimelinePoint next_sent) {
    ++generation_;
    show(note);
    if (board_.tickCount(metre_) != 1 || next_sent <= note.heard_at) return std::nullopt;
    const auto lit = std::chrono::duration_cast<TimelinePoint::duration>(
        (next_sent - note.heard_at) * beat_light::lone_tick_lit_share);
    return note.heard_at + lit;
}

void BeatLightSequence::lightOut() { clear(); }

void BeatLightSequence::closingNoteSent(const HeardNote& note, std::chrono::milliseconds beat) {
    // The playback returns now: the closing light and its end come from the message loop.
    const unsigned closing = ++generation_;
    board_.later(note.heard_at, [this, closing, note] {
        if (generation_ == closing) show(note);
    });
    board_.later(note.heard_at + beat, [this, closing] {
        if (generation_ == closing) board_.showLight(std::nullopt);
    });
}

void BeatLightSequence::playbackStopped() { clear(); }

}  // namespace battues

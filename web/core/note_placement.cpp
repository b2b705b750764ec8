#include "web/core/note_placement.h"

#include <algorithm>
#include <cmath>

namespace battues::web {

namespace {

double seconds(std::chrono::steady_clock::duration span) {
    return std::chrono::duration<double>(span).count();
}

}  // namespace

double NotePlacement::heardNow(const AudioReading& reading) {
    return reading.heard >= 0 ? reading.heard : reading.rendered;
}

double NotePlacement::onFrame(double place) const { return std::round(place * rate_) / rate_; }

double NotePlacement::mapped(TimelinePoint when) const {
    return anchor_place_ + seconds(when - anchor_when_);
}

void NotePlacement::anchor(TimelinePoint when, TimelinePoint now, const AudioReading& reading) {
    // The note that takes the mapping is placed from this reading however late it is sent (the
    // timeline lags the present by up to 15 ms): anchored at its own stamp, it is never dropped,
    // and the notes after it keep their spacing from it.
    anchor_when_ = std::min(when, now);
    // A context that renders far ahead of what it plays gets its notes later as a whole.
    const double rendered = furthestRendered(now, reading);
    anchor_place_ = std::max(heardNow(reading) + seconds(latency),
                             rendered + seconds(render_margin + late_wake) + lead_);
    anchor_ahead_ = mapped(now) - heardNow(reading);
    anchored_ = true;
}

double NotePlacement::furthestRendered(TimelinePoint now, const AudioReading& reading) const {
    if (!rendered_seen_) return reading.rendered;
    const double forgotten = burst_forgetting * std::max(0.0, seconds(now - furthest_seen_at_));
    return std::max(reading.rendered, seconds(now.time_since_epoch()) + furthest_ahead_ - forgotten);
}

void NotePlacement::noteRendered(TimelinePoint now, const AudioReading& reading) {
    const double furthest = furthestRendered(now, reading);
    if (furthest - reading.rendered > seconds(widest_burst) || furthest <= reading.rendered) {
        furthest_ahead_ = reading.rendered - seconds(now.time_since_epoch());
        furthest_seen_at_ = now;
        rendered_seen_ = true;
    }
}

std::optional<double> NotePlacement::placeNoteOn(TimelinePoint when, TimelinePoint now,
                                                 const AudioReading& reading) {
    noteRendered(now, reading);
    const bool new_playback = !anchored_ || when - last_note_on_ >= playback_gap;
    const bool stalled =
        anchored_ && std::abs(mapped(now) - heardNow(reading) - anchor_ahead_) > seconds(stall_drift);
    // A mapping taken before the context's bursts were seen, or before its output settled on
    // its latency (Chromium on PulseAudio renders some 18 ms further ahead a few seconds after
    // it starts), has lost half the room a late note needs: taken again before it drops notes.
    const bool cramped = anchored_ && mapped(now) - lead_ < furthestRendered(now, reading) +
                                                               seconds(render_margin) + seconds(late_wake) / 2;
    if (new_playback || stalled || cramped) anchor(when, now, reading);
    last_note_on_ = when;
    const double place = onFrame(mapped(when));
    if (samplesStart(place) < reading.rendered + seconds(render_margin)) return std::nullopt;
    return place;
}

double NotePlacement::placeNoteOff(TimelinePoint when, TimelinePoint now, const AudioReading& reading) {
    noteRendered(now, reading);
    const double soonest = reading.rendered + seconds(render_margin) + lead_;
    if (!anchored_) return onFrame(soonest);
    return onFrame(std::max(mapped(when), soonest));
}

TimelinePoint NotePlacement::heardAt(double place, TimelinePoint now, const AudioReading& reading) const {
    const auto ahead = std::chrono::duration<double>(place - heardNow(reading));
    return now + std::chrono::duration_cast<std::chrono::steady_clock::duration>(ahead);
}

}  // namespace battues::web

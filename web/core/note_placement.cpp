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
    // The note that takes the mapping is sent at the press: placed as soon as this reading lets
    // its samples start, however late after its stamp it is sent (the timeline lags the present
    // by up to 15 ms), it is never dropped, and the notes after it keep their spacing from it.
    anchor_when_ = std::min(when, now);
    anchor_place_ = std::ceil((reading.rendered + seconds(render_margin) + lead_) * rate_) / rate_;
    anchored_ = true;
    ahead_known_ = false;
    learnAhead(now, reading);
}

void NotePlacement::learnAhead(TimelinePoint now, const AudioReading& reading) {
    // A context that is starting, or has only just started, cannot tell yet what it plays: the
    // mapping's distance from what is heard is learnt at its first report.
    if (ahead_known_ || reading.heard < 0) return;
    anchor_ahead_ = mapped(now) - reading.heard;
    ahead_known_ = true;
}

std::optional<double> NotePlacement::placeNoteOn(TimelinePoint when, TimelinePoint now,
                                                 const AudioReading& reading) {
    const bool new_playback = !anchored_ || when - last_note_on_ >= playback_gap;
    if (anchored_) learnAhead(now, reading);
    const bool stalled = anchored_ && ahead_known_ && reading.heard >= 0 &&
                         std::abs(mapped(now) - reading.heard - anchor_ahead_) > seconds(stall_drift);
    if (new_playback || stalled) anchor(when, now, reading);
    last_note_on_ = when;
    const double place = onFrame(mapped(when));
    // Half a frame spares the rounding of places to frames, never a note's lateness.
    if (samplesStart(place) < reading.rendered + seconds(render_margin) - 0.5 / rate_) return std::nullopt;
    return place;
}

double NotePlacement::placeNoteOff(TimelinePoint when, TimelinePoint now, const AudioReading& reading) {
    const double soonest = reading.rendered + seconds(render_margin) + lead_;
    if (!anchored_) return onFrame(soonest);
    return onFrame(std::max(mapped(when), soonest));
}

TimelinePoint NotePlacement::heardAt(double place, TimelinePoint now, const AudioReading& reading) const {
    const auto ahead = std::chrono::duration<double>(place - heardNow(reading));
    return now + std::chrono::duration_cast<std::chrono::steady_clock::duration>(ahead);
}

}  // namespace battues::web

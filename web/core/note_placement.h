#pragma once
// Where on the audio context's clock a note stamped on the core's timeline sounds. A playback
// takes its mapping at its first note, from what the context says is heard at that instant and
// the furthest it was seen to render, so its notes sound exactly as far apart as they were
// stamped, whatever the lateness of the core's timers; the mapping is taken again only when the
// context stalls or leaves it too little room. A note that could no longer start on time is
// dropped, never played late.

#include <chrono>
#include <optional>

#include "common/clock.h"
#include "web/core/web_audio.h"

namespace battues::web {

class NotePlacement {
public:
    // `lead`: how long before its sound a note's samples begin, in seconds (the carried notes'
    // onset delay); `rate`: the context's frames per second, places fall on its frames.
    NotePlacement(double lead, double rate) : lead_(lead), rate_(rate) {}

    // The context time at which a note on stamped `when` is heard, read at `now`; nothing when
    // its samples could no longer start before the context renders them.
    std::optional<double> placeNoteOn(TimelinePoint when, TimelinePoint now, const AudioReading& reading);
    // The same for a note off, never dropped: no earlier than what can still be rendered.
    double placeNoteOff(TimelinePoint when, TimelinePoint now, const AudioReading& reading);
    // When, on the timeline, context time `place` is heard.
    TimelinePoint heardAt(double place, TimelinePoint now, const AudioReading& reading) const;
    // Where a note's samples start for it to be heard at `place`.
    double samplesStart(double place) const { return place - lead_; }

    // Every note sounds this long after its stamp, at least: the core's timers wake up to about
    // 15 ms late, and a note must still find its place unrendered.
    static constexpr std::chrono::milliseconds latency{40};
    // A note's samples never start closer than this to what the context renders: its audio
    // thread may be rendering the next block at this very moment.
    static constexpr std::chrono::milliseconds render_margin{6};
    // How late the page's timers may wake the core for a note (8 ms measured here, 13.5 ms with
    // the page busy): a playback's mapping leaves its notes this much room beyond what the
    // context renders, however far ahead of what is heard that is.
    static constexpr std::chrono::milliseconds late_wake{15};
    // A note on this long after the previous one starts a new playback, which takes its mapping
    // afresh: longer than any gap within one metre, shorter than a question's answer.
    static constexpr std::chrono::milliseconds playback_gap{1500};
    // What is heard moving this far from the mapping is a stall of the context (a suspended
    // tab, a lost device): the mapping is taken again rather than every note dropped.
    static constexpr std::chrono::milliseconds stall_drift{40};
    // A context renders in bursts: Chromium on PulseAudio renders up to 30 ms more at one
    // instant than at the next, against the present. A playback's mapping keeps its room beyond
    // the furthest it was seen to render, not only the reading at its start; that furthest is
    // forgotten this fast (an output's clock may run its own way), and at once when the context
    // falls this far behind it (a stall).
    static constexpr double burst_forgetting = 0.001;  // s per s
    static constexpr std::chrono::milliseconds widest_burst{250};

private:
    double onFrame(double place) const;
    double mapped(TimelinePoint when) const;
    // What is heard at `now`: the context's report, or what it renders when it cannot tell.
    static double heardNow(const AudioReading& reading);
    void anchor(TimelinePoint when, TimelinePoint now, const AudioReading& reading);
    // Takes in how far ahead of the present the context renders at this reading.
    void noteRendered(TimelinePoint now, const AudioReading& reading);
    // The furthest the context may have rendered at `now`, from the readings so far.
    double furthestRendered(TimelinePoint now, const AudioReading& reading) const;

    const double lead_;
    const double rate_;
    bool anchored_ = false;
    TimelinePoint anchor_when_{};
    double anchor_place_ = 0;
    double anchor_ahead_ = 0;  // how far the mapping lay ahead of what was heard, when taken
    TimelinePoint last_note_on_{};
    // The most the context was seen to render ahead of the present, and when.
    bool rendered_seen_ = false;
    double furthest_ahead_ = 0;
    TimelinePoint furthest_seen_at_{};
};

}  // namespace battues::web

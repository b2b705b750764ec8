#pragma once
// Where on the audio context's clock a note stamped on the core's timeline sounds. A playback
// takes its mapping at its first note, sent at the pupil's press and placed as soon as the
// context can start it; the notes after it are sent send_lead before their stamps (the web
// clock ends the core's waits that early, see WebClock), which gives them the room the
// context's bursts and the page's late timers need, so they sound exactly as far apart as they
// were stamped. The mapping is taken afresh at the next playback's first note, and within a
// playback only when the context stalls. A note that could no longer start on time is dropped,
// never played late.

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
    // The next note on starts a playback, sent at the present with no lead: it takes the
    // mapping afresh, however soon after the last one it comes.
    void startPlayback() { anchored_ = false; }
    // When, on the timeline, context time `place` is heard.
    TimelinePoint heardAt(double place, TimelinePoint now, const AudioReading& reading) const;
    // Where a note's samples start for it to be heard at `place`.
    double samplesStart(double place) const { return place - lead_; }

    // A note's samples never start closer than this to what the context renders: its audio
    // thread may be rendering the next burst at this very moment. Chromium on PulseAudio was
    // found rendering up to 640 frames (13.3 ms) past the currentTime a page had just read
    // (bench/web_render_margin.sh): with 6 ms, one first note in 230 started up to 7 ms late.
    static constexpr std::chrono::milliseconds render_margin{14};
    // How long before its stamp each note after a playback's first is sent: the context's
    // bursts (Chromium on PulseAudio renders 31 to 61 ms ahead of what is heard, changing from
    // one reading to the next) plus how late the page's timers wake the core (8 ms measured,
    // 13.5 ms with the page busy), with a few ms to spare.
    static constexpr std::chrono::milliseconds send_lead{55};
    // A note on this long after the previous one starts a new playback, which takes its mapping
    // afresh: longer than any gap within one metre, shorter than a question's answer.
    static constexpr std::chrono::milliseconds playback_gap{1500};
    // What is heard moving this far from the mapping is a stall of the context (a suspended
    // tab, a lost device): the mapping is taken again rather than every note dropped.
    static constexpr std::chrono::milliseconds stall_drift{40};

private:
    double onFrame(double place) const;
    double mapped(TimelinePoint when) const;
    // What is heard at `now`: the context's report, or what it renders when it cannot tell.
    static double heardNow(const AudioReading& reading);
    void anchor(TimelinePoint when, TimelinePoint now, const AudioReading& reading);
    void learnAhead(TimelinePoint now, const AudioReading& reading);

    const double lead_;
    const double rate_;
    bool anchored_ = false;
    TimelinePoint anchor_when_{};
    double anchor_place_ = 0;
    double anchor_ahead_ = 0;  // how far the mapping lay ahead of what was heard, when first told
    bool ahead_known_ = false;
    TimelinePoint last_note_on_{};
};

}  // namespace battues::web

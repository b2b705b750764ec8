#include <gtest/gtest.h>

#include <cmath>

#include "web/core/note_placement.h"
#include "web/tests/timeline_ms.h"

namespace battues::web {
namespace {

using std::chrono::milliseconds;

constexpr double rate = 48000;
constexpr double lead = 24.0 / rate;  // a carried note's onset delay, in seconds

// A context that has played for a while: it hears `heard_s` at the instant read, renders
// `ahead_ms` beyond it.
AudioReading contextAt(double heard_s, double ahead_ms = 10) {
    return {true, heard_s, heard_s + ahead_ms / 1000};
}

double frames(double seconds) { return seconds * rate; }

constexpr double lead_ms = NotePlacement::send_lead.count();
constexpr double margin_s = NotePlacement::render_margin.count() / 1000.0;

// The soonest a note can sound at this reading: its samples start the margin beyond what the
// context renders, on a frame.
double soonest(const AudioReading& reading) {
    return std::ceil((reading.rendered + margin_s + lead) * rate) / rate;
}

// A context whose clock runs with the timeline: `heard_at_zero_s` heard at timeline 0.
AudioReading contextWithTimeline(double heard_at_zero_s, double sent_ms, double ahead_ms) {
    return contextAt(heard_at_zero_s + sent_ms / 1000, ahead_ms);
}

// A playback's first note, sent at the press, sounds as soon as the context can start it,
// whatever it renders ahead of what is heard and however late after its stamp it is sent.
TEST(NotePlacement, APlaybacksFirstNoteSoundsAsSoonAsTheContextCanStartIt) {
    struct Case {
        const char* what;
        double sent_late_ms;      // after its stamp: the timeline lags the present by up to 15 ms
        double renders_ahead_ms;  // what the context renders beyond what is heard
    };
    const Case cases[] = {
        {"on time, between two bursts", 0, 31},
        {"at the timeline's largest lag, between two bursts", 15.2, 31},
        {"on time, on a burst", 0, 61},
        {"at the timeline's largest lag, on a burst", 15.2, 61},
    };
    for (const Case& each : cases) {
        NotePlacement placement(lead, rate);
        const AudioReading reading = contextAt(5, each.renders_ahead_ms);
        const std::optional<double> first =
            placement.placeNoteOn(at(1000), at(1000 + each.sent_late_ms), reading);
        ASSERT_TRUE(first) << each.what;
        EXPECT_NEAR(*first, soonest(reading), 1e-9) << each.what;
        EXPECT_GE(placement.samplesStart(*first), reading.rendered + margin_s - 1e-9) << each.what;
    }
}

// The notes after the first are sent send_lead before their stamps, as late within that as
// the page's timers wake the core (up to 15 ms), while the context renders anywhere from 31 to
// 61 ms ahead of what is heard: every one is placed, on the grid of its stamps to the frame.
TEST(NotePlacement, APlaybacksLaterNotesKeepTheFirstNotesGridThroughLateWakesAndBursts) {
    struct Case {
        const char* what;
        double first_ahead_ms;  // the context's reading at the press
        double lateness_ms[6];  // of each later note's wake, after its stamp less the lead
        double ahead_ms[6];     // the context's reading at each later note
    };
    const Case cases[] = {
        {"first between bursts, later on bursts, woken late", 31, {15, 14, 15, 13.5, 15, 15},
         {61, 61, 60, 61, 59, 61}},
        {"first on a burst, later between bursts, on time", 61, {0, 0.4, 0, 1, 0, 0.2},
         {31, 31, 33, 31, 32, 31}},
        {"bursts and lateness mixed", 45, {8.1, 0, 15, 2, 12, 5}, {31, 61, 40, 61, 31, 55}},
    };
    for (const Case& each : cases) {
        NotePlacement placement(lead, rate);
        const std::optional<double> first =
            placement.placeNoteOn(at(1000), at(1000), contextWithTimeline(9, 1000, each.first_ahead_ms));
        ASSERT_TRUE(first) << each.what;
        for (int i = 0; i < 6; ++i) {
            const double stamp_ms = 1000 + 180.0 * (i + 1);
            const double sent_ms = stamp_ms - lead_ms + each.lateness_ms[i];
            const std::optional<double> place = placement.placeNoteOn(
                at(stamp_ms), at(sent_ms), contextWithTimeline(9, sent_ms, each.ahead_ms[i]));
            ASSERT_TRUE(place) << each.what << ", note " << i + 1;
            EXPECT_NEAR(frames(*place - *first), frames(0.180 * (i + 1)), 1e-6) << each.what << ", note " << i + 1;
        }
    }
}

// A later note that reaches the port after its place has been rendered is dropped, never
// played late: sent at its stamp, without the lead, or long past.
TEST(NotePlacement, ANoteWhosePlaceHasBeenRenderedIsDroppedNeverPlayedLate) {
    struct Case {
        const char* what;
        double sent_ms;  // the stamp is 500 ms
        bool placed;
    };
    const Case cases[] = {
        {"with the lead, on time", 500 - lead_ms, true},
        {"with the lead, woken 15 ms late", 500 - lead_ms + 15, true},
        {"at its stamp", 500, false},
        {"far past", 700, false},
    };
    for (const Case& each : cases) {
        NotePlacement placement(lead, rate);
        // Taken between two bursts; the later note is read on one, 30 ms further ahead.
        const std::optional<double> first = placement.placeNoteOn(at(0), at(0), contextAt(5, 31));
        ASSERT_TRUE(first);
        const std::optional<double> place =
            placement.placeNoteOn(at(500), at(each.sent_ms), contextAt(5 + each.sent_ms / 1000, 61));
        EXPECT_EQ(place.has_value(), each.placed) << each.what;
        if (place) EXPECT_NEAR(*place, *first + 0.5, 1.0 / rate) << each.what;
    }
}

TEST(NotePlacement, ANewPlaybackTakesTheMappingAfresh) {
    NotePlacement placement(lead, rate);
    ASSERT_TRUE(placement.placeNoteOn(at(0), at(0), contextAt(5)));
    // Two seconds on, the context's clock has drifted 30 ms from the timeline (within the
    // stall limit): the new playback's first note is again the soonest the context allows.
    const AudioReading reading = contextAt(7.030);
    const std::optional<double> place = placement.placeNoteOn(at(2000), at(2000), reading);
    ASSERT_TRUE(place);
    EXPECT_NEAR(*place, soonest(reading), 1e-9);
}

TEST(NotePlacement, AStalledContextGetsANewMappingRatherThanEveryNoteDropped) {
    NotePlacement placement(lead, rate);
    ASSERT_TRUE(placement.placeNoteOn(at(0), at(0), contextAt(5)));
    // A second on within one playback, the context heard only 0.5 s of it (a suspended tab).
    // The note, sent with the lead, is mapped from the present: the notes after it keep theirs.
    const AudioReading reading = contextAt(5.5);
    const std::optional<double> place = placement.placeNoteOn(at(1000), at(1000 - lead_ms), reading);
    ASSERT_TRUE(place);
    EXPECT_NEAR(*place, soonest(reading) + lead_ms / 1000, 1.0 / rate);
}

// The pupil's first press starts the context: its clock stands at 0 and it tells nothing of what
// it plays. The first note takes the soonest place on that clock; the context starts 40 ms
// later, renders 31 to 61 ms ahead of what it hears, and the playback keeps its grid, its
// mapping never taken again for the distance first told.
TEST(NotePlacement, APlaybackStartedOnAStartingContextKeepsItsGridOnceTheContextTells) {
    NotePlacement placement(lead, rate);
    const AudioReading starting{false, -1, 0, true};
    const std::optional<double> first = placement.placeNoteOn(at(1000), at(1000), starting);
    ASSERT_TRUE(first);
    EXPECT_NEAR(*first, soonest(starting), 1e-9);
    // Once started (at 1040), the context's clock runs with the timeline, 40 ms behind it.
    const double started_ms = 40;
    const double ahead_ms[] = {61, 31, 45, 58, 33};
    for (int k = 1; k <= 5; ++k) {
        const double stamp_ms = 1000 + 500.0 * k;
        const double sent_ms = stamp_ms - lead_ms;
        const double heard_s = (sent_ms - 1000 - started_ms) / 1000 - 0.020;  // 20 ms to the ear
        const std::optional<double> place =
            placement.placeNoteOn(at(stamp_ms), at(sent_ms), contextAt(heard_s, ahead_ms[k - 1]));
        ASSERT_TRUE(place) << k;
        EXPECT_NEAR(*place - *first, 0.5 * k, 1.0 / rate) << k;
    }
}

TEST(NotePlacement, ANoteOffIsNeverDroppedAndNeverPlacedInWhatIsRendered) {
    NotePlacement placement(lead, rate);
    const std::optional<double> on = placement.placeNoteOn(at(0), at(0), contextAt(5));
    ASSERT_TRUE(on);
    EXPECT_NEAR(placement.placeNoteOff(at(40), at(10), contextAt(5.010)) - *on, 0.040, 1.0 / rate);
    const AudioReading late = contextAt(6);
    EXPECT_GE(placement.samplesStart(placement.placeNoteOff(at(40), at(1000), late)), late.rendered);
}

TEST(NotePlacement, APlaceIsHeardOnTheTimelineWhereTheContextPlaysIt) {
    NotePlacement placement(lead, rate);
    const std::optional<double> place = placement.placeNoteOn(at(1000), at(1000), contextAt(5, 40));
    ASSERT_TRUE(place);
    const auto heard = placement.heardAt(*place, at(1000), contextAt(5, 40));
    const std::chrono::duration<double, std::milli> ahead = heard - at(1000);
    EXPECT_NEAR(ahead.count(), (*place - 5) * 1000, 1e-3);
    EXPECT_NEAR(ahead.count(), 40 + margin_s * 1000 + lead * 1000, 1000.0 / rate);
}

}  // namespace
}  // namespace battues::web

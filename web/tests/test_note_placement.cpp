#include <gtest/gtest.h>

#include <cmath>

#include "web/core/note_placement.h"

namespace battues::web {
namespace {

using std::chrono::milliseconds;

constexpr double rate = 48000;
constexpr double lead = 24.0 / rate;  // a carried note's onset delay, in seconds

TimelinePoint at(double ms) {
    return TimelinePoint{} + std::chrono::duration_cast<TimelinePoint::duration>(
                                 std::chrono::duration<double, std::milli>(ms));
}

// A context that has played for a while: it hears `heard_s` at the instant read, renders
// `ahead_ms` beyond it.
AudioReading contextAt(double heard_s, double ahead_ms = 10) {
    return {true, heard_s, heard_s + ahead_ms / 1000};
}

double frames(double seconds) { return seconds * rate; }

// The notes of one playback, stamped on a 250 ms grid, each sent as late as the page's timers
// wake the core: their places keep the grid to the frame, whatever the lateness.
TEST(NotePlacement, APlaybacksNotesKeepTheirStampsSpacingWhateverTheSendersLateness) {
    NotePlacement placement(lead, rate);
    const double lateness_ms[] = {0, 8.1, 12, 2, 0.4, 11};
    std::vector<double> places;
    for (int i = 0; i < 6; ++i) {
        const double stamp_ms = 1000 + 250.0 * i;
        const double sent_ms = stamp_ms + lateness_ms[i];
        // The context's clock runs with the timeline: 10 s heard at timeline 1000 ms.
        const AudioReading reading = contextAt(10 + (sent_ms - 1000) / 1000);
        const std::optional<double> place = placement.placeNoteOn(at(stamp_ms), at(sent_ms), reading);
        ASSERT_TRUE(place) << "note " << i;
        places.push_back(*place);
    }
    for (std::size_t i = 1; i < places.size(); ++i)
        EXPECT_NEAR(frames(places[i] - places[i - 1]), frames(0.250), 1e-6) << "note " << i;
    EXPECT_NEAR(frames(places[0]), std::round(frames(places[0])), 1e-6);
    // The first note is heard `latency` after its stamp.
    EXPECT_NEAR(places[0], 10 + 0.040, 1.0 / rate);
}

struct DropCase {
    const char* what;
    double sent_late_ms;  // after the stamp
    bool placed;
};

// The mapping is taken at a playback's first note: a later note sent so late that its place
// has been rendered is dropped, never played late.
TEST(NotePlacement, ANoteWhosePlaceHasBeenRenderedIsDroppedNeverPlayedLate) {
    const DropCase cases[] = {
        {"on time", 0, true},
        {"late as a busy page's timer", 10, true},
        {"later than the latency less what the context renders ahead and the margins", 25, false},
        {"far past", 200, false},
    };
    for (const DropCase& each : cases) {
        NotePlacement placement(lead, rate);
        ASSERT_TRUE(placement.placeNoteOn(at(0), at(0), contextAt(5)));
        const double stamp_ms = 500;
        const double sent_ms = stamp_ms + each.sent_late_ms;
        const std::optional<double> place =
            placement.placeNoteOn(at(stamp_ms), at(sent_ms), contextAt(5 + sent_ms / 1000));
        EXPECT_EQ(place.has_value(), each.placed) << each.what;
        if (place) EXPECT_NEAR(*place, 5.040 + 0.5, 1.0 / rate) << each.what;
    }
}

struct FirstNoteCase {
    const char* what;
    double sent_late_ms;    // after its stamp: the timeline lags the present by up to 15 ms
    double renders_ahead_ms;  // what the context renders beyond what is heard
};

// A playback's first note takes the mapping from the reading at hand, however late after its
// stamp it is sent: it is placed at the soonest place that reading allows, never dropped, and
// the notes after it keep their spacing from it.
TEST(NotePlacement, APlaybacksFirstNoteIsPlacedFromTheReadingAtHandNeverDropped) {
    const FirstNoteCase cases[] = {
        {"on time, little rendered ahead", 0, 10},
        {"at the timeline's largest lag, little rendered ahead", 15.2, 10},
        {"on time, rendered far ahead", 0, 30},
        {"at the timeline's largest lag, rendered far ahead", 15.2, 30},
    };
    for (const FirstNoteCase& each : cases) {
        NotePlacement placement(lead, rate);
        const AudioReading reading = contextAt(5, each.renders_ahead_ms);
        const std::optional<double> first =
            placement.placeNoteOn(at(1000), at(1000 + each.sent_late_ms), reading);
        ASSERT_TRUE(first) << each.what;
        const double soonest = std::max(5 + 0.040, reading.rendered + 0.021 + lead);
        EXPECT_NEAR(*first, soonest, 1.0 / rate) << each.what;
        // The next note, 250 ms on and sent as late, keeps the stamps' spacing.
        const std::optional<double> next = placement.placeNoteOn(
            at(1250), at(1250 + each.sent_late_ms), contextAt(5.250, each.renders_ahead_ms));
        ASSERT_TRUE(next) << each.what;
        EXPECT_NEAR(frames(*next - *first), frames(0.250), 1e-6) << each.what;
    }
}

// Chromium on PulseAudio renders in bursts: against the present, up to 30 ms more at one
// reading than at another. A playback whose mapping is taken at a reading between two bursts
// keeps its notes when a later reading falls on one: the mapping leaves room beyond the
// furthest the context was seen to render.
TEST(NotePlacement, APlaybackTakenBetweenTwoBurstsOfRenderingKeepsItsNotes) {
    NotePlacement placement(lead, rate);
    // An earlier playback saw the context render 61 ms ahead of what is heard.
    ASSERT_TRUE(placement.placeNoteOn(at(0), at(0), contextAt(5, 61)));
    // The next one starts on a reading between bursts, 31 ms ahead, its second note sent 8 ms
    // late on a burst, 61 ms ahead.
    ASSERT_TRUE(placement.placeNoteOn(at(3000), at(3000), contextAt(8, 31)));
    EXPECT_TRUE(placement.placeNoteOn(at(3500), at(3508), contextAt(8.508, 61)));
}

// The first press starts the context: its first readings render barely ahead of what is
// heard, its bursts come later. Notes that follow one another without a pause keep sounding:
// the mapping is taken again once, rather than every note dropped from then on.
TEST(NotePlacement, AMappingTakenAsTheContextStartsIsTakenAgainOnceItsBurstsShowNotesDropped) {
    NotePlacement placement(lead, rate);
    ASSERT_TRUE(placement.placeNoteOn(at(0), at(0), contextAt(0.001, 1)));
    int taken_again = 0;
    double last = 0;
    for (int i = 1; i <= 20; ++i) {
        const double sent_ms = 500.0 * i + 1;
        const double ahead_ms = i % 2 == 0 ? 61 : 31;
        const std::optional<double> place =
            placement.placeNoteOn(at(500.0 * i), at(sent_ms), contextAt(0.001 + sent_ms / 1000, ahead_ms));
        ASSERT_TRUE(place) << "note " << i;
        if (i > 1 && std::abs(frames(*place - last) - frames(0.500)) > 1e-6) ++taken_again;
        last = *place;
    }
    EXPECT_LE(taken_again, 1);
}

TEST(NotePlacement, ANewPlaybackTakesTheMappingAfresh) {
    NotePlacement placement(lead, rate);
    ASSERT_TRUE(placement.placeNoteOn(at(0), at(0), contextAt(5)));
    // Two seconds on, the context's clock has drifted 30 ms from the timeline (within the
    // stall limit): the new playback's first note is again `latency` after what is heard.
    const std::optional<double> place = placement.placeNoteOn(at(2000), at(2000), contextAt(7.030));
    ASSERT_TRUE(place);
    EXPECT_NEAR(*place, 7.030 + 0.040, 1.0 / rate);
}

TEST(NotePlacement, AStalledContextGetsANewMappingRatherThanEveryNoteDropped) {
    NotePlacement placement(lead, rate);
    ASSERT_TRUE(placement.placeNoteOn(at(0), at(0), contextAt(5)));
    // A second on within one playback, the context heard only 0.5 s of it (a suspended tab).
    const std::optional<double> place = placement.placeNoteOn(at(1000), at(1000), contextAt(5.5));
    ASSERT_TRUE(place);
    EXPECT_NEAR(*place, 5.5 + 0.040, 1.0 / rate);
}

TEST(NotePlacement, AContextThatRendersFarAheadGetsItsPlaybackLaterAsAWhole) {
    NotePlacement placement(lead, rate);
    const AudioReading reading = contextAt(5, 80);
    const std::optional<double> first = placement.placeNoteOn(at(0), at(0), reading);
    ASSERT_TRUE(first);
    EXPECT_GE(placement.samplesStart(*first), reading.rendered);
    // Its notes keep room for a core woken late by the page's timers.
    const std::optional<double> second = placement.placeNoteOn(at(100), at(114), contextAt(5.114, 80));
    ASSERT_TRUE(second);
    EXPECT_NEAR(*second - *first, 0.100, 1.0 / rate);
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
    const std::optional<double> place = placement.placeNoteOn(at(1000), at(1000), contextAt(5));
    ASSERT_TRUE(place);
    const auto heard = placement.heardAt(*place, at(1000), contextAt(5));
    const std::chrono::duration<double, std::milli> ahead = heard - at(1000);
    EXPECT_NEAR(ahead.count(), 40, 0.05);
}

}  // namespace
}  // namespace battues::web

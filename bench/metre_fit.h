#pragma once
// Which metre and playing unit a run of detected clicks is, and how far each click lies from
// the schedule the rhythm player keeps: note k at the first note's instant plus its place in
// units times the playing unit (whole milliseconds). Built from the catalogue itself, so the
// benchmark needs nothing from the program but its sound. A teacher's exercise plays its
// questions within a tempo range: given it, the units are those its marks make.

#include <optional>
#include <vector>

#include "rhythm/tempo_range.h"

namespace battues::bench {

struct ScheduledNote {
    int units = 0;  // from the first note of the playback
    int note = 0;
};

// Every note of a complete playback of metre 1..30: seven cycles, then the closing note.
std::vector<ScheduledNote> playbackSchedule(int metre);

// The playing units metre 1..30 can be drawn at, in whole ms, shortest first: over the metre's
// own marks, or over the program's marks within `range` as the exercise draws them (a range
// holding none keeps the metre's own, as the draw does).
std::vector<int> possibleUnits(int metre, const std::optional<TempoRange>& range = std::nullopt);

struct HeardClick {
    double onset_ms = 0;  // on any fixed time base
    int note = 0;
};

struct MetreFit {
    int metre = 0;
    int unit_ms = 0;
    std::size_t first_slot = 0;             // notes of the playback due before the first click heard
    std::size_t clicks = 0;                 // how many clicks of the playback were heard
    bool complete = false;                  // every note of the playback, closing note included
    std::vector<double> errors_ms;          // onset - schedule, less the median of these
    double median_abs_ms = 0;
    double max_abs_ms = 0;
    double first_error_ms = 0;              // the first click's error (a held first note shows)
    double drift_ms_per_10s = 0;            // least-squares slope of the errors
};

// How a schedule must fit to be taken: this share of the clicks within this of it. The others
// are the errors the benchmark is there to show (a held first note, a jump of the lead).
inline constexpr double on_grid_share = 0.75;
inline constexpr double on_grid_ms = 2.0;

// The metre whose pitches match every click's note and whose schedule fits their onsets best
// (the most clicks on the grid, then the smallest median error); nothing when none fits. The
// first click may be any note of the first cycle (the ones before it went unheard).
std::optional<MetreFit> fitMetre(const std::vector<HeardClick>& clicks,
                                 const std::optional<TempoRange>& range = std::nullopt);
// Every metre and unit that fits so, best first (too few clicks may leave several: a cycle's
// first notes are the same in metres 25 and 30).
std::vector<MetreFit> fitMetres(const std::vector<HeardClick>& clicks,
                                const std::optional<TempoRange>& range = std::nullopt);

// The metre of the last clicks: the longest run of clicks at the end that one metre's playback
// explains from its first note on (earlier clicks are another playback's, heard late). Returns
// the index of that playback's first click with its fit.
struct TrailingFit {
    std::size_t first = 0;
    MetreFit fit;
};
std::optional<TrailingFit> fitTrailingMetre(const std::vector<HeardClick>& clicks,
                                            const std::optional<TempoRange>& range = std::nullopt);

// The same for a known metre and unit, the first click being note `first_slot` of the playback.
MetreFit fitSchedule(const std::vector<HeardClick>& clicks, int metre, int unit_ms, std::size_t first_slot = 0);

}  // namespace battues::bench

#pragma once
// The press benchmark's analysis: for every question, the delay from the press to the first
// click and every click's error against the schedule of the metre and playing unit that fit
// its clicks; for a paused playback, each click against the grid the clicks before the pause set.

#include <optional>
#include <string>

#include "bench/press_record.h"
#include "rhythm/tempo_range.h"

namespace battues::bench {

struct AnalysisOptions {
    int rate = 48000;
    int frames_per_read = MonitorCapture::default_frames_per_read;
    std::string templates;   // the click templates' file
    std::string clicks_out;  // where every sound found is appended, or empty
    bool verbose = false;    // every click's error, not only their summary
    std::optional<TempoRange> tempo;  // the exercise's range; none: each metre's own tempos
    // The clicks against their grid counted in the recording's samples, the sink's own clock,
    // for notes placed on it (a browser's audio context); the press to the first click stays
    // on the steady clock. Otherwise the grid is on the steady clock, as the desktop programs
    // place their notes.
    bool grid_in_samples = false;
};

// Prints the analysis of `record`; throws when the templates cannot be read.
void analysePresses(const PressRecord& record, const AnalysisOptions& options);

}  // namespace battues::bench

#pragma once
// The press benchmark's analysis: for every question, the delay from the press to the first
// click and every click's error against the schedule of the metre and playing unit that fit
// its clicks; for a paused playback, each click against the grid the clicks before the pause set.

#include <string>

#include "bench/press_record.h"

namespace battues::bench {

struct AnalysisOptions {
    int rate = 48000;
    int frames_per_read = MonitorCapture::default_frames_per_read;
    std::string templates;   // the click templates' file
    std::string clicks_out;  // where every sound found is appended, or empty
    bool verbose = false;    // every click's error, not only their summary
};

// Prints the analysis of `record`; throws when the templates cannot be read.
void analysePresses(const PressRecord& record, const AnalysisOptions& options);

}  // namespace battues::bench

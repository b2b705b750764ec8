#pragma once
// Finds the program's clicks in a recording by matching the click templates, one click after
// the other: once a click is found, its fitted continuation (the template at the fitted gain) is
// taken off the recording, so the next click is matched against its own sound and not against
// the tails of the ones before it.

#include <cstddef>
#include <vector>

#include "bench/click_templates.h"

namespace battues::bench {

struct DetectedClick {
    double onset = 0;   // in samples of the recording, to a fraction of a sample
    int note = 0;       // the template that matched best
    double gain = 0;    // of the template, as fitted
    double match = 0;   // normalised correlation of the attack with the template, 1 = identical
};

// A match at least this close is one of the templated clicks; below it the sound is another one
// (a signal's note, or what is left of a click whose take differed from the template).
inline constexpr double click_match = 0.97;

// Every sound that starts in [from, to) of `recording` (same rate as the templates); those
// matching below click_match are reported but not taken off the recording.
std::vector<DetectedClick> detectClicks(const std::vector<float>& recording, std::size_t from,
                                        std::size_t to, const TemplateSet& templates);

}  // namespace battues::bench

#include "bench/template_detector.h"

#include <algorithm>
#include <cmath>

namespace battues::bench {

namespace {
// A sample of the residual above this (-34 dBFS; clicks peak near -4 dBFS) starts a search.
constexpr float trigger_level = 0.02f;
// The onset lies before the trigger (the attack's first samples are small): how far back to look.
constexpr double search_back_s = 0.004;
constexpr double search_ahead_s = 0.0005;
// What of the template is matched: its attack, long enough to tell 84, 72 and 60 apart.
constexpr double match_length_s = 0.020;
// A metre's clicks never start closer than this (the shortest playing unit is 150 ms); the
// signals' 50 ms notes are not looked for.
constexpr double min_spacing_s = 0.100;
// How far past a sound that is not a click the search goes on.
constexpr std::size_t other_sound_step = 64;

struct Match {
    double score = -2;  // normalised correlation
    double gain = 0;
    std::ptrdiff_t lag = 0;
};

// Normalised correlation and least-squares gain of `pattern` placed at `lag` in `signal`.
Match matchAt(const std::vector<double>& signal, const std::vector<float>& pattern, std::ptrdiff_t lag,
              std::size_t length) {
    double cross = 0, pattern_energy = 0, signal_energy = 0;
    for (std::size_t i = 0; i < length && i < pattern.size(); ++i) {
        const auto at = lag + static_cast<std::ptrdiff_t>(i);
        const double s = at >= 0 && static_cast<std::size_t>(at) < signal.size() ? signal[static_cast<std::size_t>(at)] : 0.0;
        cross += s * pattern[i];
        pattern_energy += static_cast<double>(pattern[i]) * pattern[i];
        signal_energy += s * s;
    }
    Match match;
    match.lag = lag;
    if (pattern_energy <= 0 || signal_energy <= 0) return match;
    match.score = cross / std::sqrt(pattern_energy * signal_energy);
    match.gain = cross / pattern_energy;
    return match;
}

// The vertex of the parabola through three equally spaced scores, as an offset from the middle.
double parabolicPeak(double before, double at, double after) {
    const double curvature = before - 2 * at + after;
    if (curvature >= 0) return 0;
    return std::clamp(0.5 * (before - after) / curvature, -0.5, 0.5);
}
}  // namespace

std::vector<DetectedClick> detectClicks(const std::vector<float>& recording, std::size_t from,
                                        std::size_t to, const TemplateSet& templates) {
    std::vector<DetectedClick> found;
    if (templates.clicks.empty() || templates.rate <= 0) return found;
    to = std::min(to, recording.size());
    const double rate = templates.rate;
    const auto back = static_cast<std::ptrdiff_t>(search_back_s * rate);
    const auto ahead = static_cast<std::ptrdiff_t>(search_ahead_s * rate);
    const auto length = static_cast<std::size_t>(match_length_s * rate);
    const auto spacing = static_cast<std::size_t>(min_spacing_s * rate);
    std::size_t longest = 0;
    for (const auto& click : templates.clicks) longest = std::max(longest, click.samples.size());

    // The residual covers the range plus the tails of the last clicks.
    const std::size_t begin = from > static_cast<std::size_t>(back) ? from - back : 0;
    const std::size_t end = std::min(recording.size(), to + longest);
    std::vector<double> residual(recording.begin() + static_cast<std::ptrdiff_t>(begin),
                                 recording.begin() + static_cast<std::ptrdiff_t>(end));
    const std::size_t last = to - begin;

    std::size_t position = from - begin;
    while (position < last) {
        std::size_t trigger = position;
        while (trigger < last && std::fabs(residual[trigger]) <= trigger_level) ++trigger;
        if (trigger >= last) break;
        Match best;
        const ClickTemplate* best_click = nullptr;
        for (const auto& click : templates.clicks) {
            // A template that starts at its note on, before its first sample above silence, is
            // looked for that much further back.
            const auto lead = static_cast<std::ptrdiff_t>(
                firstAboveSilence(click.samples, 0, click.samples.size()).value_or(0));
            const auto lowest = std::max<std::ptrdiff_t>(static_cast<std::ptrdiff_t>(position),
                                                         static_cast<std::ptrdiff_t>(trigger) - back - lead);
            for (auto lag = lowest; lag <= static_cast<std::ptrdiff_t>(trigger) + ahead; ++lag) {
                const Match match = matchAt(residual, click.samples, lag, length);
                if (match.score > best.score) best = match, best_click = &click;
            }
        }
        if (!best_click || best.gain <= 0) {
            position = trigger + 1;
            continue;
        }
        if (best.score < click_match) {
            // Not a click: noted once, then looked past, never taken as the start of a spacing.
            found.push_back({static_cast<double>(best.lag + static_cast<std::ptrdiff_t>(begin)), best_click->note,
                             best.gain, best.score});
            position = trigger + other_sound_step;
            continue;
        }
        const double before = matchAt(residual, best_click->samples, best.lag - 1, length).score;
        const double after = matchAt(residual, best_click->samples, best.lag + 1, length).score;
        const double onset = static_cast<double>(best.lag) + parabolicPeak(before, best.score, after);
        found.push_back({onset + static_cast<double>(begin), best_click->note, best.gain, best.score});
        // Taken off at the fractional onset: at the top note's 1 kHz, a whole-sample shift would
        // leave a residual loud enough to pass for a click.
        addShifted(residual, best_click->samples, onset, -best.gain);
        position = static_cast<std::size_t>(std::max<std::ptrdiff_t>(best.lag, 0)) + spacing;
    }
    return found;
}

}  // namespace battues::bench

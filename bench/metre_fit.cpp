/*
 * Finds which metre and playing unit best explain a run of detected clicks, by rebuilding each
 * catalogue metre's note schedule and measuring the clicks against it. The search matches notes
 * first, then times the surviving alignments at each possible unit and ranks those with enough
 * clicks on the grid. The single best fit is the head of that ranking, and the trailing search
 * repeats it on ever shorter tails of the clicks.
 */
#include "bench/metre_fit.h"

#include <algorithm>
#include <cmath>

#include "rhythm/metre_catalogue.h"
#include "rhythm/rhythm_player.h"

namespace battues::bench {

namespace {
constexpr double ms_per_minute = 60000.0;
constexpr double ms_per_10s = 10000.0;

// Works on a copy, so sorting leaves the caller's values in click order. An even count gives the
// mean of the middle two: 1, 3, 5, 9 gives 4.
double median(std::vector<double> values) {
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    const std::size_t middle = values.size() / 2;
    return values.size() % 2 ? values[middle] : 0.5 * (values[middle - 1] + values[middle]);
}
}  // namespace

std::vector<ScheduledNote> playbackSchedule(int metre) {
    const std::string pattern = metreEntry(metre).pattern;
    std::vector<ScheduledNote> notes;
    int units = 0;
    for (int cycle = 0; cycle < rhythm::cycles; ++cycle)
        for (std::size_t group = 0; group + 1 < pattern.size(); group += 2) {
            // Each group is two single digits, a note count and a length in units: "23" puts notes
            // at units 0 and 3 and starts the next group at 6.
            const int count = pattern[group] - '0';
            const int length = pattern[group + 1] - '0';
            for (int k = 0; k < count; ++k) {
                const int note = k > 0 ? rhythm::plain_note
                                 : group == 0 ? rhythm::cycle_accent_note
                                              : rhythm::group_accent_note;
                notes.push_back({units, note});
                units += length;
            }
        }
    notes.push_back({units, rhythm::closing_note});
    return notes;
}

std::vector<int> possibleUnits(int metre, const std::optional<TempoRange>& range) {
    const MetreEntry& entry = metreEntry(metre);
    std::vector<int> positions = range ? markPositionsWithin(*range) : std::vector<int>{};
    if (positions.empty())
        for (int draw = 0; draw < entry.draw_size; ++draw) positions.push_back(draw + entry.first_position);
    std::vector<int> units;
    for (const int position : positions) {
        double unite = ms_per_minute / tempos[static_cast<std::size_t>(position)];
        if (entry.unit == UnitKind::Third) unite *= third_unit_factor;
        units.push_back(playingUnit(unite));
    }
    // Different marks can give the same whole-millisecond unit, and unique drops only neighbouring
    // duplicates, so the sort must come first.
    std::sort(units.begin(), units.end());
    units.erase(std::unique(units.begin(), units.end()), units.end());
    return units;
}

MetreFit fitSchedule(const std::vector<HeardClick>& clicks, int metre, int unit_ms, std::size_t first_slot) {
    const auto schedule = playbackSchedule(metre);
    MetreFit fit;
    fit.metre = metre;
    fit.unit_ms = unit_ms;
    fit.first_slot = first_slot;
    // Keeps the unsigned subtraction below from wrapping; the fit goes back with zero clicks.
    if (first_slot >= schedule.size()) return fit;
    fit.clicks = std::min(clicks.size(), schedule.size() - first_slot);
    fit.complete = first_slot == 0 && clicks.size() >= schedule.size();
    if (fit.clicks == 0) return fit;
    std::vector<double> raw, times;
    const int first_units = schedule[first_slot].units;
    for (std::size_t k = 0; k < fit.clicks; ++k) {
        const double since_first = (schedule[first_slot + k].units - first_units) * static_cast<double>(unit_ms);
        raw.push_back(clicks[k].onset_ms - (clicks.front().onset_ms + since_first));
        times.push_back(since_first);
    }
    // The first click is only a provisional origin, so its own error shifts all the others until
    // the median is taken off. With a first click 5 ms late and three on time, raw is 0, -5, -5,
    // -5, the median -5 and the errors 5, 0, 0, 0.
    const double offset = median(raw);
    double mean_t = 0, mean_e = 0;
    for (std::size_t k = 0; k < raw.size(); ++k) {
        fit.errors_ms.push_back(raw[k] - offset);
        fit.max_abs_ms = std::max(fit.max_abs_ms, std::fabs(raw[k] - offset));
        mean_t += times[k];
        mean_e += raw[k];
    }
    std::vector<double> magnitudes;
    for (double error : fit.errors_ms) magnitudes.push_back(std::fabs(error));
    fit.median_abs_ms = median(magnitudes);
    fit.first_error_ms = fit.errors_ms.empty() ? 0 : fit.errors_ms.front();
    if (raw.size() >= 2) {
        mean_t /= raw.size();
        mean_e /= raw.size();
        double covariance = 0, variance = 0;
        for (std::size_t k = 0; k < raw.size(); ++k) {
            covariance += (times[k] - mean_t) * (raw[k] - mean_e);
            variance += (times[k] - mean_t) * (times[k] - mean_t);
        }
        // The slope is in ms per ms, so 0.0003 becomes 3 ms per 10 s. Using raw instead of the
        // errors changes nothing, as a constant offset does not alter a slope.
        if (variance > 0) fit.drift_ms_per_10s = covariance / variance * ms_per_10s;
    }
    return fit;
}

std::vector<MetreFit> fitMetres(const std::vector<HeardClick>& clicks, const std::optional<TempoRange>& range) {
    struct Candidate {
        MetreFit fit;
        std::size_t on_grid;
    };
    std::vector<Candidate> candidates;
    for (int metre = 1; metre <= metre_count; ++metre) {
        const auto schedule = playbackSchedule(metre);
        const std::size_t per_cycle = (schedule.size() - 1) / rhythm::cycles;
        for (std::size_t phase = 0; phase < per_cycle; ++phase) {
            const std::size_t compared = std::min(clicks.size(), schedule.size() - phase);
            // One click alone has no interval to test a unit against.
            bool same_notes = compared >= 2;
            for (std::size_t k = 0; k < compared && same_notes; ++k) same_notes = clicks[k].note == schedule[k + phase].note;
            if (!same_notes) continue;
            for (int unit : possibleUnits(metre, range)) {
                MetreFit fit = fitSchedule(clicks, metre, unit, phase);
                const auto on_grid = static_cast<std::size_t>(std::count_if(
                    fit.errors_ms.begin(), fit.errors_ms.end(), [](double e) { return std::fabs(e) <= on_grid_ms; }));
                // Of four clicks three must be on the grid. Of two, both must, and since the
                // median halves their deviation, the interval may be off by up to 4 ms.
                if (on_grid < on_grid_share * fit.errors_ms.size()) continue;
                candidates.push_back({std::move(fit), on_grid});
            }
        }
    }
    // The longer schedule explains more clicks; among equals, the tighter fit wins.
    std::stable_sort(candidates.begin(), candidates.end(), [](const Candidate& a, const Candidate& b) {
        if (a.fit.clicks != b.fit.clicks) return a.fit.clicks > b.fit.clicks;
        if (a.on_grid != b.on_grid) return a.on_grid > b.on_grid;
        // An earlier starting slot outranks a smaller median error; full ties keep the search
        // order, lower metre first, then shorter unit.
        if (a.fit.first_slot != b.fit.first_slot) return a.fit.first_slot < b.fit.first_slot;
        return a.fit.median_abs_ms < b.fit.median_abs_ms;
    });
    std::vector<MetreFit> fits;
    for (auto& candidate : candidates) fits.push_back(std::move(candidate.fit));
    return fits;
}

std::optional<MetreFit> fitMetre(const std::vector<HeardClick>& clicks, const std::optional<TempoRange>& range) {
    auto fits = fitMetres(clicks, range);
    if (fits.empty()) return std::nullopt;
    return fits.front();
}

std::optional<TrailingFit> fitTrailingMetre(const std::vector<HeardClick>& clicks,
                                            const std::optional<TempoRange>& range) {
    // Dropping clicks from the front one at a time makes the first success the longest tail, never
    // shorter than two clicks.
    for (std::size_t first = 0; first + 1 < clicks.size(); ++first) {
        const std::vector<HeardClick> rest(clicks.begin() + static_cast<std::ptrdiff_t>(first), clicks.end());
        const auto fit = fitMetre(rest, range);
        // Clicks running past the closing note leave the fit short of the tail. The ranking puts
        // clicks covered first, so when the best fit falls short, every other does too.
        if (fit && fit->clicks == rest.size()) return TrailingFit{first, *fit};
    }
    return std::nullopt;
}

}  // namespace battues::bench

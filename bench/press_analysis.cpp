/*
 * Measures, from a recording and the presses made during it, how long each press took to be heard
 * and how evenly the clicks that followed kept time. Frames and steady-clock stamps are tied
 * together by one sample clock, built from the recorder's reads before anything else is computed.
 * Each question then gives a stretch of samples, in which sounds are detected, sorted into clicks
 * and other sounds, and fitted to a metre. That fit is traced back to where the playback must have
 * begun, which gives the delay from the press. A question that spans a server pause takes a
 * further path, where competing readings of the clicks after the pause are compared. Results go to
 * standard output, with an optional file of the sounds found.
 */
#include "bench/press_analysis.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <iomanip>
#include <memory>
#include <optional>
#include <stdexcept>
#include <vector>

#include "bench/click_templates.h"
#include "bench/metre_fit.h"
#include "bench/template_detector.h"
#include "rhythm/rhythm_player.h"

namespace battues::bench {

namespace {

constexpr double ns_per_ms = 1e6;
constexpr double ms_per_s = 1000.0;
constexpr double other_sound_gap_ms = 30;

// A note still sounds this long after a sample louder than loud_level; digital silence of at
// least dropout_min_ms in that time is a hole in the output (an underrun), not the note's end.
constexpr float loud_level = 0.05f;
constexpr double note_sounding_ms = 300;
constexpr double dropout_min_ms = 2;

// Counts the holes in [from, to), with `to` cut to the recording's length. At 48000 Hz the limits
// are 96 samples of silence and 14400 since the last loud one. With a loud sample at 1000, zeros
// from 1200 to 1319 and 0.01 at 1320, the run is 120 long and starts 200 after the loud sample, so
// it counts.
std::size_t countDropouts(const std::vector<float>& samples, std::size_t from, std::size_t to, int rate) {
    const auto sounding = static_cast<std::size_t>(note_sounding_ms * rate / ms_per_s);
    const auto shortest = static_cast<std::size_t>(dropout_min_ms * rate / ms_per_s);
    std::size_t count = 0, run = 0;
    // Empty until something loud is heard, so silence before the first note of the range is never
    // a hole.
    std::optional<std::size_t> last_loud;
    for (std::size_t i = from; i < std::min(to, samples.size()); ++i) {
        if (std::fabs(samples[i]) > loud_level) last_loud = i;
        // Only exact zeros count as silence; a decaying tail, however faint, ends the run.
        if (samples[i] == 0.0f) {
            ++run;
            continue;
        }
        // `run` counts the zeros just before sample i, so the silence began that many samples
        // back.
        const std::size_t run_start = i - run;
        if (run >= shortest && last_loud && *last_loud < run_start && run_start - *last_loud < sounding) ++count;
        run = 0;
    }
    // A run still open at the end of the range is left out: nothing sounds after it to show that
    // it was a hole and not the end.
    return count;
}

// Keeps references to the record and the options and copies neither, so both must outlive it. The
// helpers that convert between frames and time need the sample clock, which analyse() creates.
class PressAnalysis {
public:
    PressAnalysis(const PressRecord& record, const AnalysisOptions& options) : record_(record), options_(options) {}

    double msOfFrame(double frame) const { return sample_clock_->steadyNsOf(frame) / ns_per_ms; }
    double frameOf(std::int64_t steady_ns) const { return sample_clock_->frameAt(static_cast<double>(steady_ns)); }

    void analyse() {
        const auto templates = loadTemplates(options_.templates);
        // Templates are compared with the recording sample by sample, so ones made at another rate
        // would not line up with it; this stops the run before any figure is printed.
        if (!templates || templates->rate != options_.rate)
            throw std::runtime_error("no templates at this rate in " + options_.templates);
        // Must come before the first use of msOfFrame or frameOf, which dereference this pointer.
        sample_clock_ = std::make_unique<SampleClock>(reads_, options_.rate);
        std::printf("recording: %zu reads of %d frames; a read's instant within +-%.2f ms of its window's; "
                    "%zu steps (samples lost)\n",
                    reads_.size(), options_.frames_per_read, sample_clock_->spreadNs() / ns_per_ms,
                    sample_clock_->steps());
        std::printf("window shown %.0f ms after start\n", (window_ns_ - started_ns_) / ns_per_ms);
        std::ofstream clicks_out;
        // Opened for appending, so lines from earlier runs stay. With no path given the stream is
        // never opened and nothing is written.
        if (!options_.clicks_out.empty()) clicks_out.open(options_.clicks_out, std::ios::app);
        // Each sound found: the question, its onset (steady clock, ms), its note, its match.
        clicks_out << std::fixed << std::setprecision(3);
        for (const auto& question : questions_) {
            // A press stamped before the first frame gives a negative position, which is undefined
            // when converted to an unsigned type, hence the clamp to 0.
            const auto from = static_cast<std::size_t>(std::max(0.0, frameOf(question.asked.press_ns)));
            const auto to = static_cast<std::size_t>(std::max(0.0, frameOf(question.ended_ns)));
            const auto found = detectClicks(samples_, from, to, *templates);
            std::vector<HeardClick> heard, heard_in_samples;
            std::size_t other_sounds = 0;
            // Far enough in the past that the first unmatched sound is always counted.
            double last_other = -1e300;
            for (const auto& click : found) {
                if (clicks_out)
                    clicks_out << question.kind << '\t' << msOfFrame(click.onset) << '\t' << click.note << '\t'
                               << click.match << '\n';
                // The threshold parts clicks from everything else; only those that reach it take
                // part in the metre fit and the delays.
                if (click.match >= click_match) {
                    heard.push_back({msOfFrame(click.onset), click.note});
                    // The same click in milliseconds of recorded samples: frame 24000 at 48000 Hz
                    // is 500 ms. Pushed together with `heard`, so one index means the same click
                    // in both lists.
                    heard_in_samples.push_back({click.onset * ms_per_s / options_.rate, click.note});
                } else {
                    // Triggers on one sound follow each other closely: counted once.
                    if (msOfFrame(click.onset) - last_other > other_sound_gap_ms) ++other_sounds;
                    // Moved on even when the trigger was not counted, so a chain stays one sound
                    // however long it lasts. Triggers at 100, 120 and 145 ms count once; the next
                    // at 176 ms is 31 ms later and counts as a second.
                    last_other = msOfFrame(click.onset);
                }
            }
            // A start of 0 means the record has no pause. The pause belongs to the first question
            // alone, recognised by its address, so the loop has to go by reference.
            const bool paused = pause_.from_ns != 0 && &question == &questions_.front();
            std::vector<HeardClick> metre_clicks = heard;
            if (paused) {
                // Clicks after the pause may be late or have notes missing before them, which
                // would spoil the fit, so only those before it set the metre.
                metre_clicks.clear();
                for (const auto& click : heard)
                    if (click.onset_ms < pause_.from_ns / ns_per_ms) metre_clicks.push_back(click);
            }
            const auto fit = fitTrailingMetre(metre_clicks, options_.tempo);
            if (!fit) {
                std::printf("%-30s %zu clicks, no metre fits them:", question.kind.c_str(), heard.size());
                for (const auto& click : heard) std::printf(" %.1f/%d", click.onset_ms - heard.front().onset_ms, click.note);
                std::printf("\n");
                continue;
            }
            // The index was found in `metre_clicks` but is used in `heard`. This holds because
            // clicks come in time order, so those before the pause are the beginning of `heard`.
            auto first = heard.begin() + static_cast<std::ptrdiff_t>(fit->first);
            // Cycles repeat, so the fit may have begun a cycle late: earlier clicks on the same grid
            // belong to this playback too, even when one of them (its first note) went unheard.
            const std::size_t cycles_back = cyclesBefore(heard, fit->fit, first->onset_ms);
            const double cycle_ms = cycleUnits(fit->fit.metre) * static_cast<double>(fit->fit.unit_ms);
            // Works back from the fitted click to the time the playback's first note was due: take
            // off the click's own error, its place in the schedule, then the whole cycles before
            // it. With an onset at 5000 ms, error +2, slot 0, a 1200 ms cycle and one cycle back,
            // that is 5000 - 2 - 0 - 1200 = 3798 ms.
            const double first_due_ms =
                first->onset_ms - fit->fit.errors_ms.front() -
                playbackSchedule(fit->fit.metre)[fit->fit.first_slot].units * static_cast<double>(fit->fit.unit_ms) -
                cycles_back * cycle_ms;
            bool first_heard = fit->fit.first_slot == 0;
            if (cycles_back > 0) {
                // The fitted click is now known to be a later one, so the first note counts as
                // heard only if an earlier click lies within on_grid_ms of its due time.
                first_heard = false;
                const auto fitted_first = first;
                for (auto click = heard.begin(); click != fitted_first && !first_heard; ++click)
                    if (std::fabs(click->onset_ms - first_due_ms) <= on_grid_ms) first = click, first_heard = true;
                // The playback's clicks then begin at the first one not earlier than the due time,
                // less the tolerance. The fitted click itself meets this, so the search cannot run
                // off the end.
                if (!first_heard)
                    first = std::find_if(heard.begin(), heard.end(),
                                         [&](const HeardClick& c) { return c.onset_ms > first_due_ms - on_grid_ms; });
            }
            const double press_ms = question.asked.press_ns / ns_per_ms;
            const double release_ms = question.asked.release_ns / ns_per_ms;
            if (first_heard)
                std::printf("%-30s press->first click %7.1f ms (release->first %7.1f ms)\n", question.kind.c_str(),
                            first->onset_ms - press_ms, first->onset_ms - release_ms);
            else
                std::printf("%-30s press->first click's due place on the grid %7.1f ms (release-> %7.1f ms); "
                            "the first click itself not heard apart from other sounds\n",
                            question.kind.c_str(), first_due_ms - press_ms, first_due_ms - release_ms);
            // Whatever precedes the first click of this playback is taken as left over from the
            // one before, and is reported apart from the fit.
            const std::size_t stale = static_cast<std::size_t>(first - heard.begin());
            if (options_.verbose) {
                std::printf("    clicks (ms after the press/note/match):");
                for (const auto& click : found)
                    std::printf(" %.1f/%d/%.3f", msOfFrame(click.onset) - press_ms, click.note, click.match);
                std::printf("\n");
            }
            if (cycles_back > 0 || fit->fit.first_slot > 0)
                std::printf("    the fit below starts %zu cycles and %zu notes in (the notes before it unheard or off "
                            "its grid)\n",
                            cycles_back, fit->fit.first_slot);
            if (stale > 0)
                std::printf("    heard after the press before it: %zu clicks of the earlier playback, the last %.0f ms "
                            "after the press\n",
                            stale, (first - 1)->onset_ms - press_ms);
            if (other_sounds > 0)
                std::printf("    %zu other sounds between the press and STOP (the give-up signal's notes, or "
                            "clicks broken up)\n",
                            other_sounds);
            const std::size_t dropouts = countDropouts(samples_, from, to, options_.rate);
            if (dropouts > 0)
                std::printf("    %zu dropouts: stretches of digital silence of %.0f ms or more inside a sounding note\n",
                            dropouts, dropout_min_ms);
            // Starts at `first`, which may lie cycles before the fitted click, so the pause is
            // judged on the whole playback and not only on its fitted part.
            const std::vector<HeardClick> own(first, heard.end());
            if (paused) {
                // The clicks before the pause may not tell metres apart that begin alike: the
                // one that also explains the clicks after it is taken.
                std::vector<HeardClick> before;
                for (const auto& click : own)
                    if (click.onset_ms < pause_.from_ns / ns_per_ms) before.push_back(click);
                std::optional<MetreFit> chosen;
                std::optional<Spread> chosen_spread;
                // Candidates are tried without printing, and the first that explains the clicks at
                // all is the one to beat. If none does, the trailing fit is reported instead.
                for (const auto& candidate : fitMetres(before, options_.tempo)) {
                    const auto spread = reportPause(own, candidate, false);
                    if (spread && better(*spread, chosen_spread)) chosen = candidate, chosen_spread = spread;
                }
                reportPause(own, chosen.value_or(fit->fit), true);
            }
            else if (options_.grid_in_samples) {
                // The clicks of the fit above, with its metre, unit and first note, counted in samples.
                const auto offset = static_cast<std::ptrdiff_t>(fit->first);
                const std::vector<HeardClick> counted(heard_in_samples.begin() + offset, heard_in_samples.end());
                // Metre, unit and first note are held fixed, so this line and the steady-clock
                // line below it differ only in how time is counted.
                reportFit(fitSchedule(counted, fit->fit.metre, fit->fit.unit_ms, fit->fit.first_slot),
                          "in the recording's samples");
                std::printf("      on the steady clock: |error| median %.3f max %.3f ms  drift %+.3f ms/10 s\n",
                            fit->fit.median_abs_ms, fit->fit.max_abs_ms, fit->fit.drift_ms_per_10s);
            } else reportFit(fit->fit);
        }
    }

    static std::size_t cycleUnits(int metre) {
        const auto schedule = playbackSchedule(metre);
        // The schedule holds all cycles and one closing note, so dividing its size less one by the
        // number of cycles gives the notes per cycle. The entry at that index opens the second
        // cycle, and its units are the length of the first.
        return static_cast<std::size_t>(schedule[(schedule.size() - 1) / rhythm::cycles].units);
    }

    // How many whole cycles before `from_ms` hold at least one click on the fit's grid.
    static std::size_t cyclesBefore(const std::vector<HeardClick>& heard, const MetreFit& fit,
                                    double from_ms) {
        const auto schedule = playbackSchedule(fit.metre);
        const std::size_t per_cycle = (schedule.size() - 1) / rhythm::cycles;
        const double cycle_ms = cycleUnits(fit.metre) * static_cast<double>(fit.unit_ms);
        // Where the fit places the playback's first note, with the first fitted click's own error
        // removed. The fit must hold at least one error.
        const double grid =
            from_ms - fit.errors_ms.front() - schedule[fit.first_slot].units * static_cast<double>(fit.unit_ms);
        std::size_t back = 0;
        // A playback has a fixed number of cycles and the fit uses at least one, so the search
        // goes back at most one less than that.
        while (back + 1 < static_cast<std::size_t>(rhythm::cycles)) {
            const double start = grid - (back + 1) * cycle_ms;
            bool any = false;
            // One click of the right pitch, within on_grid_ms of its place, is enough to accept
            // the cycle; the rest may have gone unheard.
            for (std::size_t k = 0; k < per_cycle && !any; ++k)
                for (const auto& click : heard)
                    if (click.note == schedule[k].note &&
                        std::fabs(click.onset_ms - start - schedule[k].units * fit.unit_ms) <= on_grid_ms)
                        any = true;
            // Stops at the first empty cycle, so a chance match further back, beyond a gap, is not
            // joined to this playback.
            if (!any) break;
            ++back;
        }
        return back;
    }

    void reportFit(const MetreFit& fit, const char* counted = nullptr) const {
        std::printf("    metre %2d u=%4d ms  clicks %3zu%s  |error| median %.3f max %.3f ms  first %+.3f ms  "
                    "drift %+.3f ms/10 s%s%s\n",
                    fit.metre, fit.unit_ms, fit.clicks, fit.complete ? " (whole)" : "", fit.median_abs_ms,
                    fit.max_abs_ms, fit.first_error_ms, fit.drift_ms_per_10s, counted ? ", " : "",
                    counted ? counted : "");
        if (!options_.verbose) return;
        std::printf("    errors, ms:");
        for (double error : fit.errors_ms) std::printf(" %+.3f", error);
        std::printf("\n");
    }

    // Each click of the paused playback against the grid the clicks before the pause set. A
    // click after the pause is either the next note in order (nothing dropped, maybe late) or the
    // note of its pitch due nearest to it (notes due in the pause dropped): whichever leaves the
    // clicks after the pause the more evenly placed is reported.
    // Returns how evenly the clicks after the pause lie on the reading taken (the smaller, the
    // better this metre explains them); prints the clicks when `print`.
    struct Spread {
        double width = 0;     // of the errors of the clicks after the pause
        double mean_abs = 0;  // of the same errors
    };

    // Prefers the evener reading; of readings as even (a metre of equal notes reads alike at any
    // shift), the one that puts the clicks nearest their notes.
    static bool better(const Spread& candidate, const std::optional<Spread>& best) {
        // Widths within this of each other count as equal. Against a best of width 5.0 and mean
        // 40, a candidate of 5.6 and 3 wins on its mean, while one of 3.9 wins on width whatever
        // its mean.
        constexpr double as_even_ms = 1.0;
        if (!best) return true;
        if (candidate.width < best->width - as_even_ms) return true;
        return candidate.width <= best->width + as_even_ms && candidate.mean_abs < best->mean_abs;
    }

    // `heard` must not be empty, and its first click must be the note that fit.first_slot names,
    // since the grid hangs from it. Returns nothing when no reading matches the clicks' pitches.
    std::optional<Spread> reportPause(const std::vector<HeardClick>& heard, const MetreFit& fit,
                                      bool print) const {
        const double pause_from = pause_.from_ns / ns_per_ms, pause_to = pause_.to_ns / ns_per_ms;
        const auto schedule = playbackSchedule(fit.metre);
        // heard.front() is note first_slot of the playback.
        const double grid = heard.front().onset_ms - schedule[fit.first_slot].units * static_cast<double>(fit.unit_ms);
        auto dueOf = [&](std::size_t slot) { return grid + schedule[slot].units * static_cast<double>(fit.unit_ms); };
        std::vector<double> raw_before;
        for (std::size_t k = 0; k < heard.size() && heard[k].onset_ms < pause_from; ++k)
            raw_before.push_back(heard[k].onset_ms - dueOf(k + fit.first_slot));
        std::sort(raw_before.begin(), raw_before.end());
        // The grid hangs from a single click and carries that click's error. The median error
        // before the pause corrects this, and one stray click hardly moves it. With an even count
        // the upper of the two middle values is taken.
        const double offset = raw_before.empty() ? 0 : raw_before[raw_before.size() / 2];

        // Candidate readings of the clicks after the pause: the notes in order, `shift` slots on
        // (shift > 0: that many notes were not heard), or each the nearest note of its pitch.
        constexpr int nearest_reading = 1000;
        constexpr int widest_shift = 4;
        auto slotOf = [&](std::size_t k, int reading) -> std::optional<std::size_t> {
            if (reading == nearest_reading) {
                std::optional<std::size_t> best;
                // A tie keeps the earlier note, as only a strictly smaller distance replaces the
                // best.
                for (std::size_t j = 0; j < schedule.size(); ++j)
                    if (schedule[j].note == heard[k].note &&
                        (!best || std::fabs(heard[k].onset_ms - offset - dueOf(j)) <
                                      std::fabs(heard[k].onset_ms - offset - dueOf(*best))))
                        best = j;
                return best;
            }
            // Clicks before the pause are never shifted. With first_slot 0 and a reading of 2,
            // click 10 heard after the pause is taken as note 12, so two notes went unheard.
            const auto slot = static_cast<std::ptrdiff_t>(k + fit.first_slot) + (heard[k].onset_ms < pause_from ? 0 : reading);
            // A shift that leaves the schedule or meets another pitch gives no slot, and
            // spreadAfter then rejects the whole reading.
            if (slot < 0 || static_cast<std::size_t>(slot) >= schedule.size() ||
                schedule[static_cast<std::size_t>(slot)].note != heard[k].note)
                return std::nullopt;
            return static_cast<std::size_t>(slot);
        };
        // Spread of the errors of the clicks heard a second or more after the pause.
        // A reading must keep the clicks in the order of their notes.
        auto spreadAfter = [&](int reading) -> std::optional<Spread> {
            double low = 1e300, high = -1e300, sum_abs = 0;
            std::size_t count = 0;
            std::optional<std::size_t> previous;
            for (std::size_t k = 0; k < heard.size(); ++k) {
                const auto slot = slotOf(k, reading);
                // The comparison is strict, so two clicks cannot claim the same note either.
                if (!slot || (previous && *slot <= *previous)) return std::nullopt;
                previous = slot;
                // The second after the pause is left out of the spread while the output recovers,
                // but its clicks have already been checked for pitch and order.
                if (heard[k].onset_ms < pause_to + ms_per_s) continue;
                const double error = heard[k].onset_ms - offset - dueOf(*slot);
                low = std::min(low, error), high = std::max(high, error);
                sum_abs += std::fabs(error);
                ++count;
            }
            return Spread{high - low, count ? sum_abs / count : 0.0};
        };
        int reading = nearest_reading;
        auto best = spreadAfter(nearest_reading);
        // Smaller shifts are tried first and equal readings do not replace the best, so the
        // reading that assumes the fewest lost notes is kept.
        for (int shift : {0, 1, -1, 2, -2, 3, -3, widest_shift, -widest_shift}) {
            const auto spread = spreadAfter(shift);
            if (spread && better(*spread, best)) best = spread, reading = shift;
        }
        if (!print) return best;
        if (!best) {
            std::printf("    metre %2d u=%4d ms; no reading of the clicks after the pause matches their pitches\n",
                        fit.metre, fit.unit_ms);
            return best;
        }
        std::printf("    metre %2d u=%4d ms; the server stopped for %.0f ms, %.0f ms after the first click; "
                    "clicks after it read as ",
                    fit.metre, fit.unit_ms, pause_to - pause_from, pause_from - heard.front().onset_ms);
        if (reading == nearest_reading) std::printf("the nearest notes of their pitch\n");
        else std::printf("the notes in order, %d on (%d not heard)\n", reading, reading);
        std::printf("    click due at (ms from the pause's start) -> error ms, note\n");
        double worst_after = 0;
        std::size_t after_count = 0, slots_heard = 0, last_slot = 0;
        for (std::size_t k = 0; k < heard.size(); ++k) {
            // The chosen reading gave a slot to every click, or it would have been rejected, so
            // the fallback to 0 is not reached.
            const std::size_t slot = slotOf(k, reading).value_or(0);
            const double due = dueOf(slot) + offset;
            const double error = heard[k].onset_ms - due;
            // Goes by when the note was due, not when it was heard: a note due in the pause and
            // heard late is left out of the worst error.
            if (due > pause_to) {
                worst_after = std::max(worst_after, std::fabs(error));
                ++after_count;
            }
            ++slots_heard;
            last_slot = slot;
            // Prints from one second before the pause to three seconds after it, by due time.
            if (due >= pause_from - ms_per_s && due <= pause_to + 3 * ms_per_s)
                std::printf("      %+8.1f -> %+8.3f  %d%s\n", due - pause_from, error, heard[k].note,
                            due >= pause_from && due <= pause_to ? "  (due during the pause)" : "");
        }
        std::printf("    clicks due after the pause: %zu, worst |error| %.3f ms; notes missing up to the last "
                    "heard: %zu\n",
                    after_count, worst_after, last_slot + 1 - std::min(last_slot + 1, slots_heard));
        return best;
    }


    const PressRecord& record_;
    const AnalysisOptions& options_;
    // Short names for parts of the record. Members are initialised in the order they are declared,
    // so these must stay below `record_`.
    const std::int64_t& started_ns_ = record_.started_ns;
    const std::int64_t& window_ns_ = record_.window_ns;
    const std::vector<Question>& questions_ = record_.questions;
    const Pause& pause_ = record_.pause;
    const std::vector<CaptureRead>& reads_ = record_.reads;
    const std::vector<float>& samples_ = record_.samples;
    std::unique_ptr<SampleClock> sample_clock_;
};

}  // namespace

// Throws when no templates at the recording's rate can be loaded; a question whose clicks fit no
// metre is only reported, and the next one is taken.
void analysePresses(const PressRecord& record, const AnalysisOptions& options) {
    PressAnalysis(record, options).analyse();
}

}  // namespace battues::bench

#pragma once
// Smooths an audio output's reports of what it plays. A server's reports wander around the
// truth (PipeWire's by several ms from one report to the next), while what is heard moves with
// the clock, or at a slightly different rate when the sound card's clock runs its own way.
// The filter takes the median of the latest readings' offsets (tick heard minus the clock),
// which removes the wander, and fits a line through those medians over the last few seconds,
// whose slope tells the rate of a card's clock of its own.

#include <array>
#include <cstddef>
#include <optional>

#include "common/clock.h"

namespace battues {

class HeardFilter {
public:
    // Forgets every reading: the next ones come from an output started afresh, or one that
    // jumped (a stall).
    void reset();
    // The output said tick `heard` (fractional ms) was being heard at `now`.
    void add(TimelinePoint now, double heard);
    // How far a reading of `heard` at `now` stands from the latest one, against the clock: a
    // step of what is heard (the output stood still, or skipped). 0 before any reading.
    double stepFrom(TimelinePoint now, double heard) const;
    // After such a step the line starts afresh: the readings before it tell nothing of the
    // rate after it. The median takes the readings after it in as they come, and the medians
    // that still hold readings from before it are kept out of the new line.
    void breakLine();
    // The tick heard at `now`, from the latest readings; empty before any.
    std::optional<double> heardAt(TimelinePoint now) const;
    // Ticks heard per ms of the clock, once the line spans long enough; 1 when it is that
    // close to 1 that it makes less than a ms in a few seconds.
    std::optional<double> rate() const;
    // How many readings the median rests on (at most `window`).
    std::size_t readings() const { return count_; }
    // Half the spread of the readings in the median around the straight line from the oldest
    // to the newest (so that a card's own rate does not count): how far one report may be off
    // the truth, as this output's reports wander. 0 with fewer than two readings.
    double wander() const;

    // Readings in the median: at the watcher's 10 ms, the last 150 ms.
    static constexpr std::size_t window = 15;
    // The line tells a rate once its medians span this long.
    static constexpr double line_span_ms = 1000;
    static constexpr std::size_t line_points = 30;
    // Each reading's weight in the line shrinks by this at every new one: the line follows the
    // last few seconds (a server's own smoothing of its clock bends it slowly).
    static constexpr double forgetting = 0.998;
    static constexpr double unit_rate_within = 0.0003;

private:
    double median() const;

    std::array<double, window> offsets_{};
    std::size_t next_ = 0;
    std::size_t count_ = 0;
    // Least squares of the medians' offsets against time (ms since the line's first point).
    double origin_ms_ = 0;
    std::size_t points_ = 0;
    double weight_ = 0, sum_t_ = 0, sum_o_ = 0, sum_tt_ = 0, sum_to_ = 0, last_t_ = 0;
    std::size_t held_out_ = 0;  // medians still to keep out of the line after a break
    void clearLine();
    bool lineReady() const { return points_ >= line_points && last_t_ >= line_span_ms; }
    double slope() const;
};

}  // namespace battues

#pragma once
// The web tests' timeline instants written in milliseconds from the timeline's zero.

#include <chrono>

#include "common/clock.h"

namespace battues::web {

inline TimelinePoint at(double ms) {
    return TimelinePoint{} + std::chrono::duration_cast<TimelinePoint::duration>(
                                 std::chrono::duration<double, std::milli>(ms));
}

inline double msOf(TimelinePoint point) {
    return std::chrono::duration<double, std::milli>(point - TimelinePoint{}).count();
}

}  // namespace battues::web

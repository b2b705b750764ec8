#pragma once
// The date and time a results line gives, compared to the second (a line carries no
// milliseconds).

#include <gtest/gtest.h>

#include "common/clock.h"

namespace battues::testing {

inline void expectSameSecond(const LocalDateTime& actual, const LocalDateTime& expected) {
    EXPECT_EQ(actual.year, expected.year);
    EXPECT_EQ(actual.month, expected.month);
    EXPECT_EQ(actual.day, expected.day);
    EXPECT_EQ(actual.hour, expected.hour);
    EXPECT_EQ(actual.minute, expected.minute);
    EXPECT_EQ(actual.second, expected.second);
}

}  // namespace battues::testing

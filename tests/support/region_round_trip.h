#pragma once
// The round trip of the results lines a locale writes through the summary's reading: a school
// term of exercises, and lines alone in their file. Shared by the Linux tests and the Windows
// ones, which write the lines with Windows' own calls.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/locale_format.h"
#include "results/results_line.h"
#include "results/windows1252.h"
#include "summary/results_reader.h"
#include "tests/support/same_second.h"

namespace battues::testing {

inline ResultsLineValues exerciseAt(const LocalDateTime& when, int questions) {
    ResultsLineValues values;
    values.when = when;
    values.totals = {questions, questions / 2, 3, questions - questions / 2, 20.0 * 5 / 8};
    values.averageSeconds = 79.0 / questions;
    return values;
}

// A term of exercises in the order the saves append them: days on either side of the 12th,
// a line at midnight (its date alone), noon and half past midnight, and three lines of an
// evening of January 2027, two-digit year 27, that the summary once misread.
inline std::vector<ResultsLineValues> termExercises() {
    const LocalDateTime days[] = {
        {2026, 9, 3, 8, 15, 2, 0},    {2026, 9, 17, 13, 40, 11, 0}, {2026, 10, 1, 9, 5, 59, 0},
        {2026, 10, 15, 16, 2, 3, 0},  {2026, 11, 5, 10, 0, 0, 0},   {2026, 11, 26, 14, 30, 45, 0},
        {2026, 12, 10, 0, 0, 0, 0},   {2026, 12, 17, 11, 11, 11, 0}, {2027, 1, 2, 21, 28, 7, 0},
        {2027, 1, 2, 21, 28, 12, 0},  {2027, 1, 2, 21, 28, 16, 0},  {2027, 1, 14, 12, 0, 0, 0},
        {2027, 1, 21, 0, 30, 0, 0},
    };
    std::vector<ResultsLineValues> term;
    int questions = 7;
    for (const LocalDateTime& when : days) term.push_back(exerciseAt(when, questions++));
    return term;
}

// The file the exercise leaves: its header and the lines, in Windows-1252 with CR LF.
inline std::string resultsFileBytes(const std::vector<ResultsLineValues>& lines,
                                    const LocaleFormat& locale) {
    std::string bytes = utf8ToWindows1252(results_header_line) + "\r\n";
    for (const ResultsLineValues& values : lines)
        bytes += utf8ToWindows1252(exerciseLine(values, locale)) + "\r\n";
    return bytes;
}

// The term written with `locale` comes back exactly, none of its dates a guess.
inline void expectTermComesBackExactly(const LocaleFormat& locale, DateOrder machine) {
    const std::vector<ResultsLineValues> term = termExercises();
    const summary::FileReading reading =
        summary::readResultsBytes(resultsFileBytes(term, locale), machine);
    EXPECT_EQ(reading.damagedCount, 0)
        << (reading.damaged.empty() ? "" : reading.damaged.front().excerpt);
    EXPECT_EQ(reading.guessedCount(), 0);
    ASSERT_EQ(reading.lines.size(), term.size());
    for (std::size_t i = 0; i < term.size(); ++i) {
        SCOPED_TRACE(exerciseLine(term[i], locale));
        expectSameSecond(reading.lines[i].values.when, term[i].when);
        EXPECT_EQ(reading.lines[i].values.totals.nbquestions, term[i].totals.nbquestions);
    }
}

// A line alone in its file comes back exactly, or as a guess the reading counts, read in the
// order it says it took. Returns whether it was a guess.
inline bool expectLineAloneExactOrGuessed(const ResultsLineValues& values,
                                          const LocaleFormat& locale, DateOrder machine) {
    const std::string line = exerciseLine(values, locale);
    SCOPED_TRACE(line);
    const summary::FileReading reading =
        summary::readResultsBytes(resultsFileBytes({values}, locale), machine);
    EXPECT_EQ(reading.damagedCount, 0);
    if (reading.lines.size() != 1) {
        ADD_FAILURE() << reading.lines.size() << " lines read";
        return false;
    }
    const summary::ReadLine& read = reading.lines.front();
    EXPECT_EQ(reading.guessedCount(), read.orderGuessed ? 1 : 0);
    if (!read.orderGuessed) {
        expectSameSecond(read.values.when, values.when);
        return false;
    }
    EXPECT_EQ(reading.guessed[static_cast<std::size_t>(read.dateOrder)].count, 1);
    expectSameSecond(read.values.when, parseExerciseLine(line, read.dateOrder).values.when);
    return true;
}

}  // namespace battues::testing

#pragma once
// The class page's parts, shared by the files that write them (class_page.cpp puts them
// together). Std only.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "summary/class_results.h"

namespace battues::summary {

// One pupil's records of one exercise, by date: a row of the class table, a line of a chart.
struct PupilExercise {
    std::int32_t pupil = 0;
    std::int32_t exercise = 0;
    std::size_t first = 0;  // [first, last) in ClassPageData::records
    std::size_t last = 0;
};

struct ClassPageData {
    const ClassResults* results = nullptr;
    std::vector<std::int32_t> records;      // by pupil, then exercise, then date
    std::vector<PupilExercise> groups;      // in that order
    std::vector<bool> exerciseUsed;         // by exercise: some record names it
    std::int32_t exercisesUsed = 0;
    bool anyMark = false;
    LocalSeconds firstMarked = 0;           // the marked records' span, when anyMark
    LocalSeconds lastMarked = 0;

    const ExerciseRecord& record(std::size_t at) const {
        return results->records[static_cast<std::size_t>(records[at])];
    }
};

ClassPageData classPageData(const ClassResults& results);

// The class table, its filter by exercise (shown by the script) and its caption.
void appendClassTable(std::string& out, const ClassPageData& data);
// The shared definitions of the charts (axes, point markers), then one figure per pupil with
// marks, each with its text alternative.
void appendMarkCharts(std::string& out, const ClassPageData& data);

// The page's style sheet, screen and A4 print.
std::string_view classPageStyle();
// The page's script (sorting, the filter) and its SHA-256 in base64, for the page's
// Content-Security-Policy.
std::string_view classPageScript();
std::string_view classPageScriptHash();

}  // namespace battues::summary

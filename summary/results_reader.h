#pragma once
// Reads one results file for the summary, whatever it holds, through the results layer: only a
// regular file of a bounded size is read (a FIFO, a device or a huge file gives a message at
// once), lines are split as the save splits them, bytes are Windows-1252 (or UTF-8 when the whole
// line is), each line's date is read in the order the file's evidence gives, and every line that
// is neither the header nor an exercise line is counted and kept for the teacher.

#include <array>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "results/date_order.h"
#include "results/file_system.h"
#include "results/results_line.h"

namespace battues::summary {

// Larger than any class's file (about 900,000 exercises); a file above it is refused.
inline constexpr std::uint64_t largest_results_file = 128ull * 1024 * 1024;
// A line longer than this is damaged whatever it holds; an exercise line takes about 140 bytes.
inline constexpr std::size_t longest_results_line = 4096;
// Damaged lines listed one by one for each file; the rest are counted.
inline constexpr std::size_t damaged_lines_listed = 50;

struct ReadLine {
    std::int32_t number = 0;  // from 1
    ResultsLineValues values;
    DateOrder dateOrder = DateOrder::day_first;  // the order its date was read in
    bool orderGuessed = false;  // nothing in the file told that order
};

struct DamagedLine {
    std::int32_t number = 0;
    LineError error = LineError::not_an_exercise_line;
    bool tooLong = false;
    std::string excerpt;  // printable UTF-8, cut short
};

// The lines read in one order that nothing in the file told: the way this computer writes
// dates where the line gives a date in it.
struct GuessedDates {
    std::int64_t count = 0;
    std::int32_t firstLine = 0;
};

struct FileReading {
    std::string failure;  // French; empty when the file was read
    FileVersion version;
    std::vector<ReadLine> lines;
    std::vector<DamagedLine> damaged;  // the first damaged_lines_listed
    std::int64_t damagedCount = 0;
    std::array<GuessedDates, 3> guessed;  // by the order taken, as DateOrder numbers them
    bool hasHeader = false;

    std::int64_t guessedCount() const {
        return guessed[0].count + guessed[1].count + guessed[2].count;
    }
};

// Reads the file; never blocks on a FIFO or a device, never reads more than `largest` bytes.
// `machine`: the order of this computer's short date, for the dates nothing else decides.
// Keeps no state: the loader calls it on several worker threads at once.
FileReading readResultsFile(const std::filesystem::path& path, DateOrder machine,
                            std::uint64_t largest = largest_results_file);

// The lines of a file's bytes (already read), as readResultsFile sees them.
FileReading readResultsBytes(std::string_view bytes, DateOrder machine);

}  // namespace battues::summary

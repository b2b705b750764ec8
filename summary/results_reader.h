#pragma once
// Reads one results file for the summary, whatever it holds: only a regular file of a bounded
// size is read (a FIFO, a device or a huge file gives a message at once), lines end at CR LF,
// lone CR or lone LF, bytes are Windows-1252 (or UTF-8 when the whole line is), and every line
// that is neither the header nor an exercise line is counted and kept for the teacher.

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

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
};

struct DamagedLine {
    std::int32_t number = 0;
    LineError error = LineError::not_an_exercise_line;
    bool tooLong = false;
    std::string excerpt;  // printable UTF-8, cut short
};

// What identifies a file's version, so that an unchanged file is not read again.
struct FileVersion {
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    std::int64_t size = -1;
    std::int64_t modifiedNanoseconds = 0;
    bool operator==(const FileVersion&) const = default;
};

struct FileReading {
    std::string failure;  // French; empty when the file was read
    FileVersion version;
    std::vector<ReadLine> lines;
    std::vector<DamagedLine> damaged;  // the first damaged_lines_listed
    std::int64_t damagedCount = 0;
    bool hasHeader = false;
};

// The version of the file at `path` as it stands (size -1 when it cannot be seen).
FileVersion currentVersion(const std::filesystem::path& path);

// Reads the file; never blocks on a FIFO or a device, never reads more than `largest` bytes.
// Keeps no state: the loader calls it on several worker threads at once.
FileReading readResultsFile(const std::filesystem::path& path,
                            std::uint64_t largest = largest_results_file);

// The lines of a file's bytes (already read), as readResultsFile sees them.
FileReading readResultsBytes(std::string_view bytes);

}  // namespace battues::summary

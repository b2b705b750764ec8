// Save time of the results file, which is rewritten whole at every quit, for files of 1,000 to
// 450,000 earlier lines. Prints the median and fastest of several saves for each size, once
// for the real save (to disk, synced) and once with the writing left out (load, line breaks,
// the new line: the part the program itself spends). Every save takes the lock beside the
// file, as the program's save does; the lock's own cost (open, lock, close) is printed apart.
//   bench_results_save [directory]    (default: the system's temporary directory)
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "common/locale_format.h"
#include "results/results_file.h"
#include "results/results_lock.h"

namespace {

namespace fs = std::filesystem;
using battues::ContentWriter;

// 450,000 lines (about 63 MB) is near the largest file a save accepts.
constexpr int line_counts[] = {1'000, 10'000, 100'000, 450'000};
constexpr int minimum_repetitions = 5;
constexpr int repetition_budget_lines = 2'000'000;  // fewer repetitions for the large files
constexpr double goal_ms_for_10000_lines = 10.0;

// Earlier lines as pupils leave them: varied dates, times, counters and numbers.
std::string realisticFile(int lines) {
    const battues::FrenchLocaleFormat french;
    std::string content = "R\xE9sultat des tests\r\n";
    for (int i = 0; i < lines; ++i) {
        battues::ResultsLineValues values;
        battues::ExerciseTotals& record = values.totals;
        record.nbquestions = 1 + i % 30;
        record.nbjustes = record.nbquestions * 2 / 3;
        record.nbfausses = i % 7;
        record.nbabandons = record.nbquestions - record.nbjustes;
        record.moyenne = 20.0 * record.nbjustes / (record.nbquestions + record.nbfausses);
        values.averageSeconds = 3.7 + static_cast<double>(i % 11) / record.nbquestions;
        values.when = {2010 + i % 15, 1 + i % 12, 1 + i % 28, 8 + i % 10, i % 60, (i * 7) % 60};
        std::string line = battues::exerciseLine(values, french);
        // The file holds Windows-1252: "Rapidité" with 0xE9, as the program writes it.
        line.replace(line.find("\xC3\xA9"), 2, "\xE9");
        content += line;
        content += "\r\n";
    }
    return content;
}

// The earlier file, flushed to disk before timing: otherwise the save's own sync would also
// pay for writing it, which a real save never does.
void writeSynced(const fs::path& file, const std::string& bytes) {
    const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0 || ::write(fd, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size()) ||
        ::fsync(fd) != 0) {
        std::perror(file.c_str());
        std::exit(1);
    }
    ::close(fd);
}

double medianOf(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

struct Timing {
    double median_ms;
    double fastest_ms;
};

Timing timeSaves(const fs::path& file, const std::string& old_content, int repetitions,
                 const ContentWriter& writer) {
    const battues::FrenchLocaleFormat french;
    const battues::ResultsLineValues line{{2024, 3, 5, 14, 7, 9}, {11, 9, 3, 2, 180.0 / 14.0},
                                          87.0 / 11, {}};

    std::vector<double> times;
    for (int i = 0; i < repetitions; ++i) {
        writeSynced(file, old_content);
        const auto start = std::chrono::steady_clock::now();
        battues::appendResultsLine(
            file, [&] { return battues::exerciseLine(line, french); }, writer);
        const auto stop = std::chrono::steady_clock::now();
        times.push_back(std::chrono::duration<double, std::milli>(stop - start).count());
    }
    return {medianOf(times), *std::min_element(times.begin(), times.end())};
}

constexpr int lock_repetitions = 1'000;

// The lock alone: taken and let go, with nobody else holding it.
Timing timeLock(const fs::path& file) {
    std::vector<double> times;
    for (int i = 0; i < lock_repetitions; ++i) {
        const auto start = std::chrono::steady_clock::now();
        {
            const auto lock = battues::ResultsLock::acquire(battues::lockFileFor(file),
                                                            std::chrono::milliseconds(0));
            if (lock.outcome() != battues::LockOutcome::locked) {
                std::fprintf(stderr, "the lock could not be taken\n");
                std::exit(1);
            }
        }
        const auto stop = std::chrono::steady_clock::now();
        times.push_back(std::chrono::duration<double, std::milli>(stop - start).count());
    }
    return {medianOf(times), *std::min_element(times.begin(), times.end())};
}

}  // namespace

int main(int argc, char** argv) {
    const fs::path base = argc > 1 ? fs::path(argv[1]) : fs::temp_directory_path();
    const fs::path directory = base / ("bench_results_save." + std::to_string(::getpid()));
    fs::create_directories(directory);
    const fs::path file = directory / fs::path(u8"Résultats.txt");

    const ContentWriter no_writing = [](const fs::path&, const std::string&) {};

    std::printf("results file save, %s (median / fastest)\n", directory.c_str());
    std::printf("%10s %10s %8s %22s %22s\n", "lines", "MB", "saves", "save to disk (ms)",
                "without writing (ms)");
    double median_for_10000 = 0;
    for (const int lines : line_counts) {
        const std::string content = realisticFile(lines);
        const int repetitions = std::max(minimum_repetitions, repetition_budget_lines / lines);
        const Timing disk = timeSaves(file, content, repetitions, battues::writeFileAtomically);
        const Timing memory = timeSaves(file, content, repetitions, no_writing);
        std::printf("%10d %10.1f %8d %11.2f / %8.2f %11.2f / %8.2f\n", lines,
                    static_cast<double>(content.size()) / 1e6, repetitions, disk.median_ms,
                    disk.fastest_ms, memory.median_ms, memory.fastest_ms);
        if (lines == 10'000) median_for_10000 = disk.median_ms;
    }
    const Timing lock = timeLock(file);
    std::printf("the lock alone (open, lock, close), %d times: %.3f / %.3f ms\n", lock_repetitions,
                lock.median_ms, lock.fastest_ms);
    std::printf("goal: a 10,000-line file under %.0f ms: %s (median %.2f ms)\n",
                goal_ms_for_10000_lines,
                median_for_10000 < goal_ms_for_10000_lines ? "met" : "NOT met", median_for_10000);
    fs::remove_all(directory);
    return 0;
}

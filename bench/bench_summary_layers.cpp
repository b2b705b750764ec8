// battues-bilan's layers one by one over a class tree (made by bench/make_class_tree.py), to
// see where the program's time goes; the program-level figures come from summary_class.sh.
//   build/bench/bench_summary_layers TREE [runs]
#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "summary/class_loader.h"
#include "summary/csv_export.h"
#include "summary/exercise_table.h"
#include "summary/pupil_summary.h"

namespace {

using Clock = std::chrono::steady_clock;

double msSince(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// Linux gives ru_maxrss in KiB, so dividing by 1024 makes MiB. It is the high-water mark of the
// whole process and never falls, so a later run's figure includes the peak of the runs before it.
long peakRssMiB() {
    rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss / 1024;
}

}  // namespace

int main(int argc, char** argv) {
    using namespace battues::summary;
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s TREE [runs]\n", argv[0]);
        return 2;
    }
    // atoi turns text that is not a number into 0; then no run is made and nothing is printed.
    const int runs = argc > 2 ? std::atoi(argv[2]) : 3;
    for (int run = 0; run < runs; ++run) {
        auto start = Clock::now();
        ClassLoader loader;
        const LoadedClass loaded = loader.load({argv[1]});
        const double load_ms = msSince(start);

        // The loader that has just read this tree reads it again; a new loader in each run keeps
        // the first load apart from this one.
        start = Clock::now();
        const LoadedClass again = loader.load({argv[1]});
        const double reload_ms = msSince(start);

        start = Clock::now();
        ExerciseTable table;
        // The table is handed a pointer, which stays valid because loaded is declared first and so
        // destroyed after it.
        table.setResults(&loaded.results);
        table.sortBy(TableColumn::when, false);
        const double table_ms = msSince(start);

        start = Clock::now();
        const auto summaries = summarisePupils(loaded.results, TableFilter{});
        const double summary_ms = msSince(start);

        // Ordering the rows and adding up the piece sizes count towards the CSV time.
        start = Clock::now();
        const std::vector<std::string> csv =
            csvPieces(loaded.results, rowsByPupilAndDate(loaded.results));
        std::size_t csv_bytes = 0;
        for (const std::string& piece : csv) csv_bytes += piece.size();
        const double csv_ms = msSince(start);

        // The shift by 20 divides by 1048576 and drops the rest: 3500000 bytes print as 3.
        std::printf("run %d: %zu records, %zu files: load %.0f ms, unchanged reload %.0f ms, "
                    "table %.0f ms, pupil summary %.0f ms, CSV text %.0f ms (%zu MB); peak RSS %ld MiB\n",
                    run + 1, loaded.results.records.size(), loaded.results.files.size(), load_ms,
                    reload_ms, table_ms, summary_ms, csv_ms, csv_bytes >> 20, peakRssMiB());
        (void)again;
        (void)summaries;
    }
    return 0;
}

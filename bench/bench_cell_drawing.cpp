// Time to lay out a cell's drawing and its ticks (board::cellDrawing), which the beat lights do
// once for the metre of a closed question, just before the first note of its first replay.
//
//   build/bench/bench_cell_drawing [rounds]
//
// Prints, per metre, the median and maximum time over the rounds.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "board/board_geometry.h"
#include "board/cell_drawing.h"

int main(int argc, char** argv) {
    constexpr int default_rounds = 20;
    const int rounds = argc > 1 ? std::max(1, std::stoi(argv[1])) : default_rounds;
    double worst_median = 0;
    for (int metre = 1; metre <= battues::board::cell_count; ++metre) {
        std::vector<double> ms;
        for (int round = 0; round < rounds; ++round) {
            const auto start = std::chrono::steady_clock::now();
            const auto drawing = battues::board::cellDrawing(metre);
            const auto end = std::chrono::steady_clock::now();
            if (drawing.ticks.empty()) return 1;
            ms.push_back(std::chrono::duration<double, std::milli>(end - start).count());
        }
        std::sort(ms.begin(), ms.end());
        const double median = ms[ms.size() / 2];
        worst_median = std::max(worst_median, median);
        std::printf("metre %2d: median %.2f ms, max %.2f ms\n", metre, median, ms.back());
    }
    std::printf("slowest metre's median: %.2f ms\n", worst_median);
    return 0;
}

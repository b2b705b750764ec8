// What the Windows program's carried notes cost: their size in the program and in memory, and
// the time to decode them, which the program spends once at start-up, before its window shows.
//   build/bench/bench_carried_notes [runs]      (natively; under Wine from the Windows build)

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "winsound/carried_notes.h"
#include "winsound/note_table.h"

int main(int argc, char** argv) {
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 20;
    const battues::CarriedNotes& carried = battues::carriedNotes();
    std::size_t parts = 0, frames = 0;
    for (const auto& note : carried.notes) {
        parts += 1 + note.releases.size();
        frames += note.held.frames;
        for (const auto& release : note.releases) frames += release.tail.frames;
    }
    std::printf("carried: %zu notes, %zu parts, %zu bytes coded in the program, %zu bytes decoded in memory "
                "(%zu frames of 16-bit mono at %d Hz, %.1f s)\n",
                carried.notes.size(), parts, carried.bytes.size(), frames * sizeof(std::int16_t), frames, carried.rate,
                static_cast<double>(frames) / carried.rate);
    std::vector<double> ms;
    for (int run = 0; run < runs; ++run) {
        std::string problem;
        const auto start = std::chrono::steady_clock::now();
        const auto table = battues::decodeNoteTable(carried, problem);
        ms.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
        if (!table) {
            std::fprintf(stderr, "bench_carried_notes: %s\n", problem.c_str());
            return 1;
        }
    }
    std::sort(ms.begin(), ms.end());
    std::printf("decoding: median %.2f ms, min %.2f ms, max %.2f ms over %d runs\n", ms[ms.size() / 2], ms.front(), ms.back(), runs);
    return 0;
}

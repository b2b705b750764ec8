#pragma once
// Two copies of the program saving back to back at the same instant, as the lock tests run them
// with every kind of lock: every line must be kept, once, in each copy's order.

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "results/results_file.h"
#include "tests/support/child_process.h"
#include "tests/support/results_tree.h"

namespace battues::testing {

// The text of save `index` of copy `copy`, as the check tells them apart.
inline std::string lineOf(char copy, int index) {
    return std::string("copy ") + copy + " save " + std::to_string(index);
}

inline void expectOverlappingSavesKeepEveryLine(const TempTree& tree) {
    using namespace std::chrono_literals;
    constexpr int saves_each = 200;
    constexpr char copies[] = {'A', 'B'};
    // Back to back, as no pupil saves: one copy may wait for many saves of the other, so the
    // wait is long here; the bounded wait has its own test.
    const SaveLimits patient{SaveLimits{}.largest_file_bytes, 60s};
    int start_gate[2];
    ASSERT_EQ(::pipe(start_gate), 0);

    std::vector<std::unique_ptr<ChildProcess>> savers;
    for (const char copy : copies) {
        savers.push_back(std::make_unique<ChildProcess>([&, copy] {
            char go = 0;
            if (::read(start_gate[0], &go, 1) != 1) return std::string("no start");
            for (int i = 0; i < saves_each; ++i) {
                const std::string outcome = outcomeOf([&] {
                    appendResultsLine(
                        tree.file, [&] { return lineOf(copy, i); }, writeFileAtomically, patient);
                });
                if (outcome != "saved") return outcome + " at " + lineOf(copy, i);
            }
            return std::string("saved");
        }));
    }
    ASSERT_EQ(::write(start_gate[1], "go", 2), 2);
    for (auto& saver : savers) EXPECT_EQ(saver->result(120s), "saved");
    ::close(start_gate[0]);
    ::close(start_gate[1]);

    // Every line once, and each copy's lines in the order it saved them.
    const std::string content = readBytes(tree.file);
    std::map<char, std::string> lines_of_copy;
    ASSERT_TRUE(content.starts_with(header_bytes));
    for (std::size_t position = header_bytes.size(); position < content.size();) {
        const std::size_t end = content.find("\r\n", position);
        ASSERT_NE(end, std::string::npos) << "a line without CR LF";
        const std::string line = content.substr(position, end + 2 - position);
        lines_of_copy[line.size() > 5 ? line[5] : '?'] += line;
        position = end + 2;
    }
    for (const char copy : copies) {
        std::string expected;
        for (int i = 0; i < saves_each; ++i) expected += lineOf(copy, i) + "\r\n";
        EXPECT_EQ(lines_of_copy[copy], expected) << "the lines of copy " << copy;
    }
    EXPECT_EQ(lines_of_copy.size(), std::size(copies)) << "lines of no copy";
}

}  // namespace battues::testing

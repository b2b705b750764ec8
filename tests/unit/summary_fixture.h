#pragma once
// A temporary folder for the summary's tests, and helpers to write results files in it.

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include <gtest/gtest.h>

#include "common/clock.h"
#include "tests/support/same_second.h"

namespace battues::summary {

class TemporaryFolder {
public:
    TemporaryFolder() {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "battues_summary_test.XXXXXX").string();
        root_ = ::mkdtemp(pattern.data());
    }
    ~TemporaryFolder() {
        std::error_code ignored;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(root_, ignored))
            ::chmod(entry.path().c_str(), 0700);
        std::filesystem::remove_all(root_, ignored);
    }
    TemporaryFolder(const TemporaryFolder&) = delete;
    TemporaryFolder& operator=(const TemporaryFolder&) = delete;

    const std::filesystem::path& root() const { return root_; }

    // Writes `bytes` at root/relative, making the folders on the way.
    std::filesystem::path write(const std::filesystem::path& relative,
                                const std::string& bytes) const {
        const std::filesystem::path file = root_ / relative;
        std::filesystem::create_directories(file.parent_path());
        std::ofstream out(file, std::ios::binary | std::ios::trunc);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        return file;
    }

private:
    std::filesystem::path root_;
};

// An exercise line in the file's own bytes (Windows-1252), without its break.
inline std::string exerciseBytes(const std::string& date_time, int questions, int right,
                                 const std::string& average, const std::string& grade) {
    return date_time + " Reconnaissance auditive de battues , Questions: " +
           std::to_string(questions) + ", Justes: " + std::to_string(right) +
           ", Fausses: 0, Abandons: " + std::to_string(questions - right) + ", Rapidit\xE9: " +
           average + " sec., Note: " + grade;
}

inline const std::string header_bytes = "R\xE9sultat des tests";

using testing::expectSameSecond;

}  // namespace battues::summary

#pragma once
// A private results folder for tests of the results file, and the bytes a save should leave.

#include <stdlib.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <string>

#include "common/locale_format.h"
#include "results/results_file.h"
#include "results/results_lock.h"

namespace battues::testing {

// The file's own bytes (Windows-1252, CR LF).
inline const std::string header_bytes = "R\xE9sultat des tests\r\n";
inline const std::string worked_example_bytes =
    "05/03/2024 14:07:09 Reconnaissance auditive de battues , Questions: 11, Justes: 9, "
    "Fausses: 3, Abandons: 2, Rapidit\xE9: 7,90 sec., Note: 12,85\r\n";
inline const std::string old_lines = header_bytes + "05/03/2024 10:00:00 earlier exercise\r\n";

inline LocalDateTime at(int hour, int minute, int second, int millisecond = 0) {
    return LocalDateTime{2024, 3, 5, hour, minute, second, millisecond};
}

// The line an exercise with these totals saves at `when`: its average is the total answer time
// over the questions, as the exercise computes it.
inline ResultsLineValues lineAtQuit(int questions, int right, int wrong, int given_up,
                                    double answer_time, double grade, LocalDateTime when) {
    ResultsLineValues line;
    line.when = when;
    line.totals = ExerciseTotals{questions, right, wrong, given_up, grade};
    line.averageSeconds = answer_time / questions;
    return line;
}

// The worked example of the results line: 11 questions, 9 right, 3 wrong, 2 given up, 87 s, 180/14.
inline ResultsLineValues workedExampleAt(LocalDateTime when) {
    return lineAtQuit(11, 9, 3, 2, 87.0, 180.0 / 14.0, when);
}

inline std::string workedExampleLine() {
    return exerciseLine(workedExampleAt(at(14, 7, 9)), FrenchLocaleFormat());
}

// The bytes of a regular file, read in one go (a test file may be a sparse 64 MiB).
inline std::string readBytes(const std::filesystem::path& file) {
    std::error_code no_file;
    const auto size = std::filesystem::file_size(file, no_file);
    if (no_file) return {};
    std::ifstream in(file, std::ios::binary);
    std::string bytes(size, '\0');
    in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    bytes.resize(static_cast<std::size_t>(in.gcount()));
    return bytes;
}

inline void writeBytes(const std::filesystem::path& file, const std::string& bytes) {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

inline std::string displayedPath(const std::filesystem::path& file) {
    const std::u8string text = file.u8string();
    return std::string(text.begin(), text.end());
}

// A fresh directory holding the results folder and file, removed afterwards.
struct TempTree {
    TempTree() {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "results_file_test.XXXXXX").string();
        root = ::mkdtemp(pattern.data());
        folder = root / std::filesystem::path(u8"Solfanterra");
        file = folder / std::filesystem::path(u8"Résultats.txt");
    }
    ~TempTree() {
        namespace fs = std::filesystem;
        std::error_code ignored;
        for (const auto& entry : fs::recursive_directory_iterator(root, ignored))
            fs::permissions(entry.path(), fs::perms::owner_all, fs::perm_options::add, ignored);
        fs::remove_all(root, ignored);
    }
    TempTree(const TempTree&) = delete;
    TempTree& operator=(const TempTree&) = delete;

    // Every entry below the root with its mode and, for regular files, its bytes; the lock file,
    // which every save may leave, is left out.
    std::map<std::string, std::string> snapshot() const {
        std::map<std::string, std::string> tree;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
            if (entry.path() == lockFileFor(file)) continue;
            struct stat info {};
            ::lstat(entry.path().c_str(), &info);
            std::string description = "mode " + std::to_string(info.st_mode);
            if (S_ISREG(info.st_mode)) description += ": " + readBytes(entry.path());
            tree[entry.path().lexically_relative(root).string()] = description;
        }
        return tree;
    }

    std::filesystem::path root;
    std::filesystem::path folder;
    std::filesystem::path file;
};

// The text of the error a save raised, or "saved".
inline std::string outcomeOf(const std::function<void()>& save) {
    try {
        save();
    } catch (const ResultsFileError& error) {
        return error.what();
    }
    return "saved";
}

inline std::string saveNormally(const TempTree& tree) {
    return outcomeOf([&] { appendResultsLine(tree.file, workedExampleLine); });
}

inline std::string cannotOpen(const TempTree& tree) {
    return "Ne peut ouvrir le fichier " + displayedPath(tree.file) + ".";
}
inline std::string cannotCreate(const TempTree& tree) {
    return "Ne peut créer le fichier " + displayedPath(tree.file) + ".";
}

inline void folderWithOldLines(const TempTree& tree) {
    std::filesystem::create_directory(tree.folder);
    writeBytes(tree.file, old_lines);
}

}  // namespace battues::testing

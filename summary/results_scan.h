#pragma once
// Finds the results files of the sources the teacher gives: a file is taken as it is, a folder
// is searched to a bounded depth for <home>/Solfanterra/Résultats.txt, or for a Résultats.txt in
// a folder of its own (a Windows computer's C:\Solfanterra copied under its pupil's name). A
// folder that cannot be listed is skipped and reported.

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "summary/class_results.h"

namespace battues::summary {

// Where pupils' homes are looked for below a source folder: /home/alice is depth 1,
// /home/classe-4b/alice depth 2.
inline constexpr int deepest_home = 3;

struct DirectoryEntry {
    std::string name;
    bool isDirectory = false;  // symbolic links followed
};

struct DirectoryListing {
    int error = 0;  // the system error of a listing that failed (results/system_error_text.h)
    std::vector<DirectoryEntry> entries;
};

// The file system seam of the scan: lists one folder.
using DirectoryLister = std::function<DirectoryListing(const std::filesystem::path&)>;

// The system's listing (opendir/readdir on Linux, FindFirstFileW on Windows, with the system's
// error of a failure: errno on Linux, the Win32 code on Windows). Names are the system's bytes on Linux, UTF-8 on
// Windows (see pathFromUtf8).
DirectoryListing listDirectory(const std::filesystem::path& folder);

// One results file, however many paths lead to it.
struct FoundFile {
    std::filesystem::path path;                  // links resolved: where the file really is
    std::vector<std::filesystem::path> foundAt;  // every path the scan reached it by
};

struct ScanResult {
    std::vector<FoundFile> files;                 // each file once (by device and inode), in the order found
    std::vector<std::filesystem::path> folders;   // every folder listed: where new files may appear
    std::vector<Problem> problems;                // folders skipped, sources missing
};

// Searches every source. Hidden folders are not entered, nor a home's other folders once its
// Solfanterra folder is found, nor a folder twice (a symbolic link loop); a file reached twice
// (a link to a file or to a folder) is found once.
ScanResult findResultsFiles(const std::vector<std::filesystem::path>& sources,
                            const DirectoryLister& lister = listDirectory,
                            int depth = deepest_home);

}  // namespace battues::summary

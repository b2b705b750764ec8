#pragma once
// Gathers a class's results: scans the sources, reads every file (several at once), names each
// file's pupil and puts it all in one ClassResults. A loader kept between loads reads again only
// the files that changed.

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "results/date_order.h"
#include "summary/class_results.h"
#include "summary/pupil_identity.h"
#include "summary/results_reader.h"
#include "summary/results_scan.h"

namespace battues::summary {

struct LoadedClass {
    ClassResults results;
    std::vector<std::filesystem::path> watchedFolders;  // the folders the scan listed
};

// The order of day and month in this computer's short dates, from the user's locale.
DateOrder systemDateOrder();

class ClassLoader {
public:
    // `machine`: the order dates nothing else decides are read in (this computer's own).
    explicit ClassLoader(DirectoryLister lister = listDirectory, UserLookup users = systemUser,
                         DateOrder machine = systemDateOrder());

    // Scans and reads. Runs on the calling thread and on worker threads of its own; call it
    // from one thread at a time.
    LoadedClass load(const std::vector<std::filesystem::path>& sources);

private:
    DirectoryLister lister_;
    UserLookup users_;
    DateOrder machine_;
    // By the file's path, as the system spells it.
    std::map<std::filesystem::path::string_type, std::shared_ptr<const FileReading>> cache_;
};

}  // namespace battues::summary

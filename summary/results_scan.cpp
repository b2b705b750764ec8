#include "summary/results_scan.h"

#include <algorithm>
#include <map>
#include <set>
#include <utility>

#include "results/file_system.h"
#include "results/path_text.h"
#include "results/system_error_text.h"
#include "summary/pupil_identity.h"

namespace battues::summary {

namespace fs = std::filesystem;

namespace {


constexpr const char* results_folder_name = "Solfanterra";

std::string listingFailure(int error) {
    if (systemErrorKind(error) == SystemErrorKind::access_denied)
        return "dossier illisible (accès refusé), ignoré";
    return "dossier illisible (" + systemErrorText(error) + "), ignoré";
}

class Scanner {
public:
    Scanner(const DirectoryLister& lister, int depth) : lister_(lister), depth_(depth) {}

    void addSource(const fs::path& source) {
        std::error_code error;
        const fs::path absolute = fs::absolute(source, error).lexically_normal();
        const fs::file_status status = fs::status(absolute, error);
        if (!fs::exists(status)) {
            result_.problems.push_back({ProblemKind::missing_source, absolute, 0, "introuvable", {}});
        } else if (fs::is_directory(status)) {
            searchFolder(absolute, 0);
        } else {
            // The reader refuses what is not a regular file, with its own message.
            addFile(absolute);
        }
    }

    ScanResult take() { return std::move(result_); }

private:
    // Files are told apart by device and inode, so that a link to a file, or to a folder
    // already searched, does not count it twice; one that cannot be seen, by its path.
    void addFile(const fs::path& found) {
        std::error_code error;
        fs::path real = fs::canonical(found, error);
        if (error) real = found;
        const FileVersion version = fileVersion(real);
        std::size_t& index = version.size >= 0
                                 ? files_by_identity_[{version.device, version.inode}]
                                 : files_by_path_[real.native()];
        if (index == 0) {
            result_.files.push_back({real, {found}});
            index = result_.files.size();
            return;
        }
        std::vector<fs::path>& paths = result_.files[index - 1].foundAt;
        if (std::find(paths.begin(), paths.end(), found) == paths.end()) paths.push_back(found);
    }

    // Whether the folder was already searched (reached again through a link).
    bool alreadySearched(const fs::path& folder) {
        const FileVersion version = fileVersion(folder);
        if (version.size < 0) return false;
        return !seen_folders_.insert({version.device, version.inode}).second;
    }

    void searchFolder(const fs::path& folder, int depth) {
        if (alreadySearched(folder)) return;
        const DirectoryListing listing = lister_(folder);
        if (listing.error != 0) {
            // A home the teacher may cross but not list (execute right only, as a school grants
            // it) still gives its results folder by name.
            const fs::path results_folder = folder / results_folder_name;
            const DirectoryListing inside = lister_(results_folder);
            if (inside.error == 0 && takeResultsFiles(results_folder, inside)) {
                result_.folders.push_back(results_folder);
                return;
            }
            result_.problems.push_back({ProblemKind::unreadable_folder, folder, 0,
                                        listingFailure(listing.error), {}});
            return;
        }
        result_.folders.push_back(folder);
        // The folder itself may be a Solfanterra folder, or a copy of one renamed after its pupil.
        if (takeResultsFiles(folder, listing)) return;
        std::vector<fs::path> subfolders;
        for (const DirectoryEntry& entry : listing.entries) {
            if (!entry.isDirectory) continue;
            if (isResultsFolderName(entry.name)) {
                const fs::path results_folder = folder / pathFromUtf8(entry.name);
                const DirectoryListing inside = lister_(results_folder);
                if (inside.error != 0) {
                    result_.problems.push_back(
                        {ProblemKind::unreadable_folder, results_folder, 0, listingFailure(inside.error), {}});
                    return;
                }
                result_.folders.push_back(results_folder);
                // A home: its other folders are the pupil's own business.
                if (takeResultsFiles(results_folder, inside)) return;
            }
            if (!entry.name.empty() && entry.name[0] != '.') subfolders.push_back(folder / pathFromUtf8(entry.name));
        }
        if (depth >= depth_) return;
        std::sort(subfolders.begin(), subfolders.end());
        for (const fs::path& subfolder : subfolders) searchFolder(subfolder, depth + 1);
    }

    bool takeResultsFiles(const fs::path& folder, const DirectoryListing& listing) {
        bool found = false;
        for (const DirectoryEntry& entry : listing.entries) {
            if (entry.isDirectory || !isResultsFileName(entry.name)) continue;
            addFile(folder / pathFromUtf8(entry.name));
            found = true;
        }
        return found;
    }

    const DirectoryLister& lister_;
    const int depth_;
    ScanResult result_;
    // Index + 1 of each file in result_.files.
    std::map<std::pair<std::uint64_t, std::uint64_t>, std::size_t> files_by_identity_;
    std::map<fs::path::string_type, std::size_t> files_by_path_;
    std::set<std::pair<std::uint64_t, std::uint64_t>> seen_folders_;
};

}  // namespace

ScanResult findResultsFiles(const std::vector<fs::path>& sources, const DirectoryLister& lister,
                            int depth) {
    Scanner scanner(lister, depth);
    for (const fs::path& source : sources) scanner.addSource(source);
    return scanner.take();
}

}  // namespace battues::summary

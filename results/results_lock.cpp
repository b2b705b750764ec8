/*
 * Builds both lock names from the path text alone: "a/r.txt" gives "a/.r.txt.lock", and that gives
 * "a/.r.txt.lock.held".
 */
#include "results/results_lock.h"

namespace battues {

namespace fs = std::filesystem;

fs::path lockFileFor(const fs::path& results_file) {
    fs::path name = ".";
    name += results_file.filename();
    name += ".lock";
    return results_file.parent_path() / name;
}

fs::path heldFileFor(const fs::path& lock_file) {
    fs::path held = lock_file;
    held += ".held";
    return held;
}

}  // namespace battues

// The summary's system calls on Linux: the user database, a folder's owner and entries.
#include <dirent.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

#include "results/utf8_text.h"
#include "summary/pupil_identity.h"
#include "summary/results_scan.h"
#include "summary/system_accounts.h"

namespace battues::summary {

namespace fs = std::filesystem;

namespace {

constexpr std::size_t fallback_user_buffer = 16384;
// Where a school's computers keep their pupils' homes.
constexpr const char* homes_folder = "/home";

class DirectoryHandle {
public:
    explicit DirectoryHandle(DIR* dir) : dir_(dir) {}
    ~DirectoryHandle() {
        if (dir_ != nullptr) ::closedir(dir_);
    }
    DirectoryHandle(const DirectoryHandle&) = delete;
    DirectoryHandle& operator=(const DirectoryHandle&) = delete;
    DIR* get() const { return dir_; }

private:
    DIR* dir_;
};

}  // namespace

std::optional<UserEntry> systemUser(std::uint32_t uid) {
    long suggested = ::sysconf(_SC_GETPW_R_SIZE_MAX);
    std::vector<char> buffer(suggested > 0 ? static_cast<std::size_t>(suggested)
                                           : fallback_user_buffer);
    passwd entry {};
    passwd* found = nullptr;
    while (::getpwuid_r(static_cast<uid_t>(uid), &entry, buffer.data(), buffer.size(), &found) == ERANGE)
        buffer.resize(buffer.size() * 2);
    if (found == nullptr) return std::nullopt;
    UserEntry user;
    user.account = validUtf8(entry.pw_name ? entry.pw_name : "");
    const std::string gecos = entry.pw_gecos ? entry.pw_gecos : "";
    user.fullName = validUtf8(gecos.substr(0, gecos.find(',')));
    user.home = entry.pw_dir ? entry.pw_dir : "";
    return user;
}

std::optional<std::uint32_t> folderOwner(const fs::path& folder) {
    struct stat info {};
    if (::stat(folder.c_str(), &info) != 0) return std::nullopt;
    return static_cast<std::uint32_t>(info.st_uid);
}

fs::path defaultSummarySource() { return homes_folder; }

DirectoryListing listDirectory(const fs::path& folder) {
    DirectoryListing listing;
    const DirectoryHandle dir(::opendir(folder.c_str()));
    if (dir.get() == nullptr) {
        listing.error = errno;
        return listing;
    }
    while (const dirent* entry = ::readdir(dir.get())) {
        const std::string name = entry->d_name;
        if (name == "." || name == "..") continue;
        bool is_directory = entry->d_type == DT_DIR;
        if (entry->d_type == DT_UNKNOWN || entry->d_type == DT_LNK) {
            struct stat info {};
            is_directory = ::stat((folder / name).c_str(), &info) == 0 && S_ISDIR(info.st_mode);
        }
        listing.entries.push_back({name, is_directory});
    }
    return listing;
}

}  // namespace battues::summary

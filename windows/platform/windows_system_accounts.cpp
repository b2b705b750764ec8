// The summary's system calls on Windows: a folder's entries. A Windows computer keeps one
// results file, C:\Solfanterra\Résultats.txt, not one per pupil's home: its accounts name no
// pupil, and a file's pupil is the name the teacher gave its copy.
#include <windows.h>

#include "summary/pupil_identity.h"
#include "summary/results_scan.h"
#include "summary/system_accounts.h"
#include "windows/platform/utf16.h"

namespace battues::summary {

namespace fs = std::filesystem;

std::optional<UserEntry> systemUser(std::uint32_t) { return std::nullopt; }

std::optional<std::uint32_t> folderOwner(const fs::path&) { return std::nullopt; }

fs::path defaultSummarySource() { return fs::path(u8"C:\\Solfanterra"); }

DirectoryListing listDirectory(const fs::path& folder) {
    DirectoryListing listing;
    WIN32_FIND_DATAW found{};
    const HANDLE search = FindFirstFileW((folder / L"*").c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) {
        const DWORD error = GetLastError();
        // An empty folder has "." and ".." at least; a file is not a folder.
        listing.error = error == ERROR_FILE_NOT_FOUND ? 0 : static_cast<int>(error);
        if (error == ERROR_PATH_NOT_FOUND || error == ERROR_DIRECTORY) {
            const DWORD attributes = GetFileAttributesW(folder.c_str());
            if (attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY))
                listing.error = ERROR_DIRECTORY;
        }
        return listing;
    }
    do {
        const std::wstring name = found.cFileName;
        if (name == L"." || name == L"..") continue;
        // A hidden or system entry is not the pupils' (the summary skips names with a dot too).
        listing.entries.push_back(
            {win32::toUtf8(name), (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0});
    } while (FindNextFileW(search, &found));
    FindClose(search);
    return listing;
}

}  // namespace battues::summary

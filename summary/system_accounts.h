#pragma once
// What the summary asks of the operating system about accounts and folders: the user database,
// the owner of a folder, and where it looks when told nowhere. One implementation per platform
// (posix_system_accounts.cpp, windows/platform/windows_system_accounts.cpp), which also lists a
// folder's entries for the scan (listDirectory, results_scan.h).

#include <cstdint>
#include <filesystem>
#include <optional>

namespace battues::summary {

struct UserEntry;

// The system's user database, through getpwuid_r on Linux so that any thread may call it (the
// loader calls it on the thread that loads). Windows keeps no pupils' homes: nothing there.
std::optional<UserEntry> systemUser(std::uint32_t uid);

// The account that owns `folder`, when the system tells (Linux); nothing on Windows.
std::optional<std::uint32_t> folderOwner(const std::filesystem::path& folder);

// Where the summary looks when no source is given: every home under /home on Linux; on
// Windows, the computer's own C:\Solfanterra.
std::filesystem::path defaultSummarySource();

}  // namespace battues::summary

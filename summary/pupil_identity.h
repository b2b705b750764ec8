#pragma once
// Who a results file belongs to: the owner of the home folder it sits in, or, for a loose file
// (a copy from a Windows computer, renamed after its pupil), the file's name.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "summary/class_results.h"
#include "summary/system_accounts.h"

namespace battues::summary {

struct UserEntry {
    std::string account;
    std::string fullName;  // the first field of the GECOS text
    std::filesystem::path home;
};

// The number of a user account: a uid on Linux.
using UserId = std::uint32_t;

// The user database seam: the system's (summary/system_accounts.h) or a test's.
using UserLookup = std::function<std::optional<UserEntry>(UserId)>;

// The pupil of `file`. For <home>/Solfanterra/Résultats.txt: the owner of <home> when that
// account's home is <home> (or bears its name), else the folder's name (a copied tree whose
// owner is the teacher). For any other file: its name without the extension, or its folder's
// name when it is still called Résultats.txt.
Pupil pupilOfFile(const std::filesystem::path& file, const UserLookup& users);

// Whether `name` is the results file's name, as Linux, Windows copies and old archives spell it
// (é precomposed, decomposed or in Latin-1 bytes; any case).
bool isResultsFileName(std::string_view name);
// Whether `name` is the results folder's name, in any case.
bool isResultsFolderName(std::string_view name);

}  // namespace battues::summary

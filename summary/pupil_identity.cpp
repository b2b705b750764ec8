#include "summary/pupil_identity.h"

#include <cctype>
#include <system_error>
#include <vector>

#include "results/path_text.h"
#include "results/utf8_text.h"

namespace battues::summary {

namespace fs = std::filesystem;

namespace {

constexpr std::string_view results_folder_name = "solfanterra";
constexpr std::string_view results_file_stem = "résultats";

std::string lowerAscii(std::string_view text) {
    std::string lower(text);
    for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return lower;
}

// The name in lower case with every spelling of é (and É) made the precomposed UTF-8 é.
std::string foldedName(std::string_view name) {
    std::string lower = lowerAscii(name);
    std::string out;
    for (std::size_t i = 0; i < lower.size(); ++i) {
        const auto byte = static_cast<unsigned char>(lower[i]);
        if (byte == 0xC3 && i + 1 < lower.size() &&
            (static_cast<unsigned char>(lower[i + 1]) == 0xA9 ||
             static_cast<unsigned char>(lower[i + 1]) == 0x89)) {
            out += "é";
            ++i;
        } else if (byte == 0xE9 || byte == 0xC9) {
            out += "é";
        } else if (lower[i] == 'e' && i + 2 < lower.size() &&
                   static_cast<unsigned char>(lower[i + 1]) == 0xCC &&
                   static_cast<unsigned char>(lower[i + 2]) == 0x81) {
            out += "é";
            i += 2;
        } else {
            out += lower[i];
        }
    }
    return out;
}

// Names are shown and exported as UTF-8, whatever bytes the folder was named with.
std::string utf8Name(const fs::path& path) { return utf8PathText(path.filename()); }

std::string stemOf(const fs::path& file) { return utf8PathText(file.stem()); }

bool sameFolder(const fs::path& a, const fs::path& b) {
    std::error_code error;
    return fs::equivalent(a, b, error);
}

}  // namespace

bool isResultsFileName(std::string_view name) {
    const std::string folded = foldedName(name);
    return folded == "résultats.txt" || folded == "resultats.txt";
}

bool isResultsFolderName(std::string_view name) { return lowerAscii(name) == results_folder_name; }

Pupil pupilOfFile(const fs::path& file, const UserLookup& users) {
    Pupil pupil;
    const fs::path folder = file.parent_path();
    if (isResultsFolderName(utf8Name(folder)) && !folder.parent_path().empty()) {
        const fs::path home = folder.parent_path();
        const std::string home_name = utf8Name(home);
        pupil.account = home_name;
        if (const std::optional<UserId> owner_id = folderOwner(home)) {
            if (const std::optional<UserEntry> owner = users(*owner_id);
                owner && (owner->account == home_name || sameFolder(owner->home, home))) {
                pupil.account = owner->account;
                pupil.fullName = owner->fullName;
            }
        }
        if (!pupil.account.empty()) return pupil;
    }
    const std::string stem = stemOf(file);
    // The name's own bytes, where a Latin-1 é still reads as one.
    const std::string folded_stem = foldedName(nativeBytes(file.stem()));
    const bool still_named_results =
        folded_stem == results_file_stem || folded_stem == "resultats";
    pupil.account = still_named_results && !utf8Name(folder).empty() ? utf8Name(folder) : stem;
    return pupil;
}

}  // namespace battues::summary

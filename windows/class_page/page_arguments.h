#pragma once
// What battues-bilan-page.exe is told on its command line (UTF-16, as Windows gives it):
//   battues-bilan-page.exe [DOSSIER [FICHIER.html]]
// A folder given is not asked for, nor a page file given; "/?" (or -h, --help, --aide) asks
// for the usage. The Start menu's entry gives nothing: both are asked with Windows' dialogs.

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace battues::win32 {

struct PageArguments {
    std::optional<std::filesystem::path> folder;
    std::optional<std::filesystem::path> pageFile;
    bool usage = false;  // the usage was asked for, or the line is not understood
    std::string error;   // French, when the line is not understood
};

PageArguments parsePageArguments(const std::vector<std::wstring>& arguments);

// The usage, in French, for the program's box.
std::string pageUsageText();

}  // namespace battues::win32

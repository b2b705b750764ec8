/*
 * Finds where the dialogs start: the default results folder if it is a directory, else Documents,
 * or no value when Windows gives none.
 */
#include "windows/class_page/page_places.h"

#include <windows.h>
#include <knownfolders.h>
#include <objbase.h>
#include <shlobj.h>

#include <system_error>

#include "summary/system_accounts.h"

namespace battues::win32 {

namespace fs = std::filesystem;

std::optional<fs::path> documentsFolder() {
    PWSTR found = nullptr;
    const HRESULT got = SHGetKnownFolderPath(FOLDERID_Documents, KF_FLAG_DEFAULT, nullptr, &found);
    std::optional<fs::path> folder;
    if (SUCCEEDED(got) && found != nullptr) folder = fs::path(std::wstring(found));
    // Frees the shell's string once copied, and after a failure too: CoTaskMemFree accepts null.
    CoTaskMemFree(found);
    return folder;
}

std::optional<fs::path> resultsDialogStart() {
    const fs::path results = summary::defaultSummarySource();
    std::error_code error;
    if (fs::is_directory(results, error)) return results;
    return documentsFolder();
}

}  // namespace battues::win32

#pragma once
// Windows' own dialogs for the class page: the folder of collected results (IFileOpenDialog
// picking a folder) and the page's file (IFileSaveDialog, which asks before replacing a file).
// COM must be initialised on the calling thread (apartment-threaded).

#include <windows.h>

#include <filesystem>
#include <optional>
#include <string>

namespace battues::win32 {

struct DialogChoice {
    std::optional<std::filesystem::path> path;  // what the user chose
    HRESULT failure = S_OK;                     // why the dialog could not be shown or read
    bool cancelled() const { return !path && SUCCEEDED(failure); }
};

DialogChoice chooseResultsFolder(const std::wstring& title,
                                 const std::optional<std::filesystem::path>& start);

DialogChoice choosePageFile(const std::wstring& title,
                            const std::optional<std::filesystem::path>& folder,
                            const std::wstring& proposedName);

}  // namespace battues::win32

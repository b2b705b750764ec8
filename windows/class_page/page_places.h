#pragma once
// Where the class page's dialogs start: the computer's results folder, C:\Solfanterra, when
// it exists (else the user's Documents), and the page proposed in the user's Documents.

#include <filesystem>
#include <optional>

namespace battues::win32 {

inline constexpr const wchar_t* proposed_page_name = L"Bilan de la classe.html";

// The user's Documents, as the shell knows it (FOLDERID_Documents); nothing if it does not tell.
std::optional<std::filesystem::path> documentsFolder();

// The folder the folder dialog opens on.
std::optional<std::filesystem::path> resultsDialogStart();

}  // namespace battues::win32

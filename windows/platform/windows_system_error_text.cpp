// The reasons of Win32 error codes: the program's own French for the failures a teacher meets
// (a missing file or folder, no right, a file another program holds, a full disk...), Windows'
// own words for the others, in French when Windows has them, followed by the code to look up.
#include <windows.h>

#include <string>

#include "results/system_error_text.h"
#include "windows/platform/system_error_codes.h"
#include "windows/platform/utf16.h"

namespace battues {

namespace {

struct UsualReason {
    DWORD code;
    const char* text;
};

constexpr UsualReason usual_reasons[] = {
    {ERROR_FILE_NOT_FOUND, "fichier introuvable"},
    {ERROR_PATH_NOT_FOUND, "dossier introuvable"},
    {ERROR_ACCESS_DENIED, "accès refusé"},
    {ERROR_SHARING_VIOLATION, "fichier ouvert par un autre programme"},
    {ERROR_LOCK_VIOLATION, "fichier verrouillé par un autre programme"},
    {ERROR_DISK_FULL, "disque plein"},
    {ERROR_HANDLE_DISK_FULL, "disque plein"},
    {ERROR_WRITE_PROTECT, "disque protégé en écriture"},
    {ERROR_NOT_READY, "lecteur non prêt"},
    {ERROR_BAD_NETPATH, "chemin réseau introuvable"},
    {ERROR_NETNAME_DELETED, "le partage réseau n'est plus disponible"},
    {ERROR_INVALID_NAME, "nom de fichier ou de dossier incorrect"},
    {ERROR_FILENAME_EXCED_RANGE, "nom trop long"},
    {ERROR_DIRECTORY, "ce n'est pas un dossier"},
    {win32::error_directory_not_supported, "c'est un dossier"},
    {ERROR_CANT_RESOLVE_FILENAME, "liens symboliques en boucle"},
    {ERROR_BROKEN_PIPE, "aucun programme ne lit ce tube"},
    {ERROR_NO_DATA, "aucun programme ne lit ce tube"},
    {ERROR_PIPE_NOT_CONNECTED, "aucun programme ne lit ce tube"},
    {ERROR_FILE_EXISTS, "le fichier existe déjà"},
    {ERROR_ALREADY_EXISTS, "le fichier existe déjà"},
    {ERROR_NOT_ENOUGH_MEMORY, "mémoire insuffisante"},
    {ERROR_OUTOFMEMORY, "mémoire insuffisante"},
};

// Windows' message for `code` in `language` (0: Windows' own choice), without its final
// period and line break; empty when it has none.
std::wstring windowsMessage(DWORD code, DWORD language) {
    wchar_t* buffer = nullptr;
    const DWORD length = FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
        nullptr, code, language, reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
    if (length == 0 || buffer == nullptr) return {};
    std::wstring text(buffer, length);
    LocalFree(buffer);
    while (!text.empty() && (text.back() == L'\r' || text.back() == L'\n' || text.back() == L' ' ||
                             text.back() == L'.'))
        text.pop_back();
    return text;
}

}  // namespace

SystemErrorKind systemErrorKind(int system_error) {
    switch (static_cast<DWORD>(system_error)) {
        case ERROR_ACCESS_DENIED: return SystemErrorKind::access_denied;
        case win32::error_directory_not_supported: return SystemErrorKind::is_a_directory;
        case ERROR_BROKEN_PIPE:
        case ERROR_NO_DATA:
        case ERROR_PIPE_NOT_CONNECTED: return SystemErrorKind::pipe_without_reader;
        default: return SystemErrorKind::other;
    }
}

std::string systemErrorText(int system_error) {
    const auto code = static_cast<DWORD>(system_error);
    for (const UsualReason& reason : usual_reasons)
        if (reason.code == code) return reason.text;
    const std::string number = "erreur Windows " + std::to_string(code);
    std::wstring message = windowsMessage(code, MAKELANGID(LANG_FRENCH, SUBLANG_FRENCH));
    if (message.empty()) message = windowsMessage(code, 0);
    if (message.empty()) return number;
    return win32::toUtf8(message) + ", " + number;
}

}  // namespace battues

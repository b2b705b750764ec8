// battues-bilan-page.exe: the class's page from the Start menu's "Bilan de la classe", by mouse
// alone. A window program (no console ever shows): it asks for the folder of collected results
// and where to write the page with Windows' own dialogs, writes the page, and opens it in the
// default browser. Every failure is told in a French box. A folder and a page file given on
// the command line are not asked for (pageUsageText).
#include <windows.h>
#include <objbase.h>
#include <shellapi.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "results/system_error_text.h"
#include "summary/class_page.h"
#include "summary/command_line.h"
#include "windows/class_page/page_arguments.h"
#include "windows/class_page/page_places.h"
#include "windows/class_page/shell_dialogs.h"
#include "windows/platform/com_apartment.h"
#include "windows/platform/utf16.h"

namespace {

namespace fs = std::filesystem;
using battues::summary::ExitCode;
using battues::win32::toUtf16;
using battues::win32::toUtf8;

constexpr const wchar_t* box_title = L"Bilan de la classe";

void showBox(const std::string& text, UINT icon) {
    MessageBoxW(nullptr, toUtf16(text).c_str(), box_title, MB_OK | icon | MB_SETFOREGROUND);
}

int failWith(const std::string& text) {
    showBox(text, MB_ICONERROR);
    return static_cast<int>(ExitCode::failure);
}

// A COM failure as a teacher can report it: Windows' reason when it is a Win32 code.
std::string comReason(HRESULT failure) {
    if (HRESULT_FACILITY(failure) == FACILITY_WIN32)
        return battues::systemErrorText(static_cast<int>(HRESULT_CODE(failure)));
    char code[16];
    std::snprintf(code, sizeof code, "0x%08lX", static_cast<unsigned long>(failure));
    return std::string("erreur Windows ") + code;
}

std::vector<std::wstring> commandLineArguments() {
    std::vector<std::wstring> arguments;
    int count = 0;
    LPWSTR* given = CommandLineToArgvW(GetCommandLineW(), &count);
    if (given == nullptr) return arguments;
    for (int i = 1; i < count; ++i) arguments.emplace_back(given[i]);
    LocalFree(given);
    return arguments;
}

// A name made whole, so that the browser and the box name the file wherever the program ran.
fs::path wholePath(const fs::path& path) {
    std::error_code error;
    fs::path whole = fs::absolute(path, error);
    return error ? path : whole;
}

// Why the shell did not open the page: ShellExecute's own codes below 32 are Win32 codes but
// for its association failures.
std::string openingReason(INT_PTR code) {
    if (code == SE_ERR_NOASSOC || code == SE_ERR_ASSOCINCOMPLETE)
        return "aucun programme n'est choisi pour ouvrir les pages web";
    return battues::systemErrorText(static_cast<int>(code));
}

// Opens the page as a double-click in the Explorer would: in the default browser.
void openInBrowser(const fs::path& page) {
    const auto opened = reinterpret_cast<INT_PTR>(
        ShellExecuteW(nullptr, L"open", page.c_str(), nullptr, nullptr, SW_SHOWNORMAL));
    if (opened > 32) return;
    showBox("La page est enregistrée ici :\n" + toUtf8(page.wstring()) +
                "\n\nLe navigateur n'a pas pu l'ouvrir (" + openingReason(opened) +
                ") : ouvrez ce fichier depuis l'Explorateur.",
            MB_ICONWARNING);
}

int run() {
    const battues::win32::PageArguments arguments =
        battues::win32::parsePageArguments(commandLineArguments());
    if (arguments.usage) {
        if (arguments.error.empty()) {
            showBox(battues::win32::pageUsageText(), MB_ICONINFORMATION);
            return static_cast<int>(ExitCode::success);
        }
        showBox(arguments.error + "\n\n" + battues::win32::pageUsageText(), MB_ICONERROR);
        return static_cast<int>(ExitCode::usage);
    }
    // The shell's dialogs run on COM, in a single-threaded apartment.
    const battues::win32::ComApartment com(COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE);
    if (FAILED(com.result()))
        return failWith("Windows n'a pas pu préparer ses fenêtres de choix (" + comReason(com.result()) + ").");

    fs::path folder;
    if (arguments.folder) {
        folder = *arguments.folder;
    } else {
        const battues::win32::DialogChoice chosen = battues::win32::chooseResultsFolder(
            L"Choisir le dossier des résultats recueillis", battues::win32::resultsDialogStart());
        if (chosen.cancelled()) return static_cast<int>(ExitCode::success);
        if (!chosen.path)
            return failWith("La fenêtre de choix du dossier n'a pas pu s'ouvrir (" + comReason(chosen.failure) + ").");
        folder = *chosen.path;
    }

    fs::path page;
    if (arguments.pageFile) {
        page = *arguments.pageFile;
    } else {
        const battues::win32::DialogChoice chosen = battues::win32::choosePageFile(
            L"Enregistrer le bilan de la classe", battues::win32::documentsFolder(),
            battues::win32::proposed_page_name);
        if (chosen.cancelled()) return static_cast<int>(ExitCode::success);
        if (!chosen.path)
            return failWith("La fenêtre d'enregistrement n'a pas pu s'ouvrir (" + comReason(chosen.failure) + ").");
        page = *chosen.path;
    }

    folder = wholePath(folder);
    page = wholePath(page);
    const battues::summary::ClassPageOutcome made = battues::summary::makeClassPage({folder}, page);
    if (!made.failure.empty()) {
        std::string text = "La page du bilan n'a pas été écrite.\n\n" + made.failure;
        // Which folder was not there, as the console's summary names it.
        for (const battues::summary::Problem& problem : made.problems)
            if (problem.kind == battues::summary::ProblemKind::missing_source)
                text += "\n" + battues::summary::problemText(problem);
        return failWith(text);
    }
    openInBrowser(page);
    return static_cast<int>(ExitCode::success);
}

}  // namespace

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
    try {
        return run();
    } catch (const std::exception& error) {
        // Nothing else tells the teacher: this program has no console.
        return failWith(std::string("Le bilan s'est arrêté sur une erreur : ") + error.what());
    }
}

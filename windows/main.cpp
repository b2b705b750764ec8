// Start-up and shutdown order on Windows: the exercise file named on the command line, if any,
// is read first (a file that cannot be used is told and ends the program before anything else:
// the pupil who opened it learns at once what is wrong with the file, not that the computer has
// no instrument); then the MIDI output (so that its "no instrument" box comes before any
// window), then the exercise and its window, then the message loop; at the end the window is
// destroyed and the MIDI output is silenced and closed last.
#include <windows.h>
#include <commctrl.h>
#include <objbase.h>

#include <shellapi.h>

#include <filesystem>
#include <iostream>
#include <memory>
#include <vector>

#include "common/locale_format.h"
#include "common/system_clock.h"
#include "exercise/exercise_choice.h"
#include "exercise/exercise_setup.h"
#include "exercise/program_usage.h"
#include "midi/tmidi.h"
#include "results/file_system.h"
#include "results/path_text.h"
#include "results/results_file.h"
#include "windows/platform/utf16.h"
#include "windows/sound_port.h"
#include "windows/window/main_form.h"
#include "windows/window/message_pump.h"
#include "windows/window/keys_during_waits.h"

namespace {

// A plain modal box with one OK button and no icon, shown before any window.
void showNoDeviceBox(const std::string& text) {
    MessageBoxW(nullptr, battues::win32::toUtf16(text).c_str(), battues::win32::window_title,
                MB_OK);
}

// An error box, shown before any window.
void showUnusableExerciseBox(const std::string& text) {
    MessageBoxW(nullptr, battues::win32::toUtf16(text).c_str(), battues::win32::window_title,
                MB_OK | MB_ICONERROR);
}

// The file names on the command line, in UTF-16 as Windows gives them (the association's
// "%1" arrives quoted, spaces and all, as one argument).
std::vector<std::filesystem::path> fileArguments() {
    std::vector<std::filesystem::path> files;
    int count = 0;
    LPWSTR* arguments = CommandLineToArgvW(GetCommandLineW(), &count);
    if (arguments == nullptr) return files;
    for (int i = 1; i < count; ++i) files.emplace_back(std::wstring(arguments[i]));
    LocalFree(arguments);
    return files;
}

// The usage text, naming the guides the installer puts in Aide\ beside the program. A GUI
// program's console output would come after the console's next prompt, so it is a message box;
// only a standard output redirected to a file or a pipe (`battues.exe --help > aide.txt`) gets
// the text itself, in UTF-8.
void showUsage() {
    std::wstring program(MAX_PATH, L'\0');
    program.resize(GetModuleFileNameW(nullptr, program.data(), static_cast<DWORD>(program.size())));
    const std::filesystem::path guides = std::filesystem::path(program).parent_path() / L"Aide";
    const std::string usage = battues::programUsage(
        battues::utf8PathText(guides / L"guide-eleve.html"),
        battues::utf8PathText(guides / L"guide-enseignant.html"),
        battues::utf8PathText(battues::defaultResultsFile()));
    const HANDLE output = GetStdHandle(STD_OUTPUT_HANDLE);
    const DWORD type = output == nullptr || output == INVALID_HANDLE_VALUE ? FILE_TYPE_UNKNOWN
                                                                          : GetFileType(output);
    if (type == FILE_TYPE_DISK || type == FILE_TYPE_PIPE) {
        DWORD written = 0;
        WriteFile(output, usage.data(), static_cast<DWORD>(usage.size()), &written, nullptr);
        return;
    }
    MessageBoxW(nullptr, battues::win32::toUtf16(usage).c_str(), battues::win32::window_title,
                MB_OK | MB_ICONINFORMATION);
}

// The screen readers' objects and the tooltips need COM and the common controls.
class DesktopServices {
public:
    DesktopServices() : com_(SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED))) {
        const INITCOMMONCONTROLSEX controls{sizeof(INITCOMMONCONTROLSEX), ICC_BAR_CLASSES};
        InitCommonControlsEx(&controls);
    }
    ~DesktopServices() {
        if (com_) CoUninitialize();
    }
    DesktopServices(const DesktopServices&) = delete;
    DesktopServices& operator=(const DesktopServices&) = delete;

private:
    bool com_;
};

}  // namespace

int WINAPI wWinMain(HINSTANCE module, HINSTANCE, PWSTR, int) {
    const std::vector<std::filesystem::path> arguments = fileArguments();
    for (const std::filesystem::path& argument : arguments) {
        if (!battues::isUsageOption(battues::win32::toUtf8(argument.wstring()))) continue;
        showUsage();
        return 0;
    }
    const DesktopServices services;
    battues::ExerciseChoice choice = battues::chooseExercise(arguments);
    if (!choice.ok()) {
        std::cerr << "battues: " << choice.error << '\n';  // for a teacher who tries it in a console
        showUnusableExerciseBox(choice.error);
        return battues::unusable_exercise_exit_status;
    }
    battues::SystemClock clock;
    // Often enough that a screen reader, which asks a dozen questions for one focus move,
    // keeps up with the keys while a metre plays; the arrows are taken at the same pace.
    constexpr std::chrono::milliseconds wait_service_period{1};
    clock.runWhileWaiting(battues::win32::serveDuringWait, wait_service_period);
    std::unique_ptr<battues::SequencedPort> port = battues::win32::makeProgramPort(std::cerr);
    battues::TMidi midi(*port, clock, showNoDeviceBox);
    const battues::SystemLocaleFormat locale;
    {
        const std::unique_ptr<battues::ExerciseSession> session = battues::startExercise(
            {std::move(choice.settings), midi, clock, locale, battues::defaultResultsFile()});
        battues::win32::TForm1 form(module, *session);
        // The session's end: the line is saved by now. The sound is silenced and its port torn
        // down (its stream's thread joined, its audio client released) before the process ends
        // itself, rather than be ended from outside while that thread still runs.
        form.setSessionEndExit([&midi, &port] {
            midi.ferme();
            port.reset();
            std::cerr.flush();
            ExitProcess(0);
        });
        form.showCentred();
        // The stream is made and left paused meanwhile, on the port's own thread: the first
        // question then starts it as fast as one after a silence.
        port->prepareOutput();
        battues::win32::runMessageLoop();
    }
    midi.ferme();
    return 0;
}

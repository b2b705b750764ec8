// Start-up and shutdown order on Windows: the MIDI output first (so that its "no instrument"
// box comes before any window), then the window and its exercise, then the message loop; at
// the end the window is destroyed and the MIDI output is silenced and closed last.
#include <windows.h>
#include <commctrl.h>
#include <objbase.h>

#include <iostream>

#include "common/locale_format.h"
#include "common/system_clock.h"
#include "midi/tmidi.h"
#include "results/results_file.h"
#include "windows/platform/utf16.h"
#include "windows/sound_port.h"
#include "windows/window/main_form.h"
#include "windows/window/message_pump.h"
#include "windows/window/screen_reader_queries.h"

namespace {

// A plain modal box with one OK button and no icon, shown before any window.
void showNoDeviceBox(const std::string& text) {
    MessageBoxW(nullptr, battues::win32::toUtf16(text).c_str(), battues::win32::window_title,
                MB_OK);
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
    const DesktopServices services;
    battues::SystemClock clock;
    // Often enough that a screen reader, which asks a dozen questions for one focus move,
    // keeps up with the keys while a metre plays.
    constexpr std::chrono::milliseconds screen_reader_answer_period{1};
    clock.runWhileWaiting(battues::win32::answerScreenReaderQueries, screen_reader_answer_period);
    const std::unique_ptr<battues::SequencedPort> port = battues::win32::makeProgramPort(std::cerr);
    battues::TMidi midi(*port, clock, showNoDeviceBox);
    const battues::SystemLocaleFormat locale;
    {
        battues::win32::TForm1 form(module, midi, clock, locale, battues::defaultResultsFile());
        form.showCentred();
        // The stream is made and left paused meanwhile, on the port's own thread: the first
        // question then starts it as fast as one after a silence.
        port->prepareOutput();
        battues::win32::runMessageLoop();
    }
    midi.ferme();
    return 0;
}

#pragma once
// The end of the Windows session (a logout, a shutdown or a restart, an installer's restart
// manager): the pupil's exercise is saved before the program goes, while Windows' shutdown
// screen shows why the program holds the session, and whoever looks at standard error reads
// what became of the line.

#include <windows.h>

#include <functional>
#include <ostream>
#include <string>

#include "exercise/exercise.h"

namespace battues::win32 {

class SessionEnd {
public:
    // What holds the session's end with a reason Windows shows on its "this app is preventing
    // shutdown" screen, and lets it go; a seam, so that tests read the reason.
    struct Hold {
        std::function<void(const std::wstring& reason)> show;
        std::function<void()> release;
    };
    // Windows' own hold on `window` (ShutdownBlockReasonCreate and ShutdownBlockReasonDestroy).
    static Hold systemHold(HWND window);

    // `show_error` shows a failed save's message as the quit button's does; `diagnostics` hears
    // what became of the exercise's line.
    SessionEnd(Exercise& exercise, Hold hold, std::function<void(const std::string&)> show_error,
               std::ostream& diagnostics);

    // WM_QUERYENDSESSION. Stops a playback in progress and saves the line once, holding the
    // session meanwhile. True lets the session end. False when the save failed: the hold then
    // stays up saying so, and the error is shown once control is back in the message loop, so
    // that Windows has its answer at once and the pupil or the teacher sees why.
    bool queryEnd();
    // WM_ENDSESSION, `ending` its wParam. Ending, the line is saved now if it is not yet (a
    // refusal overridden); the process may be ended as soon as this returns. True when the
    // program must close: the session ends, or a cancelled one had already saved the line (a
    // line per run: no later answer could be written).
    bool ended(bool ending);
    // The error a refused session end has still to show (posted by queryEnd).
    void showPendingError();

    void setHold(Hold hold) { hold_ = std::move(hold); }
    void setDiagnostics(std::ostream& diagnostics) { diagnostics_ = &diagnostics; }

private:
    ExitSave saveHolding();
    void tell(const char* moment, const ExitSave& outcome);

    Exercise& exercise_;
    Hold hold_;
    std::function<void(const std::string&)> show_error_;
    std::ostream* diagnostics_;
    std::string pending_error_;
    bool saved_at_session_end_ = false;
    bool told_ = false;  // the query of the session end now under way told its outcome
};

}  // namespace battues::win32

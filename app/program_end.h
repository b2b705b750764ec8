#pragma once
// A close that cannot wait (a signal, the desktop session's end): the exercise's line is tried
// once with no box, what became of it is told on the diagnostics stream, and the program ends
// as soon as control is back in its message loop.

#include <ostream>
#include <string>

#include "exercise/exercise.h"

namespace battues {

class TForm1;

// The program's exit status after such a close.
enum ExitStatus : int {
    exit_line_safe = 0,    // the line was saved, or had been, or there was none to save
    exit_save_failed = 1,  // the exercise's line could not be saved
};

// The report's line, in the manner of the sound log's: "battues exit <cause>: <what became of
// the line>", `cause` being "on SIGTERM" or "at the session's end".
std::string exitReport(const std::string& cause, const ExitSave& save);

class ProgramEnd {
public:
    ProgramEnd(TForm1& form, std::ostream& report) : form_(form), report_(report) {}

    // Stops a playback in progress, tries the save, reports it, closes the window without a box
    // and ends the message loop. Any call after the first does nothing.
    void endNow(const std::string& cause);
    bool ending() const { return ending_; }
    // What main returns: exit_save_failed when the save of the end failed.
    int exitStatus() const { return status_; }

private:
    TForm1& form_;
    std::ostream& report_;
    bool ending_ = false;
    int status_ = exit_line_safe;
};

}  // namespace battues

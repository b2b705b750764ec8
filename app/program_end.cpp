#include "app/program_end.h"

#include <QCoreApplication>

#include "app/main_window.h"

namespace battues {

std::string exitReport(const std::string& cause, const ExitSave& save) {
    std::string what;
    switch (save.outcome) {
        case ExitSave::Outcome::nothing_to_save: what = "no question was asked, nothing to save"; break;
        case ExitSave::Outcome::saved: what = "the exercise's line is saved"; break;
        case ExitSave::Outcome::already_saved: what = "the exercise's line was already saved"; break;
        case ExitSave::Outcome::failed: what = "the exercise's line could not be saved: " + save.reason; break;
    }
    return "battues exit " + cause + ": " + what;
}

void ProgramEnd::endNow(const std::string& cause) {
    if (ending_) return;
    ending_ = true;
    const ExitSave save = form_.exercise().saveBeforeExit();
    report_ << exitReport(cause, save) << '\n' << std::flush;
    if (save.outcome == ExitSave::Outcome::failed) status_ = exit_save_failed;
    form_.closeAtOnce();
    // The program ends here whatever the window's close did (a box open over it, the last-window
    // rule turned off): every loop, a box's included, ends once control is back in it, and main
    // returns our status.
    QCoreApplication::exit(status_);
}

}  // namespace battues

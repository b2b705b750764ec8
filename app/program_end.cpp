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
    // The close may not take (a close of the window already under way, a box open over it):
    // the loop ends all the same once control is back in it; main returns our status.
    QCoreApplication::exit(status_);
}

}  // namespace battues

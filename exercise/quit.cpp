// Quitting: the results line at most once, then the window closes.
#include "exercise/exercise.h"
#include "results/results_file.h"

namespace battues {

void Exercise::BitBtn5Click() {
    // Stop a playback in progress, so the program ends now rather than after the metre.
    record_.arret = true;
    if (record_.nbquestions > 0 && !results_saved_) {
        try {
            Sauveresul();
        } catch (const ResultsFileError& error) {
            view_.showError(error.what());
            return;
        }
        results_saved_ = true;
    }
    view_.closeWindow();
}

void Exercise::Sauveresul() {
    appendResultsLine(results_file_, [&] {
        const ResultsLineValues line{clock_.localNow(), record_,
                                     record_.reflexion / record_.nbquestions};
        return exerciseLine(line, locale_);
    });
}

void Exercise::windowClosing() { record_.arret = true; }

}  // namespace battues

// Quitting: the results line at most once per run, however the program is closed.
#include "exercise/exercise.h"
#include "exercise/outcome_speech.h"
#include "results/results_file.h"

namespace battues {

void Exercise::BitBtn5Click() {
    if (saveAndTell()) view_.closeWindow();
}

bool Exercise::windowClosing() { return saveAndTell(); }

bool Exercise::saveAndTell() {
    const bool anything_to_save = record_.nbquestions > 0;
    if (!saveOnQuit()) return false;
    // The playback is told to stop by now, so this is told at once.
    speech_.say(anything_to_save ? resultsSavedSpeech() : nothingToSaveSpeech());
    return true;
}

bool Exercise::saveOnQuit() {
    // Stop a playback in progress, so the program ends now rather than after the metre.
    record_.arret = true;
    if (record_.nbquestions > 0 && !results_saved_) {
        try {
            Sauveresul();
        } catch (const ResultsFileError& error) {
            view_.showError(error.what());
            return false;
        }
        results_saved_ = true;
    }
    closing_ = true;
    return true;
}

ExitSave Exercise::saveBeforeExit() {
    record_.arret = true;
    if (record_.nbquestions == 0) return {ExitSave::Outcome::nothing_to_save, {}};
    if (results_saved_) return {ExitSave::Outcome::already_saved, {}};
    try {
        Sauveresul();
    } catch (const ResultsFileError& error) {
        return {ExitSave::Outcome::failed, error.what()};
    }
    results_saved_ = true;
    return {ExitSave::Outcome::saved, {}};
}

void Exercise::Sauveresul() {
    appendResultsLine(results_file_, [&] {
        // A teacher's exercise names itself in the line; the full exercise has no name.
        const ResultsLineValues line{clock_.localNow(), record_,
                                     record_.reflexion / record_.nbquestions, settings_.name};
        return exerciseLine(line, locale_);
    });
}

}  // namespace battues

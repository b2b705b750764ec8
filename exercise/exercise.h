#pragma once
// The exercise: the score record and the operations of the question cycle that the window's
// controls run. The window forwards its events here and implements ExerciseView.

#include <filesystem>
#include <string>

#include "common/clock.h"
#include "common/locale_format.h"
#include "common/uniform_draw.h"
#include "exercise/exercise_settings.h"
#include "exercise/exercise_view.h"
#include "exercise/score_record.h"
#include "exercise/speech_gate.h"
#include "midi/tmidi.h"
#include "rhythm/rhythm_player.h"

namespace battues {

// What became of the exercise's line at a close that cannot wait.
struct ExitSave {
    enum class Outcome {
        nothing_to_save,  // no question was asked
        saved,            // the line was written now
        already_saved,    // the quit button or an earlier close wrote it
        failed,           // the save failed: `reason` says why, in French
    };
    Outcome outcome;
    std::string reason;
};

class Exercise {
public:
    // `settings`: what the exercise asks; the full exercise (all 30 metres once) by default.
    Exercise(ExerciseView& view, TMidi& midi, Clock& clock, const LocaleFormat& locale,
             std::filesystem::path results_file,
             ExerciseSettings settings = ExerciseSettings::full());

    // --- scoreboard (scoreboard.cpp) ---
    // The end of the window's creation: hidden labels emptied, init, Label9 emptied,
    // highlight hidden, pending messages processed.
    void exerciseStart();
    void init();
    void affiche();
    void note();
    void maj();

    // --- answer board (answer_board.cpp) ---
    // A mouse press on the board picture (picture coordinates) or on the window's margin
    // (window coordinates): stops the playback, maps the press to a cell, checks the answer.
    // A press on a drawing the exercise does not ask does nothing at all.
    void FormMouseDown(int x, int y);
    // Whether board cell `cell` (1..30) is a metre the exercise asks: the window dims the others.
    bool cellAsked(std::int32_t cell) const { return settings_.asks(cell); }
    void inversionvideo();

    // --- question cycle (question_cycle.cpp) ---
    void BitBtn1Click();  // question button: ask and play the next metre
    void verifie();       // answer check of a board press
    void BitBtn3Click();  // STOP: give the question up
    void BitBtn4Click();  // loudspeaker: replay the metre
    void Audition();      // plays the current metre

    // --- screen readers (question_cycle.cpp) ---
    // Tell the keys (at the start, after the window's name, and on F1) and the whole scoreboard
    // in one sentence (the scoreboard key). Held while a metre sounds, as every text the
    // exercise tells (exercise/speech_gate.h).
    void tellKeys();
    void tellScoreboard();

    // --- quitting (quit.cpp) ---
    // Quit button: stops the playback, saves the exercise's line once when a question was
    // asked, tells "Résultats enregistrés" (or that nothing was to save), then closes the
    // window, which should let a screen reader speak it first; a failed save shows its error
    // and keeps the window open.
    void BitBtn5Click();
    // Appends the exercise's line to the results file; throws ResultsFileError.
    void Sauveresul();
    // A close that can wait for the pupil (the window manager's, Windows' WM_CLOSE, a session
    // end that can be held): the quit button's save and its words, without its close. True
    // when the window may close; false when the save failed, its error shown, and the window
    // must stay.
    bool windowClosing();
    // A close that cannot wait (a signal, a session that ends now): stops the playback and
    // tries the save once, with no box; the caller says what became of it.
    ExitSave saveBeforeExit();

    ScoreRecord& record() { return record_; }
    const ScoreRecord& record() const { return record_; }
    CurrentMetre& metre() { return metre_; }
    const ExerciseSettings& settings() const { return settings_; }
    // Whether another question can still be asked: the full exercise's order has 30 metres; a
    // teacher's exercise asks its number of questions.
    bool questionsRemain() const;

private:
    // Stops a playback in progress and writes the exercise's line once per run when a
    // question was asked; false with the error shown when the save failed.
    bool saveOnQuit();
    // The same, then tells a screen reader what became of the results.
    bool saveAndTell();

    std::string separator() const { return locale_.decimalSeparator(); }
    // The metre of the next question, after the one just taken: a teacher's set draws its next
    // round once the last is used up.
    void advanceOrder();
    enum class Outcome { right, given_up };
    // Shows the closed question's answer under the board and tells it with the grade; after the
    // last question, tells that the exercise is over with the whole scoreboard, and for a
    // teacher's exercise shows it with its grade and disables the question button.
    // `told`: the outcome was told already, as soon as it was decided.
    void showOutcome(const std::string& answer, Outcome outcome, bool told = false);
    // The grade note() will compute once `more_right` right answers and `more_answers` answers
    // are counted: told before the signals, which the counters follow.
    double gradeAfter(std::int32_t more_right, std::int32_t more_answers) const;

    ExerciseView& view_;
    TMidi& midi_;
    Clock& clock_;
    const LocaleFormat& locale_;
    std::filesystem::path results_file_;
    RhythmPlayer player_;
    const ExerciseSettings settings_;
    // Every text told to screen readers goes through it; declared after the record it reads.
    // The full exercise keeps its order build and its end as they always were.
    const bool full_exercise_;
    // The question order's draws, seeded afresh by every init().
    SeededDraw order_draw_{0};

    ScoreRecord record_;
    SpeechGate speech_{[this](const std::string& text) { view_.announce(text); },
                       [this] { return record_.arret; }};
    CurrentMetre metre_;
    // Set while a right answer is being closed: a press or STOP handled in its message
    // processing only stops the playback.
    bool closing_right_answer_ = false;
    // The exercise's line has been written: a run writes it at most once.
    bool results_saved_ = false;
    // The quit button or a window's close was let through and the window goes: nothing new
    // starts. (A session's end may still be called off, so its save sets nothing here.)
    bool closing_ = false;
};

}  // namespace battues

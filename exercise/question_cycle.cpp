// The question cycle: ask, check the answer, give up, replay.
#include "common/number_text.h"
#include "exercise/exercise.h"
#include "exercise/outcome_speech.h"
#include "exercise/window_keys.h"
#include "exercise/question_order.h"
#include "exercise/scoreboard_speech.h"
#include "rhythm/metre_catalogue.h"

namespace battues {

bool Exercise::questionsRemain() const {
    if (full_exercise_) return record_.rang >= 1 && record_.rang <= metre_count;
    return record_.nbquestions < settings_.questionCount();
}

void Exercise::advanceOrder() {
    ++record_.rang;
    if (full_exercise_) return;
    // The round is used up: the next one is drawn now, so that ordre[rang] is always the
    // next question's metre, never the one just asked.
    if (record_.rang > static_cast<std::int32_t>(settings_.battues.size()) && questionsRemain())
        shuffleRound(settings_.battues, record_.battue, record_.ordre, record_.rang, order_draw_);
}

void Exercise::showOutcome(const std::string& answer, Outcome outcome, bool told) {
    const bool over = !questionsRemain();
    // The last outcome tells the whole scoreboard, its grade included.
    const std::string tail = over ? exerciseOverSpeech(record_, separator())
                                  : gradeSpeech(record_.moyenne, separator());
    const std::string speech = outcome == Outcome::right ? rightAnswerSpeech(answer, tail)
                                                         : givenUpSpeech(answer, tail);
    if (full_exercise_ || !over) {
        view_.setCaption(Caption::Label9, answer);
        if (!told) speech_.say(speech);
        return;
    }
    // A teacher's exercise is over: the question button stays in sight, disabled, so the
    // pupil sees that no question is left.
    view_.setButtonVisible(ExerciseButton::BitBtn1, true);
    view_.setButtonEnabled(ExerciseButton::BitBtn1, false);
    view_.setCaption(Caption::Label9, exerciseOverCaption(gradeText(record_.moyenne, separator())));
    if (!told) speech_.say(speech);
}

void Exercise::BitBtn1Click() {
    // After the last question the order offers no metre; the button is hidden or disabled by then.
    if (!questionsRemain()) return;
    view_.setCaption(Caption::Label9, "");
    view_.setHighlightVisible(false);
    view_.processMessages();
    // A close handled in that message processing (a quit key pressed right after the question
    // key) has saved the exercise as it stood: no question is asked then, and no metre plays on
    // after the window has gone.
    if (closing_) return;
    ++record_.nbquestions;
    affiche();
    record_.battue = record_.ordre[static_cast<std::size_t>(record_.rang)];
    posepro(record_.battue, metre_, clock_, settings_.tempo);
    view_.setButtonVisible(ExerciseButton::BitBtn1, false);
    view_.enableButton(ExerciseButton::BitBtn4);
    view_.setButtonVisible(ExerciseButton::BitBtn4, true);
    view_.setButtonVisible(ExerciseButton::BitBtn3, true);
    record_.attente = true;
    record_.arret = false;
    maj();
    record_.debut = record_.heure;
    advanceOrder();
    const std::string name = nombattue(record_.battue);
    if (!name.empty()) record_.reponse = name;
    // "question N" is not told: any speech here would cover the metre's first click, the one
    // that starts the cycle, and waiting for it to be heard would delay every metre. The clicks
    // answer the key, and the question's number is in the scoreboard's sentence.
    Audition();
}

void Exercise::verifie() {
    if (!record_.attente || closing_right_answer_) return;
    if (record_.battue == record_.clic) {
        closing_right_answer_ = true;
        maj();
        record_.fin = record_.heure;
        // Told as soon as it is decided, before the signal, with the grade it now has; the
        // last outcome waits for the counters, as it tells the whole scoreboard.
        const bool told_now = questionsRemain();
        if (told_now)
            speech_.say(rightAnswerSpeech(record_.reponse, gradeSpeech(gradeAfter(1, 1), separator())));
        midi_.bravo();
        inversionvideo();
        ++record_.nbjustes;
        affiche();
        view_.setButtonVisible(ExerciseButton::BitBtn3, false);
        record_.attente = false;
        closing_right_answer_ = false;
        if (questionsRemain()) view_.setButtonVisible(ExerciseButton::BitBtn1, true);
        note();
        showOutcome(record_.reponse, Outcome::right, told_now);
    } else {
        // Told before the signal, which holds the thread for half a second.
        speech_.say(wrongAnswerSpeech(gradeSpeech(gradeAfter(0, 1), separator())));
        midi_.erreur();
        ++record_.nbfausses;
        affiche();
        note();
    }
}

void Exercise::BitBtn3Click() {
    record_.arret = true;
    // STOP is meant for an open question only: one that is already closed, or being closed
    // by a right answer, is not given up as well.
    if (!record_.attente || closing_right_answer_) return;
    maj();
    record_.fin = record_.heure;
    ++record_.nbabandons;
    record_.attente = false;
    if (questionsRemain()) view_.setButtonVisible(ExerciseButton::BitBtn1, true);
    affiche();
    note();
    view_.setButtonVisible(ExerciseButton::BitBtn3, false);
    const std::int32_t question = record_.nbquestions;
    inversionvideo();
    // The question button, shown again above, may have asked the next question inside the
    // highlight's message processing: its metre's name must not be shown, nor the signal heard.
    if (record_.nbquestions != question) return;
    const std::string answer = nombattue(record_.battue);
    // Told before the signal, which holds the thread for half a second.
    showOutcome(answer, Outcome::given_up);
    midi_.hasard();
}

void Exercise::BitBtn4Click() {
    // Lights on the answer's drawing would give an open question away.
    PlaybackWatcher* lights = record_.attente ? nullptr : view_.closedQuestionLights(record_.battue);
    const SpeechGate::Metre sounding(speech_);
    player_.Audition(metre_, record_.arret, record_.nbquestions, lights);
}

void Exercise::Audition() {
    const SpeechGate::Metre sounding(speech_);
    player_.Audition(metre_, record_.arret, record_.nbquestions);
}

void Exercise::tellKeys() { speech_.say(keysSpeech()); }

void Exercise::tellScoreboard() { speech_.say(scoreboardSpeech(record_, separator())); }

}  // namespace battues

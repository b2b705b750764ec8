// The question cycle: ask, check the answer, give up, replay.
#include "exercise/exercise.h"
#include "exercise/outcome_speech.h"
#include "rhythm/metre_catalogue.h"

namespace battues {

bool Exercise::questionsRemain() const { return record_.rang >= 1 && record_.rang <= metre_count; }

void Exercise::BitBtn1Click() {
    // After the 30th question the order offers no metre; the button is hidden by then.
    if (!questionsRemain()) return;
    view_.setCaption(Caption::Label9, "");
    view_.setHighlightVisible(false);
    view_.processMessages();
    ++record_.nbquestions;
    affiche();
    record_.battue = record_.ordre[static_cast<std::size_t>(record_.rang)];
    posepro(record_.battue, metre_, clock_);
    view_.setButtonVisible(ExerciseButton::BitBtn1, false);
    view_.enableButton(ExerciseButton::BitBtn4);
    view_.setButtonVisible(ExerciseButton::BitBtn4, true);
    view_.setButtonVisible(ExerciseButton::BitBtn3, true);
    record_.attente = true;
    record_.arret = false;
    maj();
    record_.debut = record_.heure;
    ++record_.rang;
    const std::string name = nombattue(record_.battue);
    if (!name.empty()) record_.reponse = name;
    view_.announce(newQuestionSpeech(record_.nbquestions));
    Audition();
}

void Exercise::verifie() {
    if (!record_.attente || closing_right_answer_) return;
    if (record_.battue == record_.clic) {
        closing_right_answer_ = true;
        maj();
        record_.fin = record_.heure;
        midi_.bravo();
        inversionvideo();
        ++record_.nbjustes;
        affiche();
        view_.setButtonVisible(ExerciseButton::BitBtn3, false);
        record_.attente = false;
        closing_right_answer_ = false;
        if (questionsRemain()) view_.setButtonVisible(ExerciseButton::BitBtn1, true);
        note();
        view_.setCaption(Caption::Label9, record_.reponse);
        view_.announce(rightAnswerSpeech(record_.reponse, !questionsRemain()));
    } else {
        midi_.erreur();
        ++record_.nbfausses;
        affiche();
        note();
        view_.announce(wrongAnswerSpeech());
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
    view_.setCaption(Caption::Label9, answer);
    // Told before the signal, which holds the thread for half a second.
    view_.announce(givenUpSpeech(answer, !questionsRemain()));
    midi_.hasard();
}

void Exercise::BitBtn4Click() {
    // Lights on the answer's drawing would give an open question away.
    PlaybackWatcher* lights = record_.attente ? nullptr : view_.closedQuestionLights(record_.battue);
    player_.Audition(metre_, record_.arret, record_.nbquestions, lights);
}

void Exercise::Audition() { player_.Audition(metre_, record_.arret, record_.nbquestions); }

}  // namespace battues

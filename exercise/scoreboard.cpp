// The exercise start and the scoreboard: init, affiche, note, maj.
#include <utility>

#include "common/number_text.h"
#include "exercise/exercise.h"
#include "exercise/question_order.h"
#include "rhythm/metre_catalogue.h"

namespace battues {

namespace {
constexpr double seconds_per_day = 86400;
constexpr std::int32_t points = 20;
}  // namespace

Exercise::Exercise(ExerciseView& view, TMidi& midi, Clock& clock, const LocaleFormat& locale,
                   std::filesystem::path results_file, ExerciseSettings settings)
    : view_(view),
      midi_(midi),
      clock_(clock),
      locale_(locale),
      results_file_(std::move(results_file)),
      player_(
          midi, clock, [this](const std::string& text) { view_.setCaption(Caption::Label1, text); },
          [this] { view_.processMessages(); }),
      settings_(std::move(settings)),
      full_exercise_(settings_.isFull()) {}

void Exercise::exerciseStart() {
    view_.setCaption(Caption::Label1, "");
    view_.setCaption(Caption::Label2, "");
    init();
    view_.setCaption(Caption::Label9, "");
    view_.setHighlightVisible(false);
    view_.processMessages();
}

void Exercise::init() {
    record_.nbquestions = 0;
    record_.nbjustes = 0;
    record_.nbfausses = 0;
    record_.nbabandons = 0;
    record_.moyenne = no_grade_yet;
    affiche();
    view_.enableButton(ExerciseButton::BitBtn1);
    view_.setButtonVisible(ExerciseButton::BitBtn1, true);
    view_.setButtonVisible(ExerciseButton::BitBtn4, false);
    view_.setButtonVisible(ExerciseButton::BitBtn3, false);
    // A fresh seed for every exercise, so that two exercises are asked in different orders.
    order_draw_ = SeededDraw(entropySeed());
    if (full_exercise_)
        permute(metre_count, record_.ordre, record_.rang, order_draw_);
    else
        shuffleRound(settings_.battues, 0, record_.ordre, record_.rang, order_draw_);
    record_.reflexion = 0;
    record_.rang = 1;
}

void Exercise::affiche() {
    view_.setCaption(Caption::Label3, "Questions: " + wholeText(record_.nbquestions));
    view_.setCaption(Caption::Label4, "Justes : " + wholeText(record_.nbjustes));
    view_.setCaption(Caption::Label5, "Fausses : " + wholeText(record_.nbfausses));
    view_.setCaption(Caption::Label6, "Abandons : " + wholeText(record_.nbabandons));
    view_.setCaption(Caption::Label7, "Réflexion moy.: ");
    if (record_.moyenne == no_grade_yet)
        view_.setCaption(Caption::Label8, "Note  :");
    else
        view_.setCaption(Caption::Label8, "Note  :" + gradeText(record_.moyenne, separator()));
}

double Exercise::gradeAfter(std::int32_t more_right, std::int32_t more_answers) const {
    const std::int32_t answers =
        record_.nbjustes + record_.nbfausses + record_.nbabandons + more_answers;
    return static_cast<double>((record_.nbjustes + more_right) * points) / answers;
}

void Exercise::note() {
    record_.moyenne = gradeAfter(0, 0);
    view_.setCaption(Caption::Label8, "Moyenne  : " + gradeText(record_.moyenne, separator()));
    if (!record_.attente) {
        double answer_time = record_.fin - record_.debut;
        if (answer_time < 0) answer_time += seconds_per_day;  // open across local midnight
        record_.reflexion += answer_time;
    }
    view_.setCaption(Caption::Label7,
                     "Réflexion moy.: " +
                         averageText(record_.reflexion / record_.nbquestions, separator()) +
                         " sec.");
}

void Exercise::maj() {
    const LocalDateTime now = clock_.localNow();
    record_.heure = now.hour * 3600 + now.minute * 60 + now.second;
}

}  // namespace battues

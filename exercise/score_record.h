#pragma once
// The state of the one exercise that runs from the program's start to its end.

#include <array>
#include <cstdint>
#include <string>

#include "results/exercise_totals.h"

namespace battues {

// The question order: slots 1..40 (index 0 unused); 100 marks an empty slot.
inline constexpr int order_slots = 40;
inline constexpr std::int32_t empty_slot = 100;
using QuestionOrder = std::array<std::int32_t, order_slots + 1>;

// The counters and the grade are the exercise's totals, which its results line records.
struct ScoreRecord : ExerciseTotals {
    double reflexion = 0;          // total answer time of the closed questions, seconds
    double heure = 0;              // time of day last read, whole seconds since local midnight
    double debut = 0;              // time of day the current or last question was asked
    double fin = 0;                // time of day the last question was closed
    bool attente = false;          // a question is open and waits for its answer
    bool arret = false;            // the rhythm player must stop after its current note
    std::int32_t battue = 0;       // metre index of the question asked
    std::int32_t clic = 0;         // cell index of the last board press
    std::string reponse;           // name of the metre asked (UTF-8)
    QuestionOrder ordre{};         // the question order, slots 1..40
    std::int32_t rang = 0;         // position in ordre of the next question's metre
};

}  // namespace battues

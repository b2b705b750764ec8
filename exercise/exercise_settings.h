#pragma once
// What a teacher's exercise asks: a name, a set of metres, a tempo range and a number of
// questions. The default value is the full exercise: all 30 metres once, each at its own tempo.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "rhythm/tempo_range.h"

namespace battues {

struct ExerciseSettings {
    // Shown to the pupil and written in the results line (UTF-8); empty for the full exercise.
    std::string name;
    // The metres asked (indices 1..30), each once, in the teacher's order.
    std::vector<std::int32_t> battues;
    // Absent: each metre's own tempo draw.
    std::optional<TempoRange> tempo;
    // Absent: each metre of the set asked once.
    std::optional<int> questions;

    bool operator==(const ExerciseSettings&) const = default;

    // The full exercise: all 30 metres once, no name, the default tempo draw.
    static ExerciseSettings full();
    // Whether this is the full exercise, which writes its results line as it always has.
    bool isFull() const { return *this == full(); }
    // How many questions the exercise asks.
    int questionCount() const {
        return questions.value_or(static_cast<int>(battues.size()));
    }
    // Whether metre `battue` is one the exercise asks (its board cell is enabled).
    bool asks(std::int32_t battue) const;
};

}  // namespace battues

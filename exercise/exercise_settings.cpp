#include "exercise/exercise_settings.h"

#include <algorithm>

#include "rhythm/metre_catalogue.h"

namespace battues {

ExerciseSettings ExerciseSettings::full() {
    ExerciseSettings settings;
    for (std::int32_t battue = 1; battue <= metre_count; ++battue)
        settings.battues.push_back(battue);
    return settings;
}

bool ExerciseSettings::asks(std::int32_t battue) const {
    return std::find(battues.begin(), battues.end(), battue) != battues.end();
}

}  // namespace battues

#pragma once
// A teacher's exercise file: a small TOML text naming the exercise, its metres, and optionally
// a tempo range and a number of questions, for example
//     nom = "Débutants"
//     battues = ["2 temps réguliers", "3 temps réguliers", "4 temps réguliers"]
//     tempo = [60, 96]
//     questions = 10
// A file is taken whole or not at all: whatever is wrong in it is told, nothing is guessed.

#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>

#include "exercise/exercise_settings.h"

namespace battues {

// Larger than any exercise a teacher writes by hand, small enough to be read at once.
inline constexpr std::size_t largest_exercise_file_bytes = 16 * 1024;
inline constexpr int fewest_questions = 1;
inline constexpr int most_questions = 200;
// The name is shown in the window and written in every results line of the exercise.
inline constexpr std::size_t longest_exercise_name = 80;  // characters, after trimming

// What made a file unusable.
enum class ExerciseFileFault {
    none,
    // reading the file
    missing,             // nothing at the path
    access_denied,       // no right to read it
    is_a_directory,
    not_a_regular_file,  // a FIFO, a device, a socket: never opened
    too_large,           // more than largest_exercise_file_bytes
    unreadable,          // any other failure to read
    // its text
    not_utf8,
    syntax,              // not TOML (a duplicate key included)
    unknown_key,         // a key other than nom, battues, tempo, questions (or a table)
    missing_key,         // nom or battues absent
    wrong_type,          // a value of the wrong kind, or a tempo that is not two marks
    // its values
    empty_name,          // nom empty, or only spaces
    name_control_character,  // a line break, a tab or another control character in nom
    name_too_long,
    no_battues,          // battues = []
    unknown_battue,      // a name not on the board
    repeated_battue,
    tempo_out_of_range,  // a mark outside 40..208
    tempo_reversed,      // lowest above highest
    tempo_without_mark,  // a range that holds none of the program's marks
    questions_out_of_range,
};

struct ExerciseFileReading {
    ExerciseFileFault fault = ExerciseFileFault::none;
    // The line (from 1) where the fault is, 0 when it has none (a missing key, a read failure).
    int line = 0;
    // The whole French message for a message box, naming the file, the line and the fault;
    // empty when the file was taken.
    std::string message;
    // The exercise the file sets, when fault is none.
    ExerciseSettings settings;

    bool ok() const { return fault == ExerciseFileFault::none; }
};

// Reads the exercise from the file's bytes; `file_name` (UTF-8) is what the message calls the
// file. The name is trimmed of spaces and tabs at both ends.
ExerciseFileReading parseExerciseFile(std::string_view bytes, const std::string& file_name);

// Reads the file at `path` (a regular file of at most largest_exercise_file_bytes, links
// followed, never a FIFO or a device), then parses it; the messages name the file by its name
// without its folder.
ExerciseFileReading readExerciseFile(const std::filesystem::path& path);

}  // namespace battues

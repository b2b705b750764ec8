#pragma once
// Every exercise of a class as the summary holds it: the pupils, the files they come from, one
// record per exercise line, and every problem met while reading (nothing is dropped unseen).

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "results/exercise_totals.h"

namespace battues::summary {

// A local date and time counted in seconds from 1970-01-01 00:00:00, with no time zone: the
// results line carries none, and the teacher reads the pupils' wall clock.
using LocalSeconds = std::int64_t;

struct Pupil {
    std::string account;   // the account name, or the name of a loose file
    std::string fullName;  // from the user database; empty when unknown
    // "Full Name (account)", or the account alone.
    std::string label() const;
};

struct ExerciseRecord {
    LocalSeconds when = 0;
    ExerciseTotals totals;        // its grade() is empty: a question was open at quit
    double averageSeconds = 0;    // as the line wrote it
    std::int32_t pupil = 0;       // index into ClassResults::pupils
    std::int32_t file = 0;        // index into ClassResults::files
    std::int32_t line = 0;        // line number in that file, from 1
    std::int32_t exercise = 0;    // index into ClassResults::exercises
};

// How the table, the filter and the CSV name the full exercise, whose line has no name.
inline constexpr std::string_view full_exercise_label = "Exercice complet";

// Something the teacher must know about: a folder or a file that could not be read, or a line
// that is not an exercise line.
enum class ProblemKind {
    missing_source,     // a file or folder given that does not exist
    unreadable_folder,  // skipped
    unreadable_file,    // refused or failed to read: its lines are not counted
    damaged_line,       // counted in damagedLines
    more_damaged_lines, // how many damaged lines of a file are not listed one by one
    nothing_readable,   // a file with no exercise line at all among damaged ones
    guessed_dates,      // lines whose day and month nothing told apart: read as this computer does
    linked_elsewhere,   // a link to a file in another pupil's home: counted for that pupil
    name_not_utf8,      // a file or folder name shown with U+FFFD for its bytes
};

struct Problem {
    ProblemKind kind = ProblemKind::damaged_line;
    std::filesystem::path path;  // shown through utf8PathText
    std::int32_t line = 0;  // 0: the whole file or folder
    std::string message;    // French
    std::string excerpt;    // the start of the damaged line, printable UTF-8
};

struct ClassResults {
    std::vector<Pupil> pupils;                 // sorted by label
    std::vector<std::filesystem::path> files;  // every results file read, links resolved
    std::vector<ExerciseRecord> records;       // by pupil, then in file order
    std::vector<Problem> problems;
    std::int64_t damagedLines = 0;             // all of them, listed in problems or not
    // The exercises' names as their lines write them, sorted; the full exercise's (empty)
    // first, always there.
    std::vector<std::string> exercises{std::string()};

    // The exercise's name, or full_exercise_label.
    std::string_view exerciseLabel(std::int32_t exercise) const;
};

// Days from 1970-01-01 of a civil date, and back (proleptic Gregorian calendar).
std::int64_t daysFromCivil(int year, int month, int day);
void civilFromDays(std::int64_t days, int& year, int& month, int& day);

constexpr LocalSeconds seconds_per_day = 86400;

LocalSeconds localSeconds(int year, int month, int day, int hour, int minute, int second);

// "2024-03-05T14:07:09" (ISO 8601).
std::string isoDateTime(LocalSeconds when);

}  // namespace battues::summary

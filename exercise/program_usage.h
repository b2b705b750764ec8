#pragma once
// What `battues --help` says, on every platform: how to start the program, its keys, and
// where the guides and the results file are on this computer.

#include <string>
#include <string_view>

namespace battues {

// Whether a command-line argument asks for the usage text rather than an exercise.
bool isUsageOption(std::string_view argument);

// The usage text, in French, naming the guides' pages and the results file (UTF-8 paths).
std::string programUsage(const std::string& pupil_guide, const std::string& teacher_guide,
                         const std::string& results_file);

}  // namespace battues

#pragma once
// The results file: one line per exercise, appended at quit, Windows-1252 text with CR LF.

#include <chrono>
#include <cstddef>
#include <filesystem>
#include <functional>
#include <stdexcept>
#include <string>

#include "results/file_system.h"
#include "results/results_line.h"

namespace battues {

// A save that failed; what() is the message shown to the user (UTF-8), ending with a period:
// "Ne peut ouvrir le fichier <path>.", "Ne peut créer le fichier <path>." or
// "Erreur d'écriture dans le flux.".
class ResultsFileError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Writes the whole new content of a file; the seam through which tests make writing fail.
// Throws ResultsFileError.
using ContentWriter =
    std::function<void(const std::filesystem::path& file, const std::string& bytes)>;

// The default writer: writeWholeFile (a temporary file in the same directory, flushed to disk,
// renamed over the old file; a link followed), which refuses anything but a regular file; on any
// failure the old file is left as it was and no temporary file remains.
void writeFileAtomically(const std::filesystem::path& file, const std::string& bytes);

// How far a save goes before it gives up; tests shorten them.
struct SaveLimits {
    // About 130 bytes an exercise: ten years of a whole school stay far below this.
    std::size_t largest_file_bytes = std::size_t{64} << 20;
    // How long a save waits for another one to finish.
    std::chrono::milliseconds lock_wait{5000};
};

// The save: creates the directory (one level) when missing, takes the lock beside the file
// (waiting `limits.lock_wait` at most), creates the file with the header "Résultat des tests"
// when missing, loads its lines (CR LF, lone CR, lone LF), appends the line made by `makeLine`
// (UTF-8, called after loading), writes every line back with CR LF. Earlier lines come back
// byte for byte. Only a regular file of at most `limits.largest_file_bytes` is loaded; anything
// else fails as a file that cannot be opened, and a lock still held by another save at the end
// of the wait, or no lock to be had at all, as a file that cannot be created. Throws
// ResultsFileError.
void appendResultsLine(const std::filesystem::path& file,
                       const std::function<std::string()>& makeLine,
                       const ContentWriter& writer = writeFileAtomically,
                       const SaveLimits& limits = {});

}  // namespace battues

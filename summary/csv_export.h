#pragma once
// The exercise table as CSV for spreadsheets and school tools: UTF-8 with a byte-order mark (so
// that LibreOffice Calc and Excel pick the encoding by themselves), CR LF, a header row, one
// column per field, plain numbers, ISO 8601 dates (which Calc reads as dates in every language),
// and an empty mark where no grade was computed.
//
// Calc reads a decimal number only in its own language's form, whatever the separators, so there
// are two forms: the standard one (commas, decimal point: scripts, English spreadsheets) and the
// French one (semicolons, decimal comma in quotes: a French Calc with its usual settings).

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "summary/class_results.h"

namespace battues::summary {

enum class CsvForm { standard, french };

// The CSV of the given records (indices into results.records), in that order, in pieces to be
// written one after the other (a big class's rows are written on several threads).
std::vector<std::string> csvPieces(const ClassResults& results,
                                   const std::vector<std::int32_t>& rows,
                                   CsvForm form = CsvForm::standard);
// Every record, by pupil and date.
std::vector<std::int32_t> rowsByPupilAndDate(const ClassResults& results);

// Writes the pieces to `file`: a regular file (or none) is replaced atomically, a link is
// written through, a FIFO or a character device (/dev/null, a terminal) is written into; nothing
// is created where a device, a FIFO or a link stood. Returns an empty text, or the French reason
// it could not.
std::string writeCsvFile(const std::filesystem::path& file,
                         const std::vector<std::string>& pieces);

// Writes the pieces to the standard output; an empty text, or the French reason it could not.
std::string writeCsvToStandardOutput(const std::vector<std::string>& pieces);

}  // namespace battues::summary

#pragma once
// The exercise table as CSV for spreadsheets and school tools: UTF-8 with a byte-order mark (so
// that LibreOffice Calc and Excel pick the encoding by themselves), commas, CR LF, a header row,
// one column per field, plain numbers with a decimal point, ISO 8601 dates, and an empty mark
// where no grade was computed.

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "summary/class_results.h"

namespace battues::summary {

// The CSV text of the given records (indices into results.records), in that order.
std::string csvOf(const ClassResults& results, const std::vector<std::int32_t>& rows);

// Every record, by pupil and date.
std::string csvOfAll(const ClassResults& results);

// Writes the text to `file` through a temporary file renamed into place; returns an empty text,
// or the French reason it could not.
std::string writeCsvFile(const std::filesystem::path& file, const std::string& csv);

}  // namespace battues::summary

#pragma once
// The results in a web page: each exercise's line handed to the page in the results file's own
// bytes (Windows-1252, CR LF), which the page keeps in the browser's storage or, when it cannot,
// offers at once as a download; and the file's header, for a download of the whole file.

#include <string>

#include "exercise/exercise.h"
#include "web/core/page.h"

namespace battues::web {

// The bytes of one line as the results file holds it.
std::string resultsFileLine(const std::string& utf8);

// The keeper of the exercise's line that gives it to `page`. A line the storage refused is
// in the pupil's hands as a download by then, with the page's French reason: kept all the same.
Exercise::LineKeeper pageLineKeeper(Page& page);

}  // namespace battues::web

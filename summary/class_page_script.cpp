/*
 * Returns the page's script and its hash, two constants that must change together.
 */
#include "summary/class_page_parts.h"
#include "summary/class_page_script_text.h"

namespace battues::summary {

std::string_view classPageScript() { return class_page_script_text; }

std::string_view classPageScriptHash() { return class_page_script_sha256; }

}  // namespace battues::summary

#pragma once
// Small text helpers of the backend services.

#include <string>

#include "data/json_util.h"

namespace qdr {

// Without leading and trailing white space (ASCII blanks, tabs, line breaks).
std::string trimmed(const std::string& s);
// Printable ASCII only, so a header value can never carry a line break.
std::string header_safe(const std::string& s);
// A value as text: strings as they are, whole numbers in decimal, reals in decimal notation,
// booleans as true/false, null as "", arrays and objects as compact JSON.
std::string value_text(const ojson& v);
// A name from the server made safe to show and keep: control and line-break characters become
// blanks, the ends are trimmed, and at most `max_chars` characters (code points) are kept.
std::string clip_display_name(const std::string& name, int max_chars);
// Percent-encoding of a URL query part: letters, digits and "-_.~" stay.
std::string percent_encode(const std::string& s);

}  // namespace qdr

// The web page's command line: the words of its address's query. A query
// is split at every "&" and each word percent-decoded ("%2D" is "-"; a "%"
// not followed by two hexadecimal digits stays as it is; "+" stays "+"),
// its bytes read as UTF-8 (what is not UTF-8 becomes U+FFFD). So
// "movrelta.html?-rpn" and "?extra&-RPN" start in RPN mode, "?--rpn" not.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace movrelta::ui {

// `query` without its leading "?"; an empty query has no words.
std::vector<std::u16string> queryArguments(std::string_view query);

} // namespace movrelta::ui

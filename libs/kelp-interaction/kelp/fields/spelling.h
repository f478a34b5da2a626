#pragma once
// What the text-field menu asks of spell checking. This system has no
// spelling checker: no text has misspelled ranges and no word has guesses.
// The menu is built for whatever these answer.

#include <cstddef>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace kelp::spelling {

using Range = std::pair<std::size_t, std::size_t>;  // byte offsets, start and end

inline std::vector<Range> misspelled_ranges(std::string_view /*text*/) { return {}; }
inline std::vector<std::string> guesses(std::string_view /*word*/) { return {}; }

}  // namespace kelp::spelling

#pragma once
// Upper- and lower-casing a text with full Unicode mappings (a character may
// become several), keeping a map from written to shown byte offsets.

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "kelp/el/text_body.h"

namespace kelp::el::text_case {

struct CaseResult {
  std::string shown;
  std::string written;
  // One (written offset, shown offset) pair per written character, then
  // (written length, shown length).
  std::vector<std::pair<std::uint32_t, std::uint32_t>> map;
};

// `to` is Upper or Lower; AsWritten gives the text unchanged with the identity map.
CaseResult case_transform(TextCase to, std::string written);

// Maps a written offset to the shown text: the shown offset of the first pair
// whose written offset is not below it, or the shown length past the end.
std::uint32_t map_offset(const std::vector<std::pair<std::uint32_t, std::uint32_t>>& map, std::uint32_t offset);

// The text with its first character upper-cased (possibly into several) and
// the rest unchanged.
std::string capitalize_first(std::string_view text);

}  // namespace kelp::el::text_case

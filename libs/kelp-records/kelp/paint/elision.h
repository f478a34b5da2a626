#pragma once
// The byte offsets of a text whose middle is elided into an ellipsis: where a
// range of the whole text lies in the text as shown. Input places links by them
// and paint draws links and the selection by them.

#include <cstdint>
#include <optional>
#include <utility>

namespace kelp::paint {

// The elided byte range [start, end) of a text, shown as a 3-byte ellipsis.
struct Elision {
  std::uint32_t start = 0, end = 0;
};

std::pair<std::uint32_t, std::uint32_t> displayed_link_range(std::uint32_t s, std::uint32_t e,
                                                             const std::optional<Elision>& elided);
std::pair<std::uint32_t, std::uint32_t> displayed_selection_range(std::uint32_t s, std::uint32_t e,
                                                                  const std::optional<Elision>& elided);

}  // namespace kelp::paint

#pragma once
// An edit of a text's bytes that its editor knows, handed to the layout of the text after it
// so that the build need not compare the whole text with the one before to find it.

#include <cstdint>

namespace kelp::text {

// Bytes [start, start + removed) of a text replaced by `inserted` new bytes.
struct ByteSplice {
  std::uint32_t start = 0, removed = 0, inserted = 0;
  bool operator==(const ByteSplice&) const = default;
};

// The splice that made the text being laid out from the text of content key `from_key`:
// believed only of a layout built for that key, and only when the sizes agree.
struct TextChange {
  std::uint64_t from_key = 0;
  ByteSplice splice;
  bool operator==(const TextChange&) const = default;
};

}  // namespace kelp::text

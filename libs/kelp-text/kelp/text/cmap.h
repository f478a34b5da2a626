#pragma once
// kelp's own reader of a font's character map (formats 4 and 12). Secret texts look their
// code points up here, so they never pass through a character-map cache we cannot wipe.

#include <cstdint>
#include <optional>

#include "kelp/text/sfnt.h"

namespace kelp::text::cmap {

struct CharMap {
  sfnt::Bytes table;  // the chosen subtable
  std::uint16_t format = 0;
  sfnt::Bytes variations;  // the format 14 subtable of variation sequences, when any
};

// The Unicode subtable of the face whose directory starts at `dir`: a full-repertoire
// format 12 table when there is one, else a BMP format 4 table.
std::optional<CharMap> find(sfnt::Bytes file, std::uint32_t dir);

// The glyph of a code point; nothing when the font has none (glyph 0).
std::optional<std::uint32_t> lookup(const CharMap& map, char32_t c);

// The glyph of a variation sequence (a base character and a selector); nothing when the
// font does not list the sequence.
std::optional<std::uint32_t> lookup_variation(const CharMap& map, char32_t c, char32_t selector);

}  // namespace kelp::text::cmap

#pragma once
// What the Component and Text calls of a screen reader compute from their
// arguments, apart from the bus: any client may send any integer, so points,
// offsets and boxes stop at the integer range's ends instead of overflowing,
// and an offset outside the text names no character.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "kelp/a11y/atspi/adapter.h"
#include "kelp/a11y/atspi/published.h"

namespace kelp::a11y::atspi {

// Byte offsets of the character boundaries of `text`, from 0 to its size (a
// byte that starts no well-formed character counts as one character).
std::vector<std::size_t> character_boundaries(std::string_view text);

// GetText: the characters from `start` to `end` (a negative end: to the end).
std::string text_between(std::string_view text, std::int32_t start, std::int32_t end);
// GetCharacterAtOffset: the code point at `offset`, U+FFFD for a byte that
// starts none, 0 outside the text.
std::int32_t character_at(std::string_view text, std::int32_t offset);

// Window pixels in the coordinates a client asked for (0 screen, 1 window).
Extents on_screen(const Frame& frame, Extents e, std::uint32_t coordinates);
// A client's point (0 screen, 1 window, 2 from the parent of `id`) in window pixels.
std::array<std::int32_t, 2> in_window(const PublishedTree& tree, const Frame& frame, std::uint64_t id,
                                      std::int32_t x, std::int32_t y, std::uint32_t coordinates);
// Contains: whether the box holds the point.
bool box_holds(const Extents& e, std::int32_t x, std::int32_t y);
// GetRangeExtents, in window pixels: the box around the characters from
// `start` to `end` of node `id`; none when none of them has a box.
std::optional<Extents> range_extents(const PublishedTree& tree, std::uint64_t id, std::int32_t start, std::int32_t end);

}  // namespace kelp::a11y::atspi

#pragma once
// Bidirectional text: the embedding level of every byte and the direction of every
// paragraph (ICU's ubidi), and the visual order of the pieces of one line.

#include <cstdint>
#include <span>
#include <vector>

#include "kelp/text/segment.h"

namespace kelp::text {

// A paragraph ends after its paragraph separator (a line feed, CR LF, U+2029, ...).
struct BidiParagraph {
  std::uint32_t start = 0, end = 0;  // bytes
  std::uint8_t level = 0;            // 0 left to right, 1 right to left
  friend bool operator==(const BidiParagraph&, const BidiParagraph&) = default;
};

struct BidiLevels {
  std::vector<std::uint8_t> levels;  // one per byte; empty when everything is level 0
  std::vector<BidiParagraph> paragraphs;
};

// Each paragraph takes its direction from its first strong character, else left to right.
BidiLevels resolve_bidi(const Utf16Text& text, std::uint32_t bytes);

// The paragraph level at a byte offset (0 past the end or without paragraphs).
std::uint8_t paragraph_level(std::span<const BidiParagraph> paragraphs, std::uint32_t at);

// The logical indexes of pieces with these levels, in visual order from left to right.
std::vector<std::uint32_t> visual_order(std::span<const std::uint8_t> levels);

}  // namespace kelp::text

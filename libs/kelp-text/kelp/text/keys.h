#pragma once
// The 64-bit keys of the text caches.

#include <cstdint>
#include <span>
#include <string_view>

#include "kelp/text/line_align.h"
#include "kelp/text/style.h"

namespace kelp::text {

// Hash of the text and everything that changes its shaping; colours are left out.
std::uint64_t style_key(std::string_view text, std::span<const TextSpan> spans,
                        const TextStyle& style, float scale, std::uint8_t edit_flag,
                        float second_number);

// The content key: the style key, plus the edit flag and inline objects when they matter.
std::uint64_t cache_key(std::string_view text, std::span<const TextSpan> spans,
                        const TextStyle& style, float scale, std::uint8_t edit_flag,
                        float second_number, std::span<const InlineObject> objects);

// A digest of the spans' count and the background paddings they set, with where they
// stand: a padding widens its span's box but shapes nothing, so the content key leaves it out.
std::uint64_t padding_digest(std::span<const TextSpan> spans);

// The content key and the spans' padding digest, the spans read once for both.
struct KeyAndPadding {
  std::uint64_t key = 0, padding = 0;
};
KeyAndPadding cache_key_and_padding(std::string_view text, std::span<const TextSpan> spans, const TextStyle& style,
                                    float scale, std::uint8_t edit_flag, float second_number,
                                    std::span<const InlineObject> objects);

// The full layout key; equal to the content key for an unwrapped start-aligned plain text.
// `blocks` is null when no block list is given.
std::uint64_t layout_key(std::uint64_t content_key, std::uint32_t wrap, float max_width,
                         LineAlign alignment, const std::span<const BlockKind>* blocks);

std::uint64_t node_key(std::uint64_t content_key, std::uint8_t first, std::uint64_t value,
                       float number, std::uint8_t second, const std::span<const BlockKind>* blocks);

}  // namespace kelp::text

#include "kelp/text/keys.h"

#include <bit>
#include <cstddef>
#include <cstring>
#include <string>
#include <utility>

#include "kelp/text/hash.h"

namespace kelp::text {
namespace {

template <class T>
std::string_view as_bytes(const std::vector<T>& v) {
  return {reinterpret_cast<const char*>(v.data()), v.size() * sizeof(T)};
}

std::string variation_bytes(const std::vector<Variation>& v) {
  std::string out;
  for (const auto& x : v) {
    char buf[8];
    std::memcpy(buf, &x.tag, 4);
    std::memcpy(buf + 4, &x.value, 4);
    out.append(buf, 8);
  }
  return out;
}

std::string feature_bytes(const std::vector<Feature>& v) {
  std::string out;
  for (const auto& x : v) {
    char buf[6];
    std::memcpy(buf, &x.tag, 4);
    std::memcpy(buf + 4, &x.value, 2);
    out.append(buf, 6);
  }
  return out;
}

static_assert(sizeof(BlockKind) == 2 && offsetof(BlockKind, level) == 1);

// Four blocks as one word, each its kind with its level, the level cleared for kinds it
// means nothing to (only list items, kinds 1 and 2, nest): lists that differ only there
// make the same words. Each 16-bit lane is worked on at once; no lane carries into the next.
std::uint64_t block_word(std::uint64_t four) {
  constexpr std::uint64_t kLanes = 0x0001000100010001ull;
  const std::uint64_t kinds = four & (0x00FF * kLanes);
  const std::uint64_t at_least_1 = kinds + 0x7FFF * kLanes;  // bit 15 of a lane: kind >= 1
  const std::uint64_t at_least_3 = kinds + 0x7FFD * kLanes;  // bit 15 of a lane: kind >= 3
  const std::uint64_t list = (at_least_1 & ~at_least_3 & (0x8000 * kLanes)) >> 15;
  return kinds | (four & (list * 0xFF00));
}

void write_blocks(KeyHasher& h, const std::span<const BlockKind>* blocks) {
  h.write_bool(blocks != nullptr);
  if (blocks == nullptr) return;
  // The count tells blocks of kind 0 from the zero filling of the last word.
  h.write(blocks->size());
  const auto* bytes = reinterpret_cast<const unsigned char*>(blocks->data());
  const std::size_t n = blocks->size() * sizeof(BlockKind);
  const auto full = [&](std::size_t at) {
    std::uint64_t w;
    std::memcpy(&w, bytes + at, 8);
    return block_word(w);
  };
  const auto last = [&](std::size_t at) {  // at most eight bytes left from `at`
    std::uint64_t w = 0;
    if (at < n) std::memcpy(&w, bytes + at, n - at);
    return block_word(w);
  };
  PairLane lane;
  std::size_t i = 0;
  for (; i + 16 <= n; i += 16) lane.absorb(full(i), full(i + 8));
  if (i < n) lane.absorb(i + 8 <= n ? full(i) : last(i), last(i + 8));
  h.write(lane.finish());
}

// The paddings of a text's spans: only those set are written, each with its span's index,
// and then how many spans there are.
class PaddingHasher {
 public:
  void add(std::size_t i, float padding) {
    if (padding == 0) return;
    h_.write(i);
    h_.write_f32(padding);
  }
  // Of `count` spans in all.
  std::uint64_t finish(std::size_t count) {
    h_.write(count);
    return h_.finish();
  }

 private:
  KeyHasher h_;
};

// A text of thousands of spans and pills is keyed on every edit: each span's range and its
// weight and size take one product, and its four flags are gathered sixteen spans a word.
// `paddings`, when given, takes each span's padding in the same pass.
std::uint64_t spans_key(std::span<const TextSpan> spans, PaddingHasher* paddings = nullptr) {
  PairLane lane;
  std::uint64_t flags = 0;
  for (std::size_t i = 0; i < spans.size(); ++i) {
    const TextSpan& s = spans[i];
    const std::uint64_t weight = s.weight ? std::bit_cast<std::uint32_t>(*s.weight) : 0u;
    const std::uint64_t size = s.size ? std::bit_cast<std::uint32_t>(*s.size) : 0u;
    lane.absorb(std::uint64_t{s.start} | (std::uint64_t{s.end} << 32), weight | (size << 32));
    if (paddings != nullptr) paddings->add(i, s.background_padding);
    const std::uint64_t f = (s.code ? 1u : 0u) | (s.italic ? 2u : 0u) | (s.weight ? 4u : 0u) | (s.size ? 8u : 0u);
    flags |= f << (4 * (i % 16));
    if (i % 16 == 15 || i + 1 == spans.size()) {
      lane.absorb(flags, 0xA4093822299F31D0ull);
      flags = 0;
    }
  }
  return lane.finish();
}

// An object's range and flags take one product, its label's room one more.
std::uint64_t objects_key(std::span<const InlineObject> objects) {
  PairLane lane;
  for (const InlineObject& o : objects) {
    const std::uint64_t flags = (o.leading_icon ? 1u : 0u) | (o.label ? 2u : 0u);
    lane.absorb(std::uint64_t{o.start} | (std::uint64_t{o.end} << 32), flags);
    if (o.label) {
      lane.absorb(std::bit_cast<std::uint32_t>(o.label->width) |
                      (std::uint64_t{std::bit_cast<std::uint32_t>(o.label->extra)} << 32),
                  0x082EFA98EC4E6C89ull);
    }
  }
  return lane.finish();
}

// The style key with the spans' key given.
std::uint64_t style_key_of(std::string_view text, std::size_t span_count, std::uint64_t spans, const TextStyle& style,
                           float scale, std::uint8_t edit_flag, float second_number) {
  KeyHasher h;
  h.write_str(text);
  h.write(span_count);
  h.write(spans);
  h.write_f32(style.font_size);
  h.write_f32(style.weight);
  h.write(std::to_underlying(style.family_kind));
  if (style.family_kind == FamilyKind::Named) h.write_str(style.family_name);
  h.write_f32(style.line_height);
  h.write_f32(style.letter_spacing);
  h.write_f32(scale);
  h.write(edit_flag);
  if (edit_flag & 1) h.write_f32(second_number);
  h.write_str(variation_bytes(style.variations));
  h.write_str(feature_bytes(style.features));
  h.write(static_cast<std::uint32_t>(style.optical_size.mode));
  h.write(style.optical_size.mode == OpticalSizeMode::fixed ? std::bit_cast<std::uint32_t>(style.optical_size.value)
                                                            : 0u);
  h.write_bool(style.italic);
  return h.finish();
}

// The content key from the style key.
std::uint64_t content_key_of(std::uint64_t key, std::uint8_t edit_flag, std::span<const InlineObject> objects) {
  if ((edit_flag & 1) == 0 && objects.empty()) return key;
  KeyHasher h;
  h.write(key);
  h.write(edit_flag);
  h.write(objects.size());
  h.write(objects_key(objects));
  return h.finish();
}

}  // namespace

std::uint64_t style_key(std::string_view text, std::span<const TextSpan> spans, const TextStyle& style, float scale,
                        std::uint8_t edit_flag, float second_number) {
  return style_key_of(text, spans.size(), spans_key(spans), style, scale, edit_flag, second_number);
}

std::uint64_t cache_key(std::string_view text, std::span<const TextSpan> spans, const TextStyle& style, float scale,
                        std::uint8_t edit_flag, float second_number, std::span<const InlineObject> objects) {
  return content_key_of(style_key(text, spans, style, scale, edit_flag, second_number), edit_flag, objects);
}

std::uint64_t padding_digest(std::span<const TextSpan> spans) {
  PaddingHasher paddings;
  for (std::size_t i = 0; i < spans.size(); ++i) paddings.add(i, spans[i].background_padding);
  return paddings.finish(spans.size());
}

KeyAndPadding cache_key_and_padding(std::string_view text, std::span<const TextSpan> spans, const TextStyle& style,
                                    float scale, std::uint8_t edit_flag, float second_number,
                                    std::span<const InlineObject> objects) {
  PaddingHasher paddings;
  const std::uint64_t shaping = spans_key(spans, &paddings);
  const std::uint64_t key = content_key_of(
      style_key_of(text, spans.size(), shaping, style, scale, edit_flag, second_number), edit_flag, objects);
  return {.key = key, .padding = paddings.finish(spans.size())};
}

std::uint64_t layout_key(std::uint64_t content_key, std::uint32_t wrap, float max_width, LineAlign alignment,
                         const std::span<const BlockKind>* blocks) {
  // Wrap is normalised to 0/1 so that callers passing any non-zero flag share entries.
  std::uint32_t w = wrap != 0 ? 1 : 0;
  if (w == 0 && alignment == LineAlign::Start && blocks == nullptr) return content_key;
  KeyHasher h;
  h.write(content_key);
  h.write(w);
  if (w == 1) h.write_f32(max_width);
  h.write(std::to_underlying(alignment));
  write_blocks(h, blocks);
  return h.finish();
}

std::uint64_t node_key(std::uint64_t content_key, std::uint8_t first, std::uint64_t value, float number,
                       std::uint8_t second, const std::span<const BlockKind>* blocks) {
  KeyHasher h;
  h.write(content_key);
  h.write(first);
  h.write(value);
  h.write_f32(number);
  h.write(second);
  write_blocks(h, blocks);
  return h.finish();
}

}  // namespace kelp::text

#include "kelp/text/keys.h"

#include <bit>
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

void write_blocks(KeyHasher& h, const std::span<const BlockKind>* blocks) {
  h.write_bool(blocks != nullptr);
  if (blocks == nullptr) return;
  h.write(blocks->size());
  for (const auto& b : *blocks) {
    h.write(b.kind);
    if (b.kind == 1 || b.kind == 2) h.write(b.level);
  }
}

}  // namespace

std::uint64_t style_key(std::string_view text, std::span<const TextSpan> spans, const TextStyle& style, float scale,
                        std::uint8_t edit_flag, float second_number) {
  KeyHasher h;
  h.write_str(text);
  // Three words a span: a text of thousands of spans is keyed on every edit.
  for (const auto& s : spans) {
    h.write((std::uint64_t{s.start} << 32) | s.end);
    const std::uint64_t flags = (s.code ? 1u : 0u) | (s.italic ? 2u : 0u) | (s.weight ? 4u : 0u) | (s.size ? 8u : 0u);
    h.write(flags | (std::uint64_t{s.weight ? std::bit_cast<std::uint32_t>(*s.weight) : 0u} << 8));
    h.write(s.size ? std::bit_cast<std::uint32_t>(*s.size) : 0u);
  }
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

std::uint64_t cache_key(std::string_view text, std::span<const TextSpan> spans, const TextStyle& style, float scale,
                        std::uint8_t edit_flag, float second_number, std::span<const InlineObject> objects) {
  std::uint64_t key = style_key(text, spans, style, scale, edit_flag, second_number);
  if ((edit_flag & 1) == 0 && objects.empty()) return key;
  KeyHasher h;
  h.write(key);
  h.write(edit_flag);
  for (const auto& o : objects) {
    h.write(o.start);
    h.write(o.end);
    h.write_bool(o.leading_icon);
    h.write_bool(o.label.has_value());
    if (o.label) {
      h.write_f32(o.label->width);
      h.write_f32(o.label->extra);
    }
  }
  return h.finish();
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

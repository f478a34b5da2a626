#include "kelp/commit/text/body_layout.h"

#include <algorithm>
#include <bit>
#include <cctype>
#include <charconv>
#include <cstddef>
#include <cstring>
#include <type_traits>

#include "kelp/el/edit_state.h"
#include "kelp/text/keys.h"

namespace kelp::commit::text_layout {
namespace {

// Reads "tag value" pairs separated by commas or spaces, tags optionally quoted:
// `"wght" 500, opsz 20`. A pair that does not parse is skipped.
template <class Fn>
void each_tag_value(std::string_view s, Fn fn) {
  std::size_t i = 0;
  auto skip = [&] {
    while (i < s.size() && (s[i] == ' ' || s[i] == ',' || s[i] == '"' || s[i] == '\'')) ++i;
  };
  while (true) {
    skip();
    if (i + 4 > s.size()) return;
    const std::string_view tag = s.substr(i, 4);
    i += 4;
    skip();
    float value = 0;
    const auto [end, ec] = std::from_chars(s.data() + i, s.data() + s.size(), value);
    if (ec != std::errc()) {
      while (i < s.size() && s[i] != ',') ++i;
      continue;
    }
    i = static_cast<std::size_t>(end - s.data());
    const char t[5] = {tag[0], tag[1], tag[2], tag[3], 0};
    fn(text::tag(t), value);
  }
}

}  // namespace

text::TextStyle layout_style(const el::TextStyle& s) {
  text::TextStyle t;
  switch (s.family.kind) {
    case el::FontFamilyKind::Sans:
      t.family_kind = text::FamilyKind::Sans;
      break;
    case el::FontFamilyKind::Mono:
      t.family_kind = text::FamilyKind::Mono;
      break;
    case el::FontFamilyKind::Named:
      t.family_kind = text::FamilyKind::Named;
      t.family_name = std::string(s.family.name);
      break;
  }
  switch (s.optical_size.kind) {
    case el::OpticalSizeKind::Auto:
      t.optical_size = {text::OpticalSizeMode::automatic, 0};
      break;
    case el::OpticalSizeKind::Off:
      t.optical_size = {text::OpticalSizeMode::none, 0};
      break;
    case el::OpticalSizeKind::Fixed:
      t.optical_size = {text::OpticalSizeMode::fixed, s.optical_size.value};
      break;
  }
  each_tag_value(s.variations, [&](std::uint32_t tag, float v) { t.variations.push_back({tag, v}); });
  each_tag_value(s.settings, [&](std::uint32_t tag, float v) {
    t.features.push_back({tag, static_cast<std::uint16_t>(v < 0 ? 0 : v > 65535 ? 65535 : v)});
  });
  t.font_size = s.size;
  t.weight = s.weight;
  t.line_height = s.line_height;
  t.letter_spacing = s.letter_spacing;
  t.italic = s.italic != 0;
  return t;
}

text::LineAlign alignment_mode(const el::TextBody& body) {
  const bool wraps = body.wrap != 0;
  if (wraps && body.justify != 0) return text::LineAlign::Justify;
  switch (body.align) {
    case el::TextAlign::start:
      return text::LineAlign::Start;
    case el::TextAlign::centre:
      return wraps ? text::LineAlign::Centre : text::LineAlign::Start;
    case el::TextAlign::end:
      return wraps ? text::LineAlign::End : text::LineAlign::Start;
  }
  return text::LineAlign::Start;
}

bool is_secure(const el::TextBody& body) { return body.secure; }

namespace {

// A line entry holds the kind in its low byte and the level in its high one: in memory of
// the machine's byte order that is a block's kind then its level.
constexpr bool kBlocksAreEntries = std::endian::native == std::endian::little && sizeof(text::BlockKind) == 2 &&
                                   offsetof(text::BlockKind, kind) == 0 && offsetof(text::BlockKind, level) == 1 &&
                                   std::is_trivially_copyable_v<text::BlockKind>;

bool plain_lines(const el::TextBody& body) {
  for (const std::uint16_t k : body.line_kinds) {
    if ((k & 0xFF) != 0) return false;
  }
  return true;
}

// One layout of `text` through text layout; `key`, the whole text's recorded key, spares
// it the hashing.
base::Rc<TextLayout> lay_out(TextCx& cx, const BodyInputs& in, std::string_view text,
                             std::span<const text::TextSpan> spans, std::optional<float> wrap_px,
                             text::LineAlign alignment, std::optional<std::uint64_t> key,
                             std::span<const text::InlineObject> pills, std::span<const text::BlockKind> blocks) {
  const el::TextBody& b = *in.body;
  text::LayoutRequest r;
  r.key_given = key.has_value();
  r.content_key = key.value_or(0);
  r.text = text;
  r.spans = spans;
  r.scale = in.scale;
  r.max_width = wrap_px ? *wrap_px : text::unbounded;
  r.style = &in.style();
  r.wrap = wrap_px ? 1 : 0;
  r.alignment = alignment;
  r.edit_flag = b.break_anywhere != 0 ? 1 : 0;
  r.cacheable = !is_secure(b);
  r.inline_objects = pills;
  r.blocks = blocks;
  // The recorded key comes with the edit that made the text, when the field's build knew it.
  if (key) r.change = recorded_change(in);
  return text::layout(cx, r);
}

// The cache keys of the body's whole text.
text::LayoutLookup lookup(const BodyInputs& in, std::uint64_t key, std::optional<float> wrap_px,
                          text::LineAlign alignment, std::span<const text::BlockKind> blocks) {
  return {.content_key = key,
          .max_width = wrap_px ? *wrap_px : text::unbounded,
          .blocks = blocks,
          .wrap = wrap_px ? 1u : 0u,
          .alignment = alignment,
          .text_bytes = in.body->text.size()};
}

// The whole text's layout past the cached plain text: kept out of line so that the
// lookup before it stays short.
[[gnu::noinline]] base::Rc<TextLayout> lay_out_whole(TextCx& cx, const BodyInputs& in, std::optional<float> wrap_px,
                                                     text::LineAlign alignment, std::optional<std::uint64_t> key) {
  const el::TextBody& b = *in.body;
  // List items, quotes and code lines are indented by their block.
  const std::vector<text::BlockKind> blocks = layout_blocks(b);
  if (key && !blocks.empty()) {
    if (const base::Rc<TextLayout>* cached = text::cached_layout(cx, lookup(in, *key, wrap_px, alignment, blocks))) {
      return *cached;
    }
  }
  // The pills keep their room in the whole text.
  const std::vector<text::InlineObject> pills = el::pill_objects(b.pills);
  return lay_out(cx, in, b.text, b.spans, wrap_px, alignment, key, pills, blocks);
}

}  // namespace

std::vector<text::BlockKind> layout_blocks(const el::TextBody& body) {
  std::vector<text::BlockKind> blocks;
  if (plain_lines(body)) return blocks;
  blocks.resize(body.line_kinds.size());
  if constexpr (kBlocksAreEntries) {
    // A line's entry holds its block's bytes in the block's order: the list is copied whole.
    std::memcpy(static_cast<void*>(blocks.data()), body.line_kinds.data(),
                body.line_kinds.size() * sizeof(std::uint16_t));
  } else {
    for (std::size_t i = 0; i < blocks.size(); ++i) {
      const el::BlockAttr a = el::block_attr(body.line_kinds[i]);
      blocks[i] = {.kind = static_cast<std::uint8_t>(a.kind), .level = a.level};
    }
  }
  return blocks;
}

std::optional<std::uint64_t> recorded_key(const BodyInputs& in) {
  const el::TextBody& b = *in.body;
  if (b.layout_key && std::bit_cast<std::uint32_t>(b.layout_key->width) == std::bit_cast<std::uint32_t>(in.scale)) {
    return b.layout_key->key;
  }
  return std::nullopt;
}

std::optional<text::TextChange> recorded_change(const BodyInputs& in) {
  return recorded_key(in) ? in.body->layout_key->change : std::nullopt;
}

std::uint64_t base_key(const BodyInputs& in) {
  if (const std::optional<std::uint64_t> key = recorded_key(in)) return *key;
  const el::TextBody& b = *in.body;
  return text::cache_key(b.text, b.spans, in.style(), in.scale, b.break_anywhere != 0 ? 1 : 0, 0,
                         el::pill_objects(b.pills));
}

text::KeyAndPadding fresh_base_key(const BodyInputs& in) {
  const el::TextBody& b = *in.body;
  return text::cache_key_and_padding(b.text, b.spans, in.style(), in.scale, b.break_anywhere != 0 ? 1 : 0, 0,
                                     el::pill_objects(b.pills));
}

base::Rc<TextLayout> layout_text(TextCx& cx, const BodyInputs& in, std::optional<float> wrap_px,
                                 text::LineAlign alignment) {
  const el::TextBody& b = *in.body;
  const std::optional<std::uint64_t> key = is_secure(b) ? std::nullopt : recorded_key(in);
  if (key && plain_lines(b)) {
    if (const base::Rc<TextLayout>* cached = text::cached_layout(cx, lookup(in, *key, wrap_px, alignment, {}))) {
      return *cached;
    }
  }
  return lay_out_whole(cx, in, wrap_px, alignment, key);
}

base::Rc<TextLayout> layout_candidate(TextCx& cx, const BodyInputs& in, std::string_view text,
                                      std::span<const text::TextSpan> spans, std::optional<float> wrap_px,
                                      text::LineAlign alignment) {
  return lay_out(cx, in, text, spans, wrap_px, alignment, std::nullopt, {}, {});
}

}  // namespace kelp::commit::text_layout

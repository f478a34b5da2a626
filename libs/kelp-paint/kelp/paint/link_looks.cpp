/*
 * Builds the looks of a text's hovered and focused links. link_looks picks at most two candidate
 * links, asks state_look for the style of each, fills in a focus underline where the style paints
 * nothing, and takes the padding from the text's spans. Colours and padding are looked up with the
 * link's own offsets, while the resulting look carries the displayed ones.
 */
#include "kelp/paint/link_looks.h"

#include <algorithm>
#include <array>
#include <utility>

namespace kelp::paint {
namespace {

bool paints_nothing(const LinkStyle& s) { return !s.text_color && !s.background && !s.border && !s.underline; }

// Hover outranks focus, so a link in both states shows its hover or press look. A missing press or
// focus look falls back to the hover look.
std::optional<LinkStyle> state_look(const el::TextLink& link, std::size_t i, const LinkPaintState& state) {
  const el::LinkDetails& d = *link.details;
  const bool hovered = state.hovered == i;
  if (hovered && state.pressed) return d.press.value_or(d.hover);
  if (hovered) return d.hover;
  if (state.focused == i) return d.focus.value_or(d.hover);
  return std::nullopt;
}

// The colour of the first span with a colour that covers `byte`, else the text's own.
el::Color colour_at(std::span<const text::TextSpan> spans, std::uint32_t byte, const el::Color& text_color) {
  for (const auto& s : spans) {
    if (s.color && s.start <= byte && byte < s.end) return *s.color;
  }
  return text_color;
}

// The first overlapping span with a padding other than zero decides. Ranges are half-open, so a
// span that merely touches the link does not count.
float padding_of(std::span<const text::TextSpan> spans, std::uint32_t start, std::uint32_t end) {
  for (const auto& s : spans) {
    if (s.background_padding != 0 && s.start < end && start < s.end) return s.background_padding;
  }
  return 2.0f;
}

}  // namespace

std::vector<LinkLook> link_looks(std::span<const el::TextLink> links, const LinkPaintState& state,
                                 std::span<const text::TextSpan> spans, const el::Color& text_color,
                                 bool has_box_ranges, const std::optional<Elision>& elided) {
  std::vector<LinkLook> out;
  // Only the hovered and the focused link can be in a state: a text of thousands of links
  // asks those two, in link order, instead of each link.
  std::array<std::size_t, 2> candidates{};
  std::size_t count = 0;
  // An index past the links is dropped here, before it can be used on the list.
  if (state.hovered && *state.hovered < links.size()) candidates[count++] = *state.hovered;
  // A link both hovered and focused is entered once, otherwise it would yield two looks.
  if (state.focused && *state.focused < links.size() && state.focused != state.hovered) {
    candidates[count++] = *state.focused;
  }
  // Callers are promised link order, so a focused link 3 goes before a hovered link 7.
  if (count == 2 && candidates[1] < candidates[0]) std::swap(candidates[0], candidates[1]);
  for (std::size_t k = 0; k < count; ++k) {
    const std::size_t i = candidates[k];
    const el::TextLink& link = links[i];
    std::optional<LinkStyle> look = state_look(link, i, state);
    if (!look) continue;
    const bool focused_only = state.hovered != i && state.focused == i;
    // Without this underline a focus that sets no paint would leave no visible mark. A hovered
    // link with an empty look is left as it is.
    if (focused_only && paints_nothing(*look)) look->underline = colour_at(spans, link.range.start, text_color);
    const auto [start, end] = displayed_link_range(link.range.start, link.range.end, elided);
    out.push_back({.look = *look,
                   .start = start,
                   .end = end,
                   .padding = padding_of(spans, link.range.start, link.range.end),
                   .merge = has_box_ranges});
  }
  return out;
}

}  // namespace kelp::paint

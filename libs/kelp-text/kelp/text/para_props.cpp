/*
 * Turns a builder's properties into values for each piece of the text. Defaults are first folded
 * into one ResolvedProps, which then serves as the base for property_intervals: it cuts the text
 * at range ends and box positions, copies the base into each piece and lays the ranges over it.
 * Both steps write through apply_to_props, so in either the later property wins. Line heights stay
 * as asked until asked_line_height works them out.
 */
#include "kelp/text/para_props.h"

#include <algorithm>
#include <type_traits>

namespace kelp::text {
namespace {

void apply_to_props(ResolvedProps& p, const Property& v) {
  // Each branch overwrites its field whole: a later feature or variation list replaces the earlier
  // one rather than adding to it. With no final else, a property type lacking a branch would
  // compile and change nothing.
  std::visit(
      [&](const auto& x) {
        using T = std::decay_t<decltype(x)>;
        if constexpr (std::is_same_v<T, prop::FontStack>) p.stack = x.stack;
        else if constexpr (std::is_same_v<T, prop::Size>) p.size = x.points;
        else if constexpr (std::is_same_v<T, prop::Weight>) p.weight = x.value;
        else if constexpr (std::is_same_v<T, prop::Italic>) p.italic = x.on;
        else if constexpr (std::is_same_v<T, prop::Locale>) p.locale = x.tag;
        else if constexpr (std::is_same_v<T, prop::Features>) p.features = x.list;
        else if constexpr (std::is_same_v<T, prop::Variations>) p.variations = x.list;
        else if constexpr (std::is_same_v<T, prop::LineHeightAbsolute>) p.line_height = x;
        else if constexpr (std::is_same_v<T, prop::LineHeightRelative>) p.line_height = x;
        else if constexpr (std::is_same_v<T, prop::LetterSpacing>) p.letter_spacing = x.points;
        else if constexpr (std::is_same_v<T, prop::WordSpacing>) p.word_spacing = x.points;
        else if constexpr (std::is_same_v<T, prop::Brush>) p.brush = x.index;
        else if constexpr (std::is_same_v<T, prop::BreakAnywhere>) p.break_anywhere = x.on;
      },
      v);
}

}  // namespace

ResolvedProps resolve_props(std::span<const Property> defaults) {
  ResolvedProps p;
  resolve_props(defaults, p);
  return p;
}

void resolve_props(std::span<const Property> defaults, ResolvedProps& out) {
  // Every field goes back to its default but the lists, which keep their capacity.
  std::string locale = std::move(out.locale);
  std::vector<Feature> features = std::move(out.features);
  std::vector<Variation> variations = std::move(out.variations);
  locale.clear();
  features.clear();
  variations.clear();
  // This assignment would discard the lists' storage, hence the moves before it and after it.
  out = ResolvedProps{};
  out.locale = std::move(locale);
  out.features = std::move(features);
  out.variations = std::move(variations);
  for (const auto& d : defaults) apply_to_props(out, d);
}

std::optional<float> asked_line_height(const ResolvedProps& props, float scale) {
  float height = 0;
  if (const auto* absolute = std::get_if<prop::LineHeightAbsolute>(&props.line_height);
      absolute && absolute->points > 0) {
    height = absolute->points * scale;
  } else if (const auto* relative = std::get_if<prop::LineHeightRelative>(&props.line_height);
             relative && relative->factor > 0) {
    // The size is the piece's final one, so a range that changes only the size also changes a
    // relative height: factor 1.5 at size 10 and scale 2 gives 30.
    height = relative->factor * (props.size * scale);
  }
  if (height <= 0) return std::nullopt;
  return height;
}

std::size_t PropertyIntervals::at(std::uint32_t byte) const {
  const auto it = std::upper_bound(cuts.begin(), cuts.end(), byte);
  // The first cut is 0, so the upper bound is at least one past the start. With cuts 0, 4, 10,
  // byte 4 gives piece 1; byte 15 gives 2, which the next line lowers to 1.
  const std::size_t k = static_cast<std::size_t>(it - cuts.begin()) - 1;
  return std::min(k, props.empty() ? 0 : props.size() - 1);
}

bool PropertyIntervals::break_anywhere() const {
  return std::any_of(props.begin(), props.end(), [](const ResolvedProps& p) { return p.break_anywhere; });
}

PropertyIntervals property_intervals(std::uint32_t length, const ResolvedProps& base,
                                     std::span<const RangedProperty> ranged, std::span<const InlineBoxSpec> boxes) {
  PropertyIntervals out;
  property_intervals(length, base, ranged, boxes, out);
  return out;
}

void property_intervals(std::uint32_t length, const ResolvedProps& base, std::span<const RangedProperty> ranged,
                        std::span<const InlineBoxSpec> boxes, PropertyIntervals& out) {
  out.cuts.clear();
  out.cuts.push_back(0);
  out.cuts.push_back(length);
  for (const auto& r : ranged) {
    out.cuts.push_back(std::min(r.start, length));
    out.cuts.push_back(std::min(r.end, length));
  }
  for (const auto& b : boxes) out.cuts.push_back(std::min(b.index, length));
  std::sort(out.cuts.begin(), out.cuts.end());
  // Repeated cuts would make empty pieces. A length of 0 leaves the single cut 0 and no pieces.
  out.cuts.erase(std::unique(out.cuts.begin(), out.cuts.end()), out.cuts.end());
  // Each property applies, in list order, to the intervals it covers: found by its ends
  // among the cuts, so a text with thousands of ranges costs what they cover. The
  // assignment copies into the pieces already there, which keeps their lists.
  out.props.assign(out.cuts.size() - 1, base);
  for (const auto& r : ranged) {
    const auto first = std::lower_bound(out.cuts.begin(), out.cuts.end(), r.start);
    const auto past = std::upper_bound(out.cuts.begin(), out.cuts.end(), r.end);
    // For cuts 0, 3, 6, 10 and a range 3 to 10, this visits pieces 1 and 2. An empty range visits
    // none, and a start beyond the text gives the end iterator, which must not be advanced.
    for (auto c = first; c != out.cuts.end() && c + 1 < past; ++c) {
      apply_to_props(out.props[static_cast<std::size_t>(c - out.cuts.begin())], r.p);
    }
  }
}

}  // namespace kelp::text

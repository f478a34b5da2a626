#include "kelp/commit/text/shared_runs.h"

#include <algorithm>
#include <cstdint>
#include <string_view>
#include <vector>

#include "kelp_layout/leaf_measure.h"

namespace kelp::commit::text_layout {

namespace {

// The shared shaping is cut at line-break opportunities only: a piece stands for the
// body when one of its cuts starts exactly at the entry and the next one ends its text.
bool piece_is_the_body(const std::vector<kelp_layout::leaf::SharedEntry>& entries, std::string_view whole,
                       std::uint32_t entry, std::string_view text) {
  const auto it = std::ranges::lower_bound(entries, entry, {}, &kelp_layout::leaf::SharedEntry::key);
  if (it == entries.end() || it->key != entry || it + 1 == entries.end()) return false;
  const std::uint32_t end = (it + 1)->key;
  return end - entry == text.size() && end <= whole.size() && whole.substr(entry, text.size()) == text;
}

}  // namespace

std::optional<SharedPiece> shared_piece(TextCx& cx, const BodyInputs& in) {
  const el::TextBody& body = *in.body;
  if (!body.shared_runs || !body.shared_runs->text) return std::nullopt;
  const std::string& whole = *body.shared_runs->text;
  const text::StripText strip{whole, reinterpret_cast<std::uintptr_t>(&whole), is_secure(body)};
  base::Rc<text::ShapedStrip> runs = text::shaped_strip(cx, strip, in.style(), in.scale).first;
  std::vector<kelp_layout::leaf::SharedEntry> entries;
  entries.reserve(runs->segments.size());
  for (const text::ShapedStrip::Segment& s : runs->segments) entries.push_back({s.text_index, s.x});
  if (!piece_is_the_body(entries, whole, body.shared_runs->entry, body.text)) return std::nullopt;
  const std::optional<float> width = kelp_layout::leaf::shared_piece_width(entries, body.shared_runs->entry, in.scale);
  if (!width) return std::nullopt;
  return SharedPiece{std::move(runs), *width};
}

}  // namespace kelp::commit::text_layout

#include "kelp/commit/text/shared_runs.h"

#include <cstdint>
#include <vector>

#include "kelp_layout/leaf_measure.h"

namespace kelp::commit::text_layout {

std::optional<SharedPiece> shared_piece(TextCx& cx, const BodyInputs& in) {
  const el::TextBody& body = *in.body;
  if (!body.shared_runs || !body.shared_runs->text) return std::nullopt;
  const std::string& whole = *body.shared_runs->text;
  const text::StripText strip{whole, reinterpret_cast<std::uintptr_t>(&whole), is_secure(body)};
  base::Rc<text::ShapedStrip> runs = text::shaped_strip(cx, strip, in.style, in.scale).first;
  std::vector<kelp_layout::leaf::SharedEntry> entries;
  entries.reserve(runs->segments.size());
  for (const text::ShapedStrip::Segment& s : runs->segments) entries.push_back({s.text_index, s.x});
  const std::optional<float> width = kelp_layout::leaf::shared_piece_width(entries, body.shared_runs->entry, in.scale);
  if (!width) return std::nullopt;
  return SharedPiece{std::move(runs), *width};
}

}  // namespace kelp::commit::text_layout

#include "kelp/text/layout_storage.h"

#include <cstddef>
#include <utility>
#include <vector>

namespace kelp::text::layout_storage {

namespace {

// The storage keeps a few lists of each kind: the runs, lines and segments past that many
// go with their block as they would have, and a layout of more segments (a long text of
// many paragraphs) is released as a whole, with no walk over it.
constexpr std::size_t kWalked = LayoutStorage::kLists;

void keep_lines(LayoutStorage& storage, std::vector<BrokenLine>& lines) {
  for (std::size_t i = 0; i < lines.size() && i < kWalked; ++i) {
    storage.line_runs.give(std::move(lines[i].runs));
    storage.line_items.give(std::move(lines[i].items));
  }
  storage.lines.give(std::move(lines));
}

void keep_shaped(LayoutStorage& storage, ShapedBlock& shaped) {
  for (std::size_t i = 0; i < shaped.runs.size() && i < kWalked; ++i) {
    storage.glyphs.give(shaped.runs[i].glyphs.take_sole());
  }
  storage.runs.give(std::move(shaped.runs));
  storage.clusters.give(std::move(shaped.clusters));
}

bool worth_keeping(const ParaLayout& layout) { return !layout.secret && layout.segments().size() <= kWalked; }

}  // namespace

void keep(LayoutStorage& storage, ParaLayout&& layout) {
  if (!worth_keeping(layout)) return;
  std::vector<Segment>& segments = layout.segments_mut();
  for (Segment& segment : segments) {
    if (auto shaped = base::Rc<ShapedBlock>::into_value(std::move(segment.shaped))) keep_shaped(storage, *shaped);
    keep(storage, std::move(segment.lines));
  }
  storage.segments.give(std::move(segments));
}

void keep(LayoutStorage& storage, base::Rc<ParaLayout> layout) {
  if (!layout || !worth_keeping(*layout)) return;
  if (auto value = base::Rc<ParaLayout>::into_value(std::move(layout))) keep(storage, std::move(*value));
}

void keep(LayoutStorage& storage, base::Rc<LineBlock> lines) {
  if (auto value = base::Rc<LineBlock>::into_value(std::move(lines))) keep_lines(storage, value->lines);
}

}  // namespace kelp::text::layout_storage

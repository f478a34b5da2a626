#pragma once
// The storage of layouts the text context dropped, kept for its next builds: a text that
// changes every frame builds its new layout into the lists of one the caches let go,
// taking no heap block for its segments, clusters, runs, glyphs or lines.
//
// Only the last holder's storage is kept, so no list another layout still reads is
// changed; a secret text's layout keeps nothing and its build takes nothing, so no list
// that held one text's shaping is read by another's build. The context's thread alone
// touches it, as it does the caches.

#include <cstddef>

#include "base/rc.h"
#include "base/spare_lists.h"
#include "kelp/text/para.h"

namespace kelp::text {

struct LayoutStorage {
  // A few layouts' worth of each kind of list, none larger than 8 KiB: a long text's lists
  // are freed with it.
  static constexpr std::size_t kLists = 8;
  static constexpr std::size_t kMaxBytes = 8192;
  template <class T>
  using Lists = base::SpareLists<T, kLists, kMaxBytes / sizeof(T)>;

  Lists<Segment> segments;
  Lists<ShapedRun> runs;
  Lists<Cluster> clusters;
  Lists<ShapedGlyph> glyphs;
  Lists<BrokenLine> lines;
  Lists<GlyphRun> line_runs;
  Lists<LineItem> line_items;
};

namespace layout_storage {

// Keeps the lists of a layout that is not secret, and of the blocks and glyph lists it
// was the last holder of; the rest is released as the layout would release it. A layout
// of more segments than the storage keeps lists of a kind is released as it was.
void keep(LayoutStorage& storage, ParaLayout&& layout);
// The same for a layout record: kept when `layout` was its last holder.
void keep(LayoutStorage& storage, base::Rc<ParaLayout> layout);
// The same for a line block.
void keep(LayoutStorage& storage, base::Rc<LineBlock> lines);

}  // namespace layout_storage
}  // namespace kelp::text

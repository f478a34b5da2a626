#pragma once
// The per-node records the feed writes after a build (what input, the next commit and
// its flights read of the paint) are kept from build to build. A record last written
// from the build just before this one needs again only the entries of the nodes this
// build did not take back: a visit taken back left its node's paint state, drawn
// rectangle, scale and on-screen flag as the build before wrote them, at the same
// position, with the same id, parent and laid-out rectangle, under a parent whose state
// is the one it left then.

#include <cstddef>
#include <cstdint>
#include <span>

#include "kelp/paint/build/build.h"
#include "kelp/paint/build/visit_memo.h"
#include "kelp/paint/feed/byte_scan.h"

namespace kelp::paint::feed {

// Which build of which tables a record was last written from, and where to.
class SinceBuild {
 public:
  // The fates of the tables' last build when `out`, holding `held` entries, is the
  // record of the build before it over `count` nodes at the device scale `scale`;
  // empty: every entry is written anew.
  std::span<const std::uint8_t> fates(const paint::build::PaintTables& tables, const void* out, std::size_t held,
                                      std::size_t count, float scale) const;
  // `out` now holds the record of the tables' last build.
  void wrote(const paint::build::PaintTables& tables, const void* out, float scale);
  // Whether `out` holds the copy of an index that the last write took from its `fill`th
  // fill; a fill of 0 is not known.
  bool holds_index(const void* out, std::uint64_t fill) const {
    return fill != 0 && out_ == out && index_fill_ == fill;
  }
  void copied_index(std::uint64_t fill) { index_fill_ = fill; }

 private:
  const paint::build::PaintTables* tables_ = nullptr;
  const void* out_ = nullptr;
  std::uint64_t build_ = 0;
  float scale_ = 0;
  std::uint64_t index_fill_ = 0;
};

// Calls `write(i)` for every position below `count` whose entry may have changed: all
// of them without fates for `count` nodes, else those whose visits were not taken back.
template <class Write>
void each_changed(std::span<const std::uint8_t> fates, std::size_t count, const Write& write) {
  if (fates.size() != count) {
    for (std::size_t i = 0; i < count; ++i) write(i);
    return;
  }
  each_other_than(fates, static_cast<std::uint8_t>(paint::build::VisitFate::taken_back), write);
}

}  // namespace kelp::paint::feed

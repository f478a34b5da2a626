/*
 * Decides whether a kept record can be patched using the last build's fates or must be rewritten
 * whole, by comparing it with what the last write noted.
 */
#include "kelp/paint/feed/since_build.h"

#include <bit>

namespace kelp::paint::feed {

std::span<const std::uint8_t> SinceBuild::fates(const paint::build::PaintTables& tables, const void* out,
                                                std::size_t held, std::size_t count, float scale) const {
  const paint::build::VisitMemo& memo = tables.visit_memo;
  // A record from build 7 fits build 8 only: at build 9, a node remade in 8 and taken back in 9
  // would stay stale.
  const bool follows = tables_ == &tables && out_ == out && build_ + 1 == memo.build && held == count &&
                       memo.fates.size() == count &&
                       std::bit_cast<std::uint32_t>(scale_) == std::bit_cast<std::uint32_t>(scale);
  if (!follows) return {};
  return memo.fates;
}

void SinceBuild::wrote(const paint::build::PaintTables& tables, const void* out, float scale) {
  tables_ = &tables;
  out_ = out;
  build_ = tables.visit_memo.build;
  scale_ = scale;
}

}  // namespace kelp::paint::feed

#pragma once
// The full view step of a commit: run the window's view, wrap it in the
// window root, repair repeated keys, expand virtual stacks, flatten, lay out,
// and read the rows' sizes back. When a stack's window turns out stale the
// pass is thrown away (the previous list is given back whole) and the step
// runs again with the measured sizes; from the ninth pass on every row is
// built, so the step ends after at most nine passes.

#include <cstdint>
#include <functional>
#include <optional>

#include "kelp/commit/flatten.h"
#include "kelp/commit/memo_scope.h"
#include "kelp/commit/view_cx.h"
#include "kelp/commit/wrap_root.h"

namespace kelp::commit {

inline constexpr std::uint32_t kAllRowsPass = 9;

// Lays the flat list out in the store and writes every node's boxes.
using LayoutPhase = std::function<void(kelp_layout::store::LayoutStore&, FlatList&)>;

struct ViewStep {
  std::function<el::El()> view;
  LayoutPhase layout;
  ViewEnv env;
  const CaptionBuilder* caption = nullptr;
  bool frameless = false;  // the window takes no frame: the view's root is the root
  std::optional<el::Color> foreground;
  bool pin = false;  // stick-to-end viewports follow their end in this commit
};

struct PreparedCommit {
  Flattened flat;
  std::uint32_t passes = 0;
};

// `start_pass` is 0, or 1 after a remount gave up (its first pass then counts
// as a repeated one).
PreparedCommit rebuild_view(ViewCx& cx, const ViewStep& step, std::uint32_t start_pass);

}  // namespace kelp::commit

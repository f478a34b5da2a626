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
#include "kelp/commit/retained.h"
#include "kelp/commit/view_cx.h"
#include "kelp/commit/wrap_root.h"
#include "kelp/runtime/cx.h"
#include "kelp/text/text_cx.h"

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
  bool handlers_ran = false;  // the frame's handlers ran before this commit
  // The context the view writes its outputs and layout reads into (published
  // to it by the caller); none: the outputs stay empty.
  runtime::Cx* context = nullptr;
  // Where the runs of the window's memo table are counted; none: not counted.
  memo::MemoRuns* memo_runs = nullptr;
  // The text context whose caches drop, at the frame's end, what was laid out of a
  // replaced text before; none: no text is marked.
  text::TextCx* text = nullptr;
  // The settings a view may change through its context, as the window has
  // them when the step starts: every pass's context starts from them.
  float time_scale = 1.0f;
  bool reduced_motion = false;
};

// What the last pass's view left in its context, moved on to the apply.
struct ViewOutputs {
  runtime::ViewOutput output;
  // The window's animation rate and reduced-motion switch as the view left
  // them (the context's float and byte).
  float time_scale = 1.0f;
  std::uint8_t reduced_motion = 0;
  bool sticky = false;
  // The view asked for the caret to be checked again after the apply.
  bool rerun = false;
};

struct PreparedCommit {
  Flattened flat;
  std::uint32_t passes = 0;
  ViewOutputs outputs;
};

// `start_pass` is 0, or 1 after a remount gave up (its first pass then counts
// as a repeated one).
PreparedCommit rebuild_view(ViewCx& cx, const ViewStep& step, std::uint32_t start_pass);

}  // namespace kelp::commit

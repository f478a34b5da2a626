#pragma once
// The frame's scroll requests, applied after its main commit: pending row reveals,
// reveals, scroll-to-end, page and offset requests, and the caret of the focused field
// kept in view. Requests name elements by key, so resolving one may scroll a virtual
// stack to rows it has not built; each group then commits again, a bounded number of
// times, and the requests that must land exactly are resolved once more.

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "kelp/commit/flat_list.h"
#include "kelp/el/handler_args.h"
#include "kelp/runtime/motion/follow_step.h"
#include "kelp/runtime/scroll_requests_pending.h"
#include "kelp/runtime/tx.h"

namespace kelp::commit::scroll_requests {

// The transaction's requests, and the pending requests the commit's apply rewrites.
using runtime::PageRequest;
using runtime::RevealRequest;
using runtime::ScrollAxes;
using runtime::ScrollToEndRequest;
using runtime::ScrollToKeyRequest;
using runtime::SpringSpec;
using runtime::Tx;
using runtime::scroll_requests::ScrollRequest;

// One axis of a scroll container's state, as far as requests move it.
struct AxisScroll {
  double offset = 0;
  double max = 0;  // never negative
  std::optional<float> velocity;
  std::optional<double> target;  // animation target
};

// The settle gap of a container that sticks to its end: while it is pinned and its
// drawn bottom edge moves down, the gap keeps the content where it was drawn, and a
// chase follower then closes it (its target stays 0); content growing at the end
// fills it at once. Paint adds the gap to the drawn offset.
struct SettleGap {
  runtime::scroll::ScrollFollower follower;  // `value` is the gap in points
  double changed_at = 0;   // clock time of the content stack's last growth
  bool baseline = false;   // the two drawn edges below are valid
  float last_top = 0;      // the container's drawn top at the last update
  float last_bottom = 0;   // its drawn bottom
  float time = 0;          // seconds not yet integrated by the follower
  bool active = false;     // the follower runs
  bool moved = false;      // the gap changed by more than 1e-5 at the last update

  float value() const { return follower.value; }
};

struct ContainerScroll {
  AxisScroll x, y;
  SettleGap gap;
  std::optional<SpringSpec> spring;  // the request's spring; none: the physics' default
  bool pinned = false;               // pinned to the end
  bool moved_by_request = false;    // moved by input (wheel, keys) or a request since the last step
  bool moving = false;               // moved by input, or fast on either axis, at the last step
  bool moved = false;                // has moved since the last report to its scroll handler
  bool moved_far = false;            // a request moved it by more than 0.001
  bool animating = false;            // springs toward its maximum
  // A commit asked this container, which sticks to its end, to go to its end: its
  // next step springs it there, and it follows its end from then on.
  bool end_requested = false;
  // As the last paint drew it: the offsets its children were shifted by (points, on the
  // 1/64 device-pixel grid) and whether that vertical offset showed the content's end.
  float painted_x = 0, painted_y = 0;
  bool end_visible = false;
  // The content child is a stack that follows its rows and still animates, or has rows
  // due to leave; `stack_bottom` is then the offset at which the lowest live child's
  // laid-out bottom meets the container's bottom.
  bool following = false;
  double stack_bottom = 0;
  // A settle spring toward `stack_bottom` runs because the stack collapsed.
  bool collapse_settle = false;
  // The user moved the container while the stack collapsed; latched while it follows.
  bool collapse_interrupted = false;
};

// The request lists of a frame's transaction, moved out of it after the main commit.
struct Requests {
  std::vector<RevealRequest> reveals;
  std::vector<ScrollToEndRequest> to_end;
  std::vector<PageRequest> pages;
  std::vector<ScrollToKeyRequest> offsets;

  static Requests take(Tx& tx);
};

// A virtual stack's pending row reveal.
struct RowReveal {
  std::string stack_key_path;
  std::string row_key;
};

// What the step needs of the runtime and its scrolling.
class ScrollPort {
 public:
  virtual ~ScrollPort() = default;
  virtual std::span<const commit::FlatNode> nodes() = 0;
  virtual ContainerScroll* state(commit::NodeId container) = 0;
  virtual void step() = 0;  // the scroll step with a zero time step
  virtual void clear_requests() = 0;
  virtual void reveal(const RevealRequest& request) = 0;
  virtual bool needs_rows() = 0;  // some virtual stack needs rows it has not built
  virtual void commit() = 0;      // with an empty transaction
  // A settle commit: a commit with an empty transaction, then the zero step.
  virtual void settle() = 0;
  virtual bool is_exiting(std::uint32_t node) = 0;
  // The focused field's caret in window points.
  virtual std::optional<el::Rect> caret_rect() = 0;
  // The first node carrying the text anchor `key` (among texts whose parent path has
  // the segment `scope`, when one is given), and the union of the places it names, in
  // layout points.
  struct Anchor {
    std::uint32_t node = 0;
    commit::Rect rect;
  };
  virtual std::optional<Anchor> anchor(std::string_view key, std::optional<std::string_view> scope) = 0;
  // Where a row of a virtual stack that is not built yet lies, when `key` names one (in
  // a stack whose key path has the segment `scope`, when one is given): its place and
  // the viewport's height and content end kept in the stack's state, in the content
  // of the viewport with key path `viewport`.
  struct RowPlace {
    std::string viewport;
    double start = 0;
    double extent = 0;
    double viewport_extent = 0;
    double content_end = 0;
  };
  virtual std::optional<RowPlace> unbuilt_row(std::string_view key, const std::optional<std::string>& scope) = 0;
  // The band at the top of the container with key path `container` that stuck elements
  // covered in the last paint; none when the target `key` lies in a stuck element that
  // was fully in view (there is nothing to reveal).
  virtual std::optional<float> top_cover(std::string_view container, std::string_view key) = 0;
  virtual bool any_motion_active() = 0;
  // Where the row with own key `row_key` of the virtual stack with key path `list`
  // starts in its viewport's content (the stack's place and leading padding, plus the
  // rows before it); none when the stack or the row is unknown.
  virtual std::optional<float> row_top(std::string_view list, std::string_view row_key) = 0;
  // The container's first live child that follows its rows has a stack that grows.
  virtual bool stack_growing(std::uint32_t container) = 0;
  virtual void clear_hover_pick() = 0;
  virtual void drop_pending_reveals() = 0;
};

struct FrameFlags {
  bool reveal_caret = false;
  std::optional<std::string> focused_field_key;
  bool motion_reduced = false;
  bool paint_instant = false;
  bool hover_dispatched = false;  // a hover event was dispatched this frame
};

// The reveal key of a pending row reveal: the stack's key path cut before its first "#"
// segment, then the row key.
std::string row_reveal_key(std::string_view stack_key_path, std::string_view row_key);

// The first node that `key` names (exactly, or by the key-path rule) and that is not
// leaving.
std::optional<std::uint32_t> resolve_target(ScrollPort& port, std::string_view key);
// The same, among the nodes `accept` lets through.
std::optional<std::uint32_t> resolve_target(ScrollPort& port, std::string_view key,
                                            const std::function<bool(std::uint32_t)>& accept);

// The nearest node from `node` up whose scroll mode scrolls on the asked axes.
std::optional<std::uint32_t> container_of(std::span<const commit::FlatNode> nodes, std::uint32_t node, bool horizontal,
                                          bool vertical);

// Applies the frame's requests; true when motion activity was found while paging.
bool apply_frame_scroll_requests(ScrollPort& port, Requests requests, std::vector<RowReveal> row_reveals,
                                 FrameFlags flags);

}  // namespace kelp::commit::scroll_requests

#pragma once
// The visual record: the attributes of an element (and of the flat node made
// from it) that only later phases read: paint, motion, anchoring, scrolling,
// accessibility. Shared and copied on write; most elements carry none, so the
// record is absent whenever every field holds its default.

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "kelp/el/a11y_attrs.h"
#include "kelp/el/binding.h"
#include "kelp/el/box_shadow.h"
#include "kelp/el/hover_style.h"
#include "kelp/el/rc.h"
#include "kelp/runtime/live/live_lanes.h"
#include "kelp/text/para.h"
#include "kelp_layout/anchor/place.h"
#include "kelp_layout/style/convert.h"
#include "kelp_motion/looping.h"
#include "kelp_motion/scene/scene.h"
#include "kelp_motion/segment.h"
#include "kelp_motion/spring.h"

namespace kelp::el {

// Whether, and how, an element is a scroll viewport.
enum class ScrollKind : std::uint8_t { Plain = 0, StickToEnd = 1, None = 2 };
// Meaningful only for a scroll viewport: a node scrolls vertically unless its
// axes are horizontal, and horizontally unless they are vertical.
enum class ScrollAxes : std::uint8_t { Vertical = 0, Horizontal = 1, Both = 2 };

// A spring given as duration (seconds) and bounce.
using Spring = kelp_motion::SpringSpec;

// The growth motion of a list's rows; required on every virtual stack.
struct GrowthSpec {
  float reveal_limit = 0;
  std::uint8_t reveal_on_change = 0;
  std::uint8_t fit_only = 0;
  bool operator==(const GrowthSpec&) const = default;
};

// Marks a stack whose rows' extents the apply animates; only its presence
// matters to the commit. The per-frame follower step reads its settings: the
// spring's duration (a factor on `tuning[8]`, the base duration) and bounce, and
// of the ten tuning values the largest lag (`tuning[4]`), the smallest lag
// (`tuning[5]`), the lag's decay per second (`tuning[6]`) and the speed factor
// near the target (`tuning[7]`). The defaults give the plain follower.
struct FollowSpec {
  float duration = 1.0f;
  float bounce = 0.0f;
  std::array<float, 10> tuning{0, 0, 0, 0, 0, 0, 0, 1.0f, 0.3f, 0};
  bool no_settle_gap = false;  // no settle gap under the stack
  bool operator==(const FollowSpec&) const = default;
};

// The fades a scroll viewport draws at the edges its content is scrolled past:
// at most `size` points wide, reaching full strength once the content is
// `distance` points past the edge (0 or less: 15). `size` 0 or less: none.
struct ScrollEdges {
  float size = 0;
  float distance = 0;
  bool grow = false;            // the fade's width itself grows with the distance
  bool linear = false;          // a linear ramp instead of a smoothstep
  bool sticky_header = false;   // content scrolling under a stuck first child fades out
  bool far_edges_only = false;  // only the bottom and right edges fade
  bool operator==(const ScrollEdges&) const = default;
};

// The edge of its scroll viewport a sticky element keeps to.
enum class StickyEdge : std::uint8_t { Top, Bottom, Left };

// The sticky placement of an element inside its scroll viewport.
struct StickySpec {
  float inset = 0;
  std::uint8_t flag = 0;
  std::optional<StickyEdge> edge = StickyEdge::Top;  // none: the element does not stick
  // Bit 0: a stuck top header fades its content while the next one pushes in, from
  // `handoff_distance` + `handoff_length` points below it to `handoff_distance`.
  std::uint8_t handoff = 0;
  float handoff_distance = 0;
  float handoff_length = 0;
  // Painted after the element's own shadows while it is stuck, fading in over the
  // first 8 points of the shift.
  std::vector<BoxShadow> stuck_shadows;
  bool operator==(const StickySpec&) const = default;
};

// A fill element keeps its weight and its style as set by the view.
struct PreFill {
  float weight = 0;
  kelp_layout::style::Style style;

  PreFill() = default;
  PreFill(float w, kelp_layout::style::Style s) : weight(w), style(std::move(s)) {}
  PreFill(const PreFill& other) : weight(other.weight), style(other.style.clone()) {}
  PreFill& operator=(const PreFill& other) {
    weight = other.weight;
    style = other.style.clone();
    return *this;
  }
  PreFill(PreFill&&) noexcept = default;
  PreFill& operator=(PreFill&&) noexcept = default;
};

// The largest box of a ratio (width over height) inside the box the node first got:
// the layout gives the node that box, starting from `style`.
struct AspectFit {
  float ratio = 1;
  kelp_layout::style::Style style;
};

// Travel springs of a node: position and size.
struct TravelSprings {
  Spring position{0.3f, 0.0f};
  Spring size{0.3f, 0.0f};
};

struct ValueGroup {
  float first = 0;
  float reveal_margin = 0;  // room left between a revealed target and the viewport's edge
  float third = 0;
  std::uint32_t word = 0;
  // Non-zero: a scroll container that keeps its first visible child in place while
  // content above it changes.
  std::uint8_t scroll_anchoring = 0;
  bool operator==(const ValueGroup&) const = default;
};

struct VisualRecord {
  // The node's laid-out text as the later phases hold it; empty when built.
  Rc<text::ParaLayout> text_layout;
  std::optional<Spring> spring_spec;
  Rc<std::string> matched_id;  // continues a node of an earlier commit (a flight)
  std::optional<Spring> matched_spring;
  std::string_view scene_label;
  std::array<std::string_view, 2> inherited_scene_labels{};
  // The element's paint-property animations, each bound to a live value whose
  // running state the runtime writes as it plays; a commit carries that state
  // over to the next declaration of the same track.
  std::vector<Binding> paint_tracks;
  // A cell that each paint writes the element's window rectangle into (x, y, width,
  // height, points), for readers on any thread.
  std::shared_ptr<runtime::live::Live<runtime::live::Lanes>> rect_out;
  std::optional<std::string> label;
  kelp_layout::anchor::AnchorSpec anchor;  // anchored when its key is present
  std::optional<std::string> second_text;
  AccessAttrs access;  // what assistive technology is told
  std::optional<float> image_aspect;  // the ratio taken from the element's image
  Rc<AspectFit> aspect_fit;           // shared, never changed once set
  std::optional<kelp_motion::LoopSpec> loop;
  Rc<kelp_motion::MotionSpec> prop_motion;  // opacity and group-rest motions
  Rc<kelp_motion::PresenceSpec> presence_look;
  Rc<StickySpec> sticky;
  std::optional<FollowSpec> follow;
  std::optional<PreFill> pre_fill;
  std::optional<TravelSprings> travel_springs;
  std::optional<GrowthSpec> growth;
  Rc<HoverStyle> hover_style;
  ValueGroup values;
  std::array<std::uint8_t, 2> flags{};
  ScrollKind scroll_kind = ScrollKind::None;
  ScrollAxes scroll_axes = ScrollAxes::Vertical;
  std::uint8_t last_byte = 2;
  // Painted before its siblings while the runtime reorders children (an
  // element that is not anchored only).
  bool paints_early = false;
  ScrollEdges scroll_edges;

  bool scrolls() const { return scroll_kind != ScrollKind::None; }
  bool scrolls_x() const { return scrolls() && scroll_axes != ScrollAxes::Vertical; }
  bool scrolls_y() const { return scrolls() && scroll_axes != ScrollAxes::Horizontal; }
  // Every field at its default: such a record is never kept.
  bool is_default() const;
};

// The record to change: created when absent, copied when shared.
VisualRecord& visual_mut(Rc<VisualRecord>& slot);
// Drops the cached text layout the record holds, making the record the
// node's own first; a record without one stays as it is, shared or not.
void clear_text_layout(Rc<VisualRecord>& slot);
// A copy of a shared record (its style records copied, shared parts shared).
Rc<VisualRecord> clone_visual(const VisualRecord& record);

}  // namespace kelp::el

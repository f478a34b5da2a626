#pragma once
// The display-list build of one window's frame: walks the laid-out flat nodes in paint
// order and turns every visible node into instances (shadows, fill, border, layer
// scopes, content), recording beside them each node's inherited paint state, drawn
// rectangle, on-screen flag and the regions input is routed against.
//
// Everything the build leaves lives in `PaintTables`, which the runtime keeps from frame
// to frame so that a steady frame reuses every list's storage.

#include <array>
#include <chrono>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "kelp/commit/flat_list.h"
#include "kelp/paint/build/anchor_step.h"
#include "kelp/paint/build/box_memo.h"
#include "kelp/paint/build/caret.h"
#include "kelp/paint/build/content.h"
#include "kelp/paint/build/effect_inputs.h"
#include "kelp/paint/build/geometry.h"
#include "kelp/paint/build/paint_state.h"
#include "kelp/paint/build/regions.h"
#include "kelp/paint/build/scale_mode.h"
#include "kelp/paint/build/scene_slots.h"
#include "kelp/paint/build/scope_stack.h"
#include "kelp/paint/build/turns.h"
#include "kelp/paint/build/visit_memo.h"
#include "kelp/draw/display_list.h"
#include "kelp/text/field_scrolls.h"
#include "kelp/runtime/events/event_queue.h"
#include "kelp_motion/scene/scene.h"

namespace kelp::text {
struct TextCx;
}

namespace kelp::paint::build {

// Recomputes hover against the frame just built; true when hover changed.
class HoverRefresh {
 public:
  virtual ~HoverRefresh() = default;
  virtual bool update() = 0;
};

struct BuildInputs {
  std::span<const commit::FlatNode> nodes;
  const kelp_motion::Scene* scene = nullptr;
  float scale = 1;                    // device pixels per point
  std::array<float, 2> viewport{};    // points
  double frame_time = 0;
  bool srgb_blend = false;
  // The window's colour blending, which its view was built for: the thread's
  // blend flag holds it while the build runs code of others (content painters,
  // hover handlers).
  bool window_blend = true;
  bool gpu_springs = false;
  bool dark = false;
  std::optional<float> view_offset_y;
  // Flat indices in paint order, or empty; followed at once when flying, sticky or
  // top-layer nodes exist, else only when a listed parent needs its own group.
  std::span<const std::size_t> paint_order;
  bool any_top_layer = false;
  std::span<const commit::NodeId> top_layer_ids;  // lifted by the runtime, beside the marked ones
  std::optional<std::string_view> focused_key;
  bool focus_visible = false;
  bool programmatic_focus = false;
  std::optional<std::uint32_t> focused_link;  // the link of the focused text that holds the focus
  std::span<const SelectedRange> selected_ranges;
  std::span<const std::uint8_t> modal_mask;  // empty: no modal restriction
  std::span<const std::uint8_t> exiting;     // per node, 1: leaving; empty: nothing leaves
  bool pointer_known = false;
  ContentPainter* content = nullptr;
  HoverRefresh* hover = nullptr;
  // The window's event queue: events queued while the build probes the pointer and
  // refreshes hover ask for another input and paint pass. None: nothing is queued.
  const runtime::EventQueue* events = nullptr;
  // The window's frame clock runs on real time, and when the host expects the frame to
  // reach the screen (none: not known).
  bool real_time_clock = false;
  std::optional<std::chrono::steady_clock::time_point> presentation;
  const EffectInputs* effects = nullptr;  // none: no effect state beyond the nodes
  // The horizontal scrolls single-line fields had in the last paint; none: every field
  // starts unscrolled.
  const text::FieldScrolls* field_scrolls = nullptr;
  // The window's text context, whose frame starts with the build (its glyph atlas and
  // caches are trimmed); none: no text is drawn.
  text::TextCx* text = nullptr;
};

struct PaintTables {
  draw::DisplayList list;
  std::vector<std::uint32_t> spring_ids;  // per instance while GPU springs are on
  std::vector<PaintState> states;
  std::vector<std::uint8_t> stored;  // the node's state was stored this build
  std::vector<DrawnRect> drawn_rect;
  std::vector<float> drawn_scale;
  std::vector<std::uint8_t> on_screen;
  Regions regions;
  std::vector<LayerScopeEntry> scope_storage;
  std::optional<ImeArea> ime_area;
  TurnTables turns;
  ScaleMemory scale_memory;  // kept from frame to frame
  std::vector<commit::NodeId> node_ids;
  // Glyphs drawn by content painting, with those a reused cached layer stands for.
  std::uint64_t cached_instances = 0;
  bool painted = false;
  // The frame's surface signature, kept from frame to frame; a change raises both flags,
  // which the host clears once it has drawn the new video frames.
  std::uint64_t surface_signature = 0;
  bool dirty = false;
  bool video_frame = false;
  // When present, each node's position in the paint order of the last build (nodes the
  // walk did not take keep 0); the tooling's paint probe reads it.
  std::optional<std::vector<std::uint32_t>> paint_positions;
  EffectTables effects;
  // The instant video frames are chosen for: the later of now and the expected
  // presentation; none on a virtual clock.
  std::optional<std::chrono::steady_clock::time_point> present_instant;
  // The pixel-snap state: its layer and memo entries are kept from frame to frame.
  pixel_snap::PixelSnap pixel_snap;
  SceneSlots scene_slots;  // kept from frame to frame
  GeometryMemo geometry_memo;  // kept from frame to frame
  PlainSnapMemo plain_snap_memo;  // kept from frame to frame
  PlainBoxMemo plain_box_memo;    // kept from frame to frame
  VisitMemo visit_memo;           // kept from frame to frame
};

// One build; true when another input and paint pass is needed (hover changed, or
// events were queued while it probed the pointer and refreshed hover). The
// thread's sRGB-blend flag holds `window_blend` for the build's duration and gets
// its earlier value back however the build ends.
bool build(const BuildInputs& in, PaintTables& out);

}  // namespace kelp::paint::build

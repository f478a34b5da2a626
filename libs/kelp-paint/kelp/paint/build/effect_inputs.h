#pragma once
// What the build's effect and periphery steps read from the runtime beyond the node
// list, and what they leave in it for the frame.

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <unordered_map>
#include <vector>

#include "base/spare_nodes.h"
#include "kelp/commit/id_index.h"
#include "kelp/paint/build/cache_scan.h"
#include "kelp/paint/build/cached_layer.h"
#include "kelp/paint/build/edge_fades.h"
#include "kelp/paint/build/flying.h"
#include "kelp/paint/build/focus_ring.h"
#include "kelp/paint/build/growth_rows.h"
#include "kelp/paint/build/help_bubble.h"
#include "kelp/paint/build/help_labels.h"
#include "kelp/paint/build/help_timing.h"
#include "kelp/paint/build/sticky.h"
#include "kelp/paint/build/surfaces.h"
#include "kelp/paint/build/translucent.h"
#include "kelp/paint/build/unseen_rows.h"
#include "kelp/paint/sequences/wakes.h"
#include "kelp/runtime/scroll_requests_pending.h"

namespace kelp::paint::build {

// The retained state of one scroll container as painting reads it.
struct ScrollRead {
  ScrollPosition position;
  ContainerFades fades;
};

struct EffectInputs {
  // Focus ring.
  std::optional<RingStyle> focus_style;
  RingStyle default_ring;
  bool window_focused = true;
  // Scrolling and sticky placement.
  const std::unordered_map<commit::NodeId, ScrollRead>* scrolls = nullptr;
  bool sticky_present = false;
  // Pending requests to keep an element in place: one that kept a stuck header keeps
  // that header stuck where it was drawn.
  std::span<const runtime::scroll_requests::ScrollRequest> kept;
  // Video.
  VideoFrames* video = nullptr;
  bool native_material = false;
  // Cached layers.
  bool cache_layers = false;
  CacheFacts* cache_facts = nullptr;
  CachedLayerTable* cache = nullptr;
  // Cache key -> content key of each layer texture the renderer holds; a layer that
  // closes empty or too large leaves it.
  std::unordered_map<std::uint64_t, std::uint64_t>* retained_layers = nullptr;
  std::uint32_t text_rendering = 0;
  bool srgb_text = false;
  SaltInputs salt;
  std::uint64_t commit_generation = 0;
  double now = 0;  // running time
  bool settle_off = false;
  bool material_option = false;
  // Translucent group members and growth rows.
  bool group_translucency = false;
  // The positions, ascending, of every node whose decoration is a cache root or fades
  // its children as groups (other nodes may be among them): the build's first look at
  // the decorations reads these alone. None: it reads every node's.
  std::optional<std::span<const std::uint32_t>> marked_nodes;
  const paint::sequences::SequenceTable* sequences = nullptr;  // also the loops' wake-ups
  const GrowthWorld* growth = nullptr;
  // Flights.
  std::span<const commit::NodeId> flights;
  std::span<const commit::NodeId> unclipped_flights;
  std::vector<FlightRecord>* flight_records = nullptr;
  std::uint64_t generation = 0;
  // Help.
  HelpState* help = nullptr;
  PointerState pointer;
  std::optional<HelpStyle> help_style;
  bool dark = false;
  // Whether the frame root's background is dark; none when it decides nothing.
  std::optional<bool> root_dark;
  BubbleText* bubble_text = nullptr;
  std::vector<double>* wakes = nullptr;
  const commit::IdIndex* index_of = nullptr;
  // Unseen rows.
  std::span<PendingRows> pending_rows;
  const std::unordered_map<std::string, commit::NodeId>* key_index = nullptr;
  kelp_motion::Scene* entering_scene = nullptr;  // finishes the unseen entries of unseen rows
};

// How the build shifted a scroll container's children (points), and whether the vertical
// position it painted lies within half a point of the content's end.
struct PaintedScroll {
  float dx = 0, dy = 0;
  bool at_end = false;
};

// The first scroll container of the frame whose children the build shifted by its scroll.
struct ScrollSlot {
  std::string key_path;
  std::array<float, 4> values{};  // the painted offsets x and y, the largest offsets x and y; points
};

struct EffectTables {
  std::vector<draw::MaterialRegion> materials;
  std::uint64_t surface_signature = 0;
  bool frame_needed = false;
  std::size_t backdrops = 0;
  std::vector<float> sticky_shift;
  std::vector<std::pair<std::uint64_t, float>> stuck_clip_tops;
  std::vector<ContentBounds> bounds;  // per node: the bounds its children lie in
  std::vector<std::optional<std::size_t>> scroll_container;  // per node: its children's nearest scroll container
  std::unordered_map<commit::NodeId, PaintedScroll> painted_scroll;
  // The nodes of the last build's `painted_scroll`, taken out of it for this build's
  // entries: a map cleared and filled again would free and take a block per scroll.
  base::SpareNodes<std::unordered_map<commit::NodeId, PaintedScroll>> spare_painted_scroll;
  std::optional<ScrollSlot> scroll_slot;
  TranslucentMarks translucent;
  CacheScan cache;
  GrowthTables growth;
  std::vector<HelpLabel> help_labels;
  std::vector<commit::NodeId> unseen;
  bool scale_settling = false;
  paint::sequences::SequenceWakes wakes;  // what the loops of the visible nodes ask of the frame driver
};

}  // namespace kelp::paint::build

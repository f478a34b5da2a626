#pragma once
// The rectangles at which nodes take pointer input, recorded while the walk paints, so a
// later entry lies above an earlier one. Help regions and drop targets note how many hit
// regions came before their node. Window points, (x0, y0, x1, y1).

#include <cstdint>
#include <optional>
#include <vector>

#include "kelp/commit/flat_list.h"
#include "kelp/paint/build/clip_math.h"
#include "kelp/paint/build/turns.h"
#include "kelp/input/links/links.h"

namespace kelp::paint::build {

struct HitRegion {
  commit::NodeId node = 0;
  Vec4 rect;
  bool operator==(const HitRegion&) const = default;
};

enum class HelpKind : std::uint8_t { Element = 0, Link = 1 };

struct HelpRegion {
  Vec4 rect;
  commit::NodeId node = 0;
  std::uint64_t hits_before = 0;
  HelpKind kind = HelpKind::Element;
  std::uint64_t sub_index = 0;  // the link span, for links
  bool operator==(const HelpRegion&) const = default;
};

struct DropTarget {
  Vec4 rect;
  commit::NodeId node = 0;
  std::uint64_t hits_before = 0;
  bool operator==(const DropTarget&) const = default;
};

// A scroll container as painted: a wheel over it scrolls it unless an element painted
// above it (a hit region recorded from `hits_before` on) takes the pointer.
struct ScrollRegion {
  Vec4 rect;
  commit::NodeId node = 0;
  std::uint64_t hits_before = 0;
  bool operator==(const ScrollRegion&) const = default;
};

struct Regions {
  std::vector<HitRegion> hits;
  std::vector<ScrollRegion> scrolls;
  std::vector<Vec4> pointer_rects;
  std::vector<HelpRegion> help;
  std::vector<DropTarget> drops;
  void clear() {
    hits.clear();
    scrolls.clear();
    pointer_rects.clear();
    help.clear();
    drops.clear();
  }
};

struct RegionInputs {
  commit::NodeId node = 0;
  Vec4 painted;                // the painted rectangle, points
  float press_scale = 1;       // a pressed element keeps its unpressed target
  std::array<float, 2> origin{};  // transformed origin the press scales about
  std::optional<Vec4> clip;    // the inherited children's clip in points; none for a root
  bool takes_input = false;    // not exiting, not inert, inside the modal mask, on screen, visible
  bool hit_target = false;
  bool pointer_region = false;
  bool has_help = false;
  bool drop_target = false;
  // A text with links: the lines of its links with help text become help regions, and
  // when it takes input only on its links, the lines replace the node's own hit region.
  const commit::FlatNode* linked_text = nullptr;
  bool links_only = false;
  float text_scale = 1;    // the zoom the text is drawn at
  float device_scale = 1;  // device pixels per point
  bool scroll_container = false;
  // Maps a rectangle of the node's unturned space to the window (pointer-region rectangles).
  const TurnTables* turns = nullptr;
  std::uint32_t turn_layer = 0;
};

void record_regions(Regions& out, const RegionInputs& in);

// Whether a node takes pointer input at all: pointer handlers, a drag record, an edit
// state, the "textbox" role, links in its text, selectable text, a dismiss handler, or
// the node's own mark that it takes the pointer.
bool is_hit_target(const commit::FlatNode& node);
// A text with links that takes input only on its links: selectable text takes it as a whole.
bool takes_input_on_links_only(const commit::FlatNode& node);
bool is_drop_target(const commit::FlatNode& node);
// Whether the node's help text is offered: always, or, when the help describes it only
// while its text is cut short, while the text is shown elided or overflows its fade by
// more than half a device pixel.
bool offers_help(const commit::FlatNode& node, float device_scale);

}  // namespace kelp::paint::build

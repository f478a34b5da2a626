#pragma once
// The hand-over of a node to content painting (text, icons, images, shapes), and the
// finishing of the instances the node appended: its clip and fade words, the rounded
// clip word and the spring ids that follow the instances.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "kelp/draw/display_list.h"
#include "kelp/paint/build/paint_state.h"
#include "kelp/paint/scale_motion.h"
#include "kelp/paint/selected_range.h"
#include "kelp/text/emit.h"

namespace kelp::paint::build {

// What the walk has settled for a node before its content is painted. Device pixels
// unless noted.
struct ContentContext {
  std::optional<float> sequence_value;  // the node's loop at its clock's time: a spin's turn, radians
  std::optional<float> travel_fit_scale;
  std::array<float, 2> travel_fit_offset{};
  std::optional<Vec4> caret_rect;
  Vec4 box;                            // snapped corners x0, y0, x1, y1
  Vec4 device_box;                     // corners before snapping
  std::array<float, 2> layout_size{};  // points
  std::array<float, 4> radii{};        // signed
  float node_scale = 1;
  float paint_opacity = 1;
  float scene_fade = 1;
  Vec4 clip;
  std::array<float, 4> edge_fades{};
  // Where the node's drawing can be seen: its clip with the one the scopes open around it
  // enforce. Unbounded inside a cached or turned layer, whose drawing is placed later.
  Vec4 visible = draw::CLIP_UNBOUNDED;
  float hover_amount = 0;  // the parent's
  float base_zoom = 1;
  // Snapped by the pixel-snap state (moved or scaled), not plainly: a text's origin
  // fraction goes into its glyphs' sub-pixel phase.
  bool snap = false;
  ScaleMotion scale_mode = ScaleMotion::still;
};

// What a kept content painting needs for its instances to be drawn again: what it drew
// from the text caches, the painter's frame values it was painted with and the glyphs
// it counted.
struct KeptContent {
  text::TextUse text;
  std::uint64_t frame = 0;
  std::uint32_t glyphs = 0;
};

// How a painter answers `keepable` over the nodes of the build about to run.
enum class KeepRule : std::uint8_t {
  ask = 0,    // only `keepable` knows, node by node
  plain = 1,  // `keepable(i)` is `plain_content` of the build's node `i`: the build asks that itself
};

// Content painting, called once per painted node at its place in the order. It appends
// to `out` and advances `cached_instances` by the glyphs it drew.
class ContentPainter {
 public:
  virtual ~ContentPainter() = default;
  virtual void paint(std::size_t node, const ContentContext& context, std::span<const SelectedRange> selected,
                     std::uint64_t& cached_instances, std::vector<draw::Instance>& out) = 0;
  // Whether the node's content reads nothing but the node's records, the context, its
  // selected range and the painter's frame values: painted again with the same, it draws
  // the same instances.
  virtual bool keepable(std::size_t) { return false; }
  // Asked once at the start of each build, after the painter was begun for its nodes.
  virtual KeepRule keep_rule() { return KeepRule::ask; }
  // Paints as `paint` does and records in `kept` what drawing the same instances again
  // needs; false when the painting drew what is not drawn again so (it stays painted).
  virtual bool paint_kept(std::size_t node, const ContentContext& context, std::span<const SelectedRange> selected,
                          std::uint64_t& cached_instances, std::vector<draw::Instance>& out, KeptContent&) {
    paint(node, context, selected, cached_instances, out);
    return false;
  }
  // Stands for painting again what `kept` recorded: marks what it drew from the caches
  // for this frame and counts its glyphs. False, marking nothing, when what it drew from
  // no longer holds or the frame values changed.
  virtual bool take_back(KeptContent&, std::uint64_t&) { return false; }
};

// A single-line text that may not fit its box: its glyphs are clipped to the padding
// box and, with the fade option, faded out at the cut end.
struct TextOverflow {
  Vec4 box;         // snapped corners, device pixels
  Vec4 device_box;  // corners before snapping
  float scale = 1;  // the node's total scale
  float device_scale = 1;
  std::array<float, 4> paddings{};  // left, top, right, bottom, points
  float layout_width = 0;           // device pixels at scale 1
  float node_width = 0;             // points
  float font_size = 0;              // points
  float fade_factor = 0;            // fade length in font sizes
  bool fade = false;
  bool clip_trigger = false;
  bool end_aligned = false;
};

// Clips (and fades) the glyph instances from `first_instance` on; other kinds keep the
// node's words.
void clip_overflowing_text(std::vector<draw::Instance>& instances, std::size_t first_instance, const ClipSet& clip,
                           const TextOverflow& text);

struct Finishing {
  std::size_t first_instance = 0;  // the node's own instances start here
  std::size_t first_surface = 0;
  ClipSet clip;
  std::optional<RoundedClip> pending_rounded_clip;
  std::uint32_t spring_node = 0;
  bool gpu_springs = false;
  std::optional<TextOverflow> text;  // a single-line text that may be cut
};

// Stamps the node's clip and fade words on its own instances (the clip lane stays as
// painted), packs the rounded clip against each instance's clip and follows the
// instance list with the spring ids.
void finish_content(draw::DisplayList& list, std::vector<std::uint32_t>& spring_ids, const Finishing& f);

}  // namespace kelp::paint::build

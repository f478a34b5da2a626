/*
 * Turns a painted node into the window rectangles that later answer pointer, wheel, help and
 * file-drop lookups, and decides from a node's records which of these it takes part in. Each
 * recorded node appends to the shared Regions lists, so the order of calls is the stacking order
 * and must follow painting. Two rectangles drive the recording: hit and pointer regions come from
 * the node's box with the press scale undone, the rest from the box as painted, and both are cut
 * by the inherited clip. The predicates at the end only read the node and leave the lists alone.
 */
#include "kelp/paint/build/regions.h"

#include <algorithm>
#include <cmath>

#include "kelp/commit/node_paint.h"
#include "kelp/el/text_body.h"
#include "kelp/el/visual.h"

namespace kelp::paint::build {

namespace {

// Inverts the press scale about its origin: a painted left edge of 55 with scale 0.9 and origin
// 100 gives (55 - 100) / 0.9 + 100 = 50. Scales within 1e-5 of 1, and NaN, return the painted box
// untouched.
Vec4 unpressed(const RegionInputs& in) {
  const float p = in.press_scale;
  if (!(std::fabs(p - 1) > 1e-5f)) return in.painted;
  const auto [ox, oy] = in.origin;
  return {(in.painted.x - ox) / p + ox, (in.painted.y - oy) / p + oy, (in.painted.z - ox) / p + ox,
          (in.painted.w - oy) / p + oy};
}

Vec4 clipped(const Vec4& r, const std::optional<Vec4>& clip) { return clip ? intersect(r, *clip) : r; }

Vec4 vec_of(const commit::Rect& r) { return {r.x0, r.y0, r.x1, r.y1}; }
commit::Rect rect_of(const Vec4& v) { return {.x0 = v.x, .y0 = v.y, .x1 = v.z, .y1 = v.w}; }

// The lines of the links placed in `placed`; given `within`, only of those links that may
// have a line in its rows.
std::vector<input::links::LinkRect> link_lines(const RegionInputs& in, const Vec4& placed,
                                               const std::optional<Vec4>& within = std::nullopt) {
  return input::links::link_rects(*in.linked_text, in.text_scale, in.device_scale, rect_of(placed),
                                  within ? std::optional(rect_of(*within)) : std::nullopt);
}

// One hit region per line of a link that the target shows.
void link_hits(Regions& out, const RegionInputs& in, const Vec4& target) {
  // Lines are laid out in the unpressed box but filtered by the clipped target. The filter works
  // by rows and may let through lines outside the target, hence the cut and the empty test below.
  for (const input::links::LinkRect& l : link_lines(in, unpressed(in), target)) {
    const Vec4 r = intersect(vec_of(l.rect), target);
    if (!is_empty(r)) out.hits.push_back({.node = in.node, .rect = r});
  }
}

void link_help(Regions& out, const RegionInputs& in, std::uint64_t before) {
  const std::vector<el::TextLink>& spans = in.linked_text->text->links;
  const auto has_help = [&](std::uint64_t i) { return i < spans.size() && spans[i].details->tooltip.has_value(); };
  // Without a tooltip on any link, the line rectangles need not be worked out.
  if (std::none_of(spans.begin(), spans.end(), [](const el::TextLink& l) { return l.details->tooltip.has_value(); }))
    return;
  for (const input::links::LinkRect& l : link_lines(in, in.painted)) {
    const Vec4 r = clipped(vec_of(l.rect), in.clip);
    if (!has_help(l.link) || is_empty(r)) continue;
    out.help.push_back({.rect = r, .node = in.node, .hits_before = before, .kind = HelpKind::Link, .sub_index = l.link});
  }
}

// Whether the node could leave any region at all; most nodes of a frame leave none, and
// need not have their rectangles worked out.
bool records_any(const RegionInputs& in) {
  return in.hit_target || in.pointer_region || in.scroll_container || in.has_help || in.linked_text != nullptr ||
         in.drop_target;
}

}  // namespace

void record_regions(Regions& out, const RegionInputs& in) {
  if (!in.takes_input || !records_any(in)) return;
  // Taken before this node adds its own hits, so those count as lying at or above its scroll, help
  // and drop entries.
  const std::uint64_t before = out.hits.size();
  const Vec4 target = clipped(unpressed(in), in.clip);
  if (in.hit_target && in.linked_text && in.links_only) {
    link_hits(out, in, target);
  } else if (in.hit_target) {
    // Pushed even when the clip leaves it empty, unlike the other kinds, so it still counts in the
    // hits_before of later nodes.
    out.hits.push_back({.node = in.node, .rect = target});
  }
  // Emptiness is tested before turning, since the bounds of a turned rectangle no longer show that
  // the clip removed it.
  if (in.pointer_region && !is_empty(target)) {
    out.pointer_rects.push_back(in.turns ? turned_bounds(*in.turns, in.turn_layer, target, in.device_scale) : target);
  }
  const Vec4 shown = clipped(in.painted, in.clip);
  if (in.scroll_container && !is_empty(shown))
    out.scrolls.push_back({.rect = shown, .node = in.node, .hits_before = before});
  if (in.has_help && !is_empty(shown)) out.help.push_back({.rect = shown, .node = in.node, .hits_before = before});
  if (in.linked_text) link_help(out, in, before);
  if (in.drop_target && !is_empty(shown)) out.drops.push_back({.rect = shown, .node = in.node, .hits_before = before});
}

bool is_hit_target(const commit::FlatNode& node) {
  if (node.pointer_target || node.edit || node.role == "textbox" ||
      (node.text && (!node.text->links.empty() || node.text->selectable)))
    return true;
  const el::Handlers* h = node.handlers.get();
  if (!h) return false;
  return static_cast<bool>(h->on_press) || static_cast<bool>(h->on_double_press) ||
         static_cast<bool>(h->on_secondary_press) || static_cast<bool>(h->on_hover) ||
         static_cast<bool>(h->on_hover_change) || static_cast<bool>(h->on_pointer_move_local) ||
         static_cast<bool>(h->on_drag) || static_cast<bool>(h->drag_out) || static_cast<bool>(h->on_drag_start) ||
         static_cast<bool>(h->on_drag_end) || h->on_held_press.has_value() ||
         // A dismissable layer covers what it shows: a press on its own background is
         // inside it, not a press outside that dismisses it.
         h->on_dismiss.has_value();
}

bool takes_input_on_links_only(const commit::FlatNode& node) {
  return node.text && !node.text->links.empty() && node.text->selectable == 0;
}

// The layout width is in device pixels, so the room is scaled to match: 100 points wide with
// insets of 5 and 5 at scale 2 leaves 180, and a width of 180.6 offers help while 180.4 does not.
// Overflow counts only for a text with a fade; without a layout there is nothing to measure.
bool offers_help(const commit::FlatNode& node, float device_scale) {
  const el::Decoration* d = paint_of(node).decoration.get();
  if (!d || !d->help) return false;
  if (!node.visual || !node.visual->access.help_only_when_truncated) return true;
  if (node.text_fit()) return true;  // shown elided
  if (!node.text || node.text->fade == 0 || !node.text_layout) return false;
  // Insets wider than the node leave zero room, not a negative one.
  const float room = std::fmax(node.width() - node.insets.left - node.insets.right, 0.0f) * device_scale;
  return node.text_layout->width > room + 0.5f;
}

bool is_drop_target(const commit::FlatNode& node) {
  const el::Handlers* h = node.handlers.get();
  return h && h->drops && static_cast<bool>(h->drops.get()->on_drop_files);
}

}  // namespace kelp::paint::build

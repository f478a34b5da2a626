/*
 * Works out, in one pass over the nodes, how much hover each hands to its children and which
 * children of group-fading parents are partly transparent. The hover amounts build on one another:
 * a child reads its parent's entry, so a parent must be visited before its children or they see 0.
 * The opacity comes from the scene, which must be resolved beforehand.
 */
#include "kelp/paint/build/translucent.h"

#include <algorithm>

#include "base/fatal.h"
#include "kelp/commit/node_paint.h"
#include "kelp/el/hover_style.h"
#include "kelp/el/motion_prop.h"
#include "kelp/el/visual.h"
#include "kelp/paint/build/opacity.h"

namespace kelp::paint::build {

namespace {

// The value of the node's loop when it scales what the node paints.
std::optional<float> sequence_factor(const sequences::SequenceTable* sequences, const commit::FlatNode& node) {
  if (!sequences) return std::nullopt;
  const auto s = sequences->find(node);
  return s ? sequences->paint_factor(*s) : std::nullopt;
}

}  // namespace

bool reads_own_hover(const commit::FlatNode& node) {
  if (paint_of(node).further_colors[0].a > 0) return true;
  const el::HoverStyle* s = node.visual ? node.visual->hover_style.get() : nullptr;
  return s != nullptr && s->group.has_value();
}

std::optional<std::pair<float, float>> group_rest_pair(const commit::FlatNode& node) {
  const el::Decoration* d = paint_of(node).decoration.get();
  if (d && d->group_rest) return std::pair{d->group_rest->rest, d->group_rest->hovered};
  // Two equal ends of 1 make the blend 1 at whatever hover amount, so without a track value the
  // factor changes nothing.
  if (node.group_rest) return std::pair{1.0f, 1.0f};
  return std::nullopt;
}

void mark_translucent(std::span<const commit::FlatNode> nodes, std::span<const std::size_t> paint_order,
                      const kelp_motion::Scene& scene, const sequences::SequenceTable* sequences,
                      TranslucentMarks& out) {
  const std::size_t n = nodes.size();
  // Both arrays start from zero on each call, so a reused output keeps no old marks and an
  // unvisited node reads as 0.
  out.marks.assign(n, 0);
  out.group_hover.assign(n, 0.0f);
  for (std::size_t k = 0; k < n; ++k) {
    const std::size_t i = k < paint_order.size() ? paint_order[k] : k;
    if (i >= n) base::fatal("paint order entry outside the node list");
    const commit::FlatNode& node = nodes[i];
    const auto parent = node.parent;
    if (parent && *parent >= n) base::fatal("parent index outside the node list");
    const float p = parent ? out.group_hover[*parent] : 0.0f;
    const kelp_motion::PropId hover = el::prop_id(el::MotionProp::hover);
    // A missing hover value counts as 0. A node without its own hover passes its parent's amount
    // on unchanged, so it can travel down several levels.
    out.group_hover[i] = reads_own_hover(node) ? std::clamp(scene.scalar(node.id, hover).value_or(0.0f), 0.0f, 1.0f) : p;
    // Roots are never marked, but their hover amount had to be written first for their children.
    if (!parent) continue;
    const el::Decoration* pd = paint_of(nodes[*parent]).decoration.get();
    if (!pd || !pd->group_fade) continue;
    const auto resolved = scene.resolved(node.id);
    if (!resolved) continue;
    float o = resolved->opacity;  // carries the element's own opacity
    if (const auto pair = group_rest_pair(node))
      o *= group_rest_factor(pair, scene.scalar(node.id, el::prop_id(el::MotionProp::group_rest)), p);
    if (const auto v = sequence_factor(sequences, node)) o *= *v;
    // The test is on the product: opacity 0.5 with a rest factor of 0.6 gives 0.3 and a mark. Both
    // bounds are exclusive, and a NaN product stays unmarked.
    if (o > 0.001f && o < 1.0f) out.marks[i] = 1;
  }
}

}  // namespace kelp::paint::build

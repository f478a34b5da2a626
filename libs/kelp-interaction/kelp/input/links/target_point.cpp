#include "kelp/input/links/target_point.h"

#include <algorithm>

#include "kelp/commit/flat_node.h"
#include "kelp/input/links/links.h"
#include "kelp/input/view.h"
#include "kelp/runtime/index/flat_keys.h"
#include "kelp/runtime/reads/elements.h"
#include "kelp/selection/marks.h"
#include "kelp/window_state/window_state.h"

namespace kelp::input::links {
namespace {

bool names_element(const commit::FlatNode& n, std::string_view target) {
  if (target.find('/') == std::string_view::npos) return n.key && *n.key == target;
  const std::string_view path = n.key_path;
  if (path == target) return true;
  if (path.size() > target.size() && path.ends_with(target) && path[path.size() - target.size() - 1] == '/') return true;
  return runtime::elements::path_ends_with(path, target);
}

el::Point middle(const commit::Rect& r) { return {.x = (r.x0 + r.x1) / 2, .y = (r.y0 + r.y1) / 2}; }

bool leaving(const input::HitView& v, std::uint32_t i) { return v.is_exiting && v.is_exiting(i); }

// The nodes the element pass has to look at: with a key path target, a live node
// whose key path is the target itself is found at once, and only the nodes before it
// can still match first by a tail of their key paths.
std::uint32_t element_pass_end(const window_state::WindowState& rt, const input::HitView& v, std::string_view target) {
  const auto all = static_cast<std::uint32_t>(v.nodes.size());
  if (target.find('/') == std::string_view::npos || !rt.services.commit || v.painted == nullptr) return all;
  const std::optional<std::uint32_t> exact = rt.services.commit->node_for_key_path(v.nodes, v.painted->index, target);
  return exact && !leaving(v, *exact) ? *exact + 1 : all;
}

std::optional<el::Point> element_pass(const window_state::WindowState& rt, const input::HitView& v,
                                      std::string_view target, bool& matched) {
  const std::uint32_t end = element_pass_end(rt, v, target);
  for (std::uint32_t i = 0; i < end; ++i) {
    if (!names_element(v.nodes[i], target) || leaving(v, i)) continue;
    matched = true;
    if (v.painted == nullptr || i >= v.painted->visual.size()) return std::nullopt;
    const el::Rect& r = v.painted->visual[i];
    return el::Point{.x = r.x + r.width * 0.5f, .y = r.y + r.height * 0.5f};
  }
  return std::nullopt;
}

std::optional<el::Point> link_pass(const input::HitView& v, std::string_view target) {
  for (std::uint32_t i = 0; i < v.nodes.size(); ++i) {
    const commit::FlatNode& n = v.nodes[i];
    if (leaving(v, i) || !n.text || n.text->links.empty()) continue;
    const auto& links = n.text->links;
    const auto link = std::ranges::find_if(links, [&](const el::TextLink& l) { return l.target.str() == target; });
    if (link == links.end()) continue;
    const std::uint64_t index = static_cast<std::uint64_t>(link - links.begin());
    for (const LinkRect& r : link_rects(v, i, node_rect(v, i))) {
      if (r.link == index) return middle(r.rect);
    }
  }
  return std::nullopt;
}

std::optional<el::Point> anchor_pass(const input::HitView& v, std::string_view target) {
  for (std::uint32_t i = 0; i < v.nodes.size(); ++i) {
    const commit::FlatNode& n = v.nodes[i];
    if (leaving(v, i) || !n.text || n.text->marks.empty()) continue;
    const auto& marks = n.text->marks;
    const auto mark = std::ranges::find_if(marks, [&](const el::TextMark& m) {
      return m.name && runtime::path_matches_key(target, n.key_path, *m.name);
    });
    if (mark == marks.end()) continue;
    const std::uint64_t index = static_cast<std::uint64_t>(mark - marks.begin());
    for (const kelp::links::MarkRect& r :
         kelp::links::mark_rects(v.nodes, i, node_rect(v, i), v.scale, drawn_text_scale(v, i))) {
      if (r.mark == index) return middle(r.rect);
    }
  }
  return std::nullopt;
}

}  // namespace

std::optional<el::Point> target_point(const window_state::WindowState& rt, std::string_view target) {
  const input::HitView v = input::hit_view(rt);
  bool matched = false;
  if (std::optional<el::Point> p = element_pass(rt, v, target, matched); p || matched) return p;
  if (std::optional<el::Point> p = link_pass(v, target)) return p;
  return anchor_pass(v, target);
}

}  // namespace kelp::input::links

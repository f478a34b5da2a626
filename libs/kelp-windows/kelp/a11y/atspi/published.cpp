#include "kelp/a11y/atspi/published.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <string_view>

#include "base/saturating.h"
#include "kelp/a11y/contents_name.h"

namespace kelp::a11y::atspi {

namespace {

bool is_run_id(std::uint64_t id) {
  const std::uint64_t low = id & 0xffff;
  return (id >> 16) != 0 && low >= 1 && low <= tree::kSubLimit;
}

// A label or a heading is named by its text when it has no name of its own,
// and a button, a link or a check box by the label and picture inside it.
std::string served_name(const node::Node& n, const std::optional<std::string>& text, const node::FindNode& find) {
  if (n.name && !n.name->empty()) return *n.name;
  if ((n.role == node::Role::label || n.role == node::Role::heading) && text) return *text;
  return node::name_or_contents(n, find).value_or("");
}

std::vector<std::uint64_t> without_runs(const std::vector<std::uint64_t>& children) {
  std::vector<std::uint64_t> out;
  out.reserve(children.size());
  for (const std::uint64_t c : children) {
    if (!is_run_id(c)) out.push_back(c);
  }
  return out;
}

std::int32_t characters(std::string_view text) {
  std::int64_t n = 0;
  for (const char c : text) n += (static_cast<unsigned char>(c) & 0xc0) != 0x80 ? 1 : 0;
  return static_cast<std::int32_t>(std::min<std::int64_t>(n, std::numeric_limits<std::int32_t>::max()));
}

bool continues(std::string_view text, std::size_t at) {
  return at < text.size() && (static_cast<unsigned char>(text[at]) & 0xc0) == 0x80;
}

// What an edit changed: the bytes both texts share at the start, and the
// stretch between that and the shared end that was taken out and put in.
// Both ends fall on character boundaries.
struct TextEdit {
  std::size_t start = 0;
  std::string_view removed, inserted;
};

TextEdit edit_between(std::string_view was, std::string_view now) {
  const std::size_t shorter = std::min(was.size(), now.size());
  std::size_t start = 0;
  while (start < shorter && was[start] == now[start]) ++start;
  while (start > 0 && (continues(was, start) || continues(now, start))) --start;
  std::size_t end = 0;  // bytes shared at the end, after `start` in both
  while (end < shorter - start && was[was.size() - 1 - end] == now[now.size() - 1 - end]) ++end;
  while (end > 0 && continues(was, was.size() - end)) --end;
  return {.start = start,
          .removed = was.substr(start, was.size() - end - start),
          .inserted = now.substr(start, now.size() - end - start)};
}

struct Point {
  double x, y;
};

Point through(const std::array<double, 6>& t, Point p) {
  return {t[0] * p.x + t[2] * p.y + t[4], t[1] * p.x + t[3] * p.y + t[5]};
}

std::int32_t to_pixel(double v) {
  const double r = std::round(v);
  if (!(r > std::numeric_limits<std::int32_t>::min())) return std::numeric_limits<std::int32_t>::min();
  if (!(r < std::numeric_limits<std::int32_t>::max())) return std::numeric_limits<std::int32_t>::max();
  return static_cast<std::int32_t>(r);
}

void announce_children(std::vector<Change>& out, std::uint64_t id, const std::vector<std::uint64_t>& before,
                       const std::vector<std::uint64_t>& after) {
  for (std::size_t i = 0; i < before.size(); ++i) {
    if (std::find(after.begin(), after.end(), before[i]) == after.end()) {
      out.push_back({.id = id, .member = "ChildrenChanged", .detail = "remove",
                     .detail1 = static_cast<std::int32_t>(i), .child = before[i]});
    }
  }
  for (std::size_t i = 0; i < after.size(); ++i) {
    if (std::find(before.begin(), before.end(), after[i]) == before.end()) {
      out.push_back({.id = id, .member = "ChildrenChanged", .detail = "add",
                     .detail1 = static_cast<std::int32_t>(i), .child = after[i]});
    }
  }
}

}  // namespace

void PublishedTree::clear() {
  nodes_.clear();
  parents_.clear();
  root_.reset();
  info_.reset();
  focus_ = tree::kRootId;
}

std::vector<Change> PublishedTree::apply(const tree::TreeUpdate& update) {
  if (update.tree) {
    clear();
    info_ = *update.tree;
    root_ = update.tree->root;
    for (const auto& [id, n] : update.nodes) nodes_[id] = n;
    focus_ = update.focus;
    relink();
    return {Change{.id = 0, .member = "ChildrenChanged", .detail = "add", .detail1 = 0, .child = *root_}};
  }
  if (!root_) return {};
  // The earlier form of every node the update names.
  std::unordered_map<std::uint64_t, node::Node> before;
  for (const auto& [id, n] : update.nodes) {
    if (const auto found = nodes_.find(id); found != nodes_.end()) before.emplace(id, found->second);
  }
  // The text of every element whose node or one of whose runs changes.
  std::unordered_map<std::uint64_t, std::optional<std::string>> texts_before;
  for (const auto& [id, n] : update.nodes) {
    const std::optional<std::uint64_t> owner = is_run_id(id) ? parent(id) : std::optional<std::uint64_t>(id);
    if (owner && !texts_before.contains(*owner)) texts_before.emplace(*owner, text(*owner));
  }
  // Names before the update: a node's name may come from its children.
  std::unordered_map<std::uint64_t, std::string> names_before;
  for (const auto& [id, n] : before) names_before.emplace(id, name(id));
  const std::uint64_t focus_before = focus_;
  for (const auto& [id, n] : update.nodes) nodes_[id] = n;
  focus_ = update.focus;
  relink();
  return changes(before, texts_before, names_before, focus_before);
}

// Rebuilds the parent links from the root down and drops every node that no
// children list reaches any more: the update removes a node by leaving it
// out of its parent's new list.
void PublishedTree::relink() {
  parents_.clear();
  std::unordered_map<std::uint64_t, node::Node> kept;
  std::vector<std::uint64_t> stack{*root_};
  while (!stack.empty()) {
    const std::uint64_t id = stack.back();
    stack.pop_back();
    const auto found = nodes_.find(id);
    if (found == nodes_.end() || kept.contains(id)) continue;
    for (const std::uint64_t child : found->second.children) {
      if (!parents_.contains(child) && child != *root_) {
        parents_[child] = id;
        stack.push_back(child);
      }
    }
    kept.emplace(id, std::move(found->second));
  }
  nodes_ = std::move(kept);
  for (auto it = parents_.begin(); it != parents_.end();) {
    it = nodes_.contains(it->first) ? std::next(it) : parents_.erase(it);
  }
}

std::vector<Change> PublishedTree::changes(
    const std::unordered_map<std::uint64_t, node::Node>& before,
    const std::unordered_map<std::uint64_t, std::optional<std::string>>& texts_before,
    const std::unordered_map<std::uint64_t, std::string>& names_before, std::uint64_t focus_before) const {
  std::vector<Change> out;
  for (const auto& [id, was] : texts_before) {
    if (find(id) == nullptr || !was) continue;
    const std::optional<std::string> now = text(id);
    if (!now || *now == *was) continue;
    // Only the changed stretch, at its character offset.
    const TextEdit edit = edit_between(*was, *now);
    const std::int32_t at = characters(std::string_view(*was).substr(0, edit.start));
    if (!edit.removed.empty()) {
      out.push_back({.id = id, .member = "TextChanged", .detail = "delete", .detail1 = at,
                     .detail2 = characters(edit.removed), .text = std::string(edit.removed)});
    }
    if (!edit.inserted.empty()) {
      out.push_back({.id = id, .member = "TextChanged", .detail = "insert", .detail1 = at,
                     .detail2 = characters(edit.inserted), .text = std::string(edit.inserted)});
    }
  }
  for (const auto& [id, old] : before) {
    const node::Node* now = find(id);
    if (now == nullptr) continue;
    // A name read from the children changes with them, the node itself alike.
    if (const std::string name_now = name(id); name_now != names_before.at(id)) {
      out.push_back({.id = id, .member = "PropertyChange", .detail = "accessible-name", .text = name_now});
    }
    if (*now == old) continue;
    if (now->description != old.description) {
      out.push_back({.id = id, .member = "PropertyChange", .detail = "accessible-description",
                     .text = now->description.value_or("")});
    }
    if (now->numeric_value != old.numeric_value && now->numeric_value) {
      out.push_back({.id = id, .member = "PropertyChange", .detail = "accessible-value"});
    }
    const StateSet was = states_of(old, false), is = states_of(*now, false);
    for (const State s : kStates) {
      if (has(was, s) != has(is, s)) {
        out.push_back({.id = id, .member = "StateChanged", .detail = std::string(state_name(s)),
                       .detail1 = has(is, s) ? 1 : 0});
      }
    }
    announce_children(out, id, without_runs(old.children), without_runs(now->children));
  }
  if (focus_before != focus_) {
    if (find(focus_before) != nullptr) {
      out.push_back({.id = focus_before, .member = "StateChanged", .detail = "focused", .detail1 = 0});
    }
    if (find(focus_) != nullptr) {
      out.push_back({.id = focus_, .member = "StateChanged", .detail = "focused", .detail1 = 1});
    }
  }
  return out;
}

const node::Node* PublishedTree::find(std::uint64_t id) const {
  const auto found = nodes_.find(id);
  return found == nodes_.end() ? nullptr : &found->second;
}

std::optional<std::uint64_t> PublishedTree::parent(std::uint64_t id) const {
  const auto found = parents_.find(id);
  if (found == parents_.end()) return std::nullopt;
  return found->second;
}

std::vector<std::uint64_t> PublishedTree::visible_children(std::uint64_t id) const {
  const node::Node* n = find(id);
  if (n == nullptr) return {};
  std::vector<std::uint64_t> out = without_runs(n->children);
  // An update may also name, among a node's children, a node that hangs
  // elsewhere (an ancestor, the node itself, another node's child): a client
  // sees each node below its one parent only, so what it walks is a tree.
  std::erase_if(out, [this, id](std::uint64_t c) { return find(c) == nullptr || parent(c) != id; });
  return out;
}

StateSet PublishedTree::states(std::uint64_t id) const {
  const node::Node* n = find(id);
  return n == nullptr ? StateSet{0, 0} : states_of(*n, id == focus_);
}

std::optional<Extents> PublishedTree::extents(std::uint64_t id) const {
  const node::Node* n = find(id);
  if (n == nullptr || !n->bounds) return std::nullopt;
  return placed(id, *n->bounds);
}

Extents PublishedTree::placed(std::uint64_t id, const node::Bounds& box) const {
  std::array<Point, 4> corners{Point{box.x0, box.y0}, Point{box.x1, box.y0}, Point{box.x0, box.y1},
                               Point{box.x1, box.y1}};
  // A node's transform places its own box and its children in its parent.
  for (std::optional<std::uint64_t> at = id; at; at = parent(*at)) {
    const node::Node* step = find(*at);
    if (step == nullptr || !step->transform) continue;
    for (Point& p : corners) p = through(*step->transform, p);
  }
  double x0 = corners[0].x, y0 = corners[0].y, x1 = x0, y1 = y0;
  for (const Point& p : corners) {
    x0 = std::min(x0, p.x);
    y0 = std::min(y0, p.y);
    x1 = std::max(x1, p.x);
    y1 = std::max(y1, p.y);
  }
  const std::int32_t left = to_pixel(x0), top = to_pixel(y0);
  // A box wider than the range reaches from its left edge to the range's end.
  return Extents{.x = left,
                 .y = top,
                 .width = base::sub_saturated(to_pixel(x1), left),
                 .height = base::sub_saturated(to_pixel(y1), top)};
}

std::optional<Extents> PublishedTree::character_extents(std::uint64_t id, std::int32_t offset) const {
  const std::optional<node::TextPosition> at = position_at(id, offset);
  if (!at) return std::nullopt;
  const node::Node* run = find(at->node);
  if (run == nullptr || !run->bounds || at->character >= run->character_positions.size() ||
      at->character >= run->character_widths.size()) {
    return std::nullopt;  // past the end
  }
  // Positions and widths run along the line from the run's left edge.
  const double left = run->bounds->x0 + run->character_positions[at->character];
  const node::Bounds box{.x0 = left,
                         .y0 = run->bounds->y0,
                         .x1 = left + run->character_widths[at->character],
                         .y1 = run->bounds->y1};
  return placed(at->node, box);
}

std::optional<std::uint64_t> PublishedTree::at_point(std::uint64_t id, std::int32_t x, std::int32_t y) const {
  const auto holds = [this, x, y](std::uint64_t c) {
    const std::optional<Extents> e = extents(c);
    return e && x >= e->x && y >= e->y && x < base::add_saturated(e->x, e->width) &&
           y < base::add_saturated(e->y, e->height);
  };
  // Each step goes down to a child whose parent is the node above it, and the
  // parents lead to the root without a cycle: the descent ends, and below `id`.
  std::optional<std::uint64_t> found;
  for (std::uint64_t at = id;;) {
    const std::vector<std::uint64_t> children = visible_children(at);
    const auto hit = std::find_if(children.rbegin(), children.rend(), holds);
    if (hit == children.rend()) return found;
    found = at = *hit;
  }
}

std::optional<std::string> PublishedTree::text(std::uint64_t id) const {
  const node::Node* n = find(id);
  if (n == nullptr) return std::nullopt;
  std::optional<std::string> joined;
  for (const std::uint64_t c : n->children) {
    const node::Node* run = is_run_id(c) ? find(c) : nullptr;
    if (run == nullptr) continue;
    if (!joined) joined.emplace();
    joined->append(run->value.value_or(""));
  }
  if (joined) return joined;
  return n->value;
}

std::string PublishedTree::name(std::uint64_t id) const {
  const node::Node* n = find(id);
  return n == nullptr ? std::string() : served_name(*n, text(id), [this](std::uint64_t child) { return find(child); });
}

std::optional<std::int32_t> PublishedTree::caret(std::uint64_t id) const {
  const node::Node* n = find(id);
  if (n == nullptr || !n->text_selection) return std::nullopt;
  return offset_of(id, n->text_selection->focus);
}

std::optional<node::TextPosition> PublishedTree::position_at(std::uint64_t id, std::int32_t offset) const {
  const node::Node* n = find(id);
  if (n == nullptr || offset < 0) return std::nullopt;
  std::optional<node::TextPosition> last;
  std::uint32_t left = static_cast<std::uint32_t>(offset);
  for (const std::uint64_t c : n->children) {
    const node::Node* run = is_run_id(c) ? find(c) : nullptr;
    if (run == nullptr) continue;
    const auto count = static_cast<std::uint32_t>(run->character_lengths.size());
    if (left < count) return node::TextPosition{.node = c, .character = left};
    left -= count;
    last = node::TextPosition{.node = c, .character = count};
  }
  return last;
}

std::optional<std::int32_t> PublishedTree::offset_of(std::uint64_t id, const node::TextPosition& at) const {
  const node::Node* n = find(id);
  if (n == nullptr) return std::nullopt;
  std::int64_t offset = 0;
  for (const std::uint64_t c : n->children) {
    const node::Node* run = is_run_id(c) ? find(c) : nullptr;
    if (run == nullptr) continue;
    if (c == at.node) {
      offset += std::min<std::int64_t>(at.character, static_cast<std::int64_t>(run->character_lengths.size()));
      return static_cast<std::int32_t>(std::min<std::int64_t>(offset, std::numeric_limits<std::int32_t>::max()));
    }
    offset += static_cast<std::int64_t>(run->character_lengths.size());
  }
  return std::nullopt;
}

std::vector<std::uint64_t> PublishedTree::ids() const {
  std::vector<std::uint64_t> out;
  out.reserve(nodes_.size());
  for (const auto& [id, n] : nodes_) out.push_back(id);
  return out;
}

}  // namespace kelp::a11y::atspi

#include "kelp/selection/settle.h"

#include <string>

#include "kelp/commit/flat_node.h"

namespace kelp::selection {
namespace {

// FNV-1a over length-prefixed fields: deterministic within the process, and
// never written anywhere.
struct Hasher {
  std::uint64_t h = 14695981039346656037ull;
  bool any = false;
  void bytes(std::string_view b) {
    word(b.size());
    for (const char c : b) mix(static_cast<unsigned char>(c));
  }
  void word(std::uint64_t w) {
    for (int i = 0; i < 8; ++i) mix(static_cast<unsigned char>(w >> (8 * i)));
  }
  void mix(unsigned char c) {
    any = true;
    h = (h ^ c) * 1099511628211ull;
  }
  std::uint64_t value() const { return any ? h : 0; }
};

}  // namespace

std::uint64_t content_hash(const input::HitView& v, SelectionPoint a, SelectionPoint f) {
  if (!point_scope(v, a) || a == f) return 0;
  const bool anchor_first = point_order(a) < point_order(f);
  const SelectionPoint start = anchor_first ? a : f, end = anchor_first ? f : a;
  const std::optional<std::uint32_t> scope = scope_node(v, start.node);
  if (!scope) return 0;
  Hasher h;
  for (std::uint32_t i = start.node + 1; i < end.node; ++i) {
    if (!in_scope(v, i, *scope)) continue;
    h.bytes(v.nodes[i].key_path);
    h.bytes(node_text(v, i));
  }
  return h.value();
}

void settle(const input::HitView& v, window_state::SelectionState& s) {
  const Doc d{v, s};
  const std::optional<SelectionPoint> a = anchor_point(d);
  const std::optional<SelectionPoint> f = a ? focus_point(d, a) : std::nullopt;
  s.content_hash = a && f ? content_hash(v, *a, *f) : 0;
  // The rows between the ends are recorded afresh at the next commit.
  s.row_values.clear();
  if (!a) return;
  const std::optional<std::string_view> scope = point_scope(v, *a);
  s.remembered_scope = std::string(scope.value_or(point_key(v, *a)));
}

void set_range(const input::HitView& v, window_state::SelectionState& s, SelectionPoint from, SelectionPoint to) {
  s.anchor_key = std::string(point_key(v, from));
  s.anchor_text = std::string(point_text(v, from));
  s.anchor_offset = 0;
  if (from == to) {
    s.focus.reset();
    s.focus_offset = s.anchor_text.size();
    s.anchor_range = {0, s.anchor_text.size()};
  } else {
    s.focus = window_state::FocusEnd{.key = std::string(point_key(v, to)), .text = std::string(point_text(v, to))};
    s.focus_offset = s.focus->text.size();
    s.anchor_range = {0, 0};
  }
  s.granularity = window_state::Granularity::character;
  s.dragging = false;
  settle(v, s);
}

}  // namespace kelp::selection

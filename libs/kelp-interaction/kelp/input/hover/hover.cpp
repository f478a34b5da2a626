#include "kelp/input/hover/hover.h"

#include <algorithm>
#include <cmath>

#include "kelp/commit/flat_node.h"
#include "kelp/commit/key_path.h"
#include "kelp/el/control.h"
#include "kelp/input/dispatch/lookup.h"
#include "kelp/input/hover/looks.h"
#include "kelp/input/scroll_x/step.h"
#include "kelp/input/scroll_y/step.h"
#include "kelp/input/text_target.h"
#include "kelp/input/view.h"
#include "kelp/window_state/window_state.h"
#include "kelp_motion/value.h"

namespace kelp::input::hover {
namespace {

using runtime::EventKind;
using runtime::InputEvent;

bool contains(const std::vector<std::string>& list, std::string_view key) {
  return std::find(list.begin(), list.end(), key) != list.end();
}

// A container that glides, springs back or settles, or whose settle gap is still closing.
bool scroll_moves(const commit::scroll_requests::ContainerScroll& s) {
  constexpr float kGapAtRest = 0.01f;
  return scroll_y::moving(s) || scroll_x::moving(s.x) || s.gap.value() > kGapAtRest;
}

void erase_key(std::vector<std::string>& list, std::string_view key) {
  list.erase(std::remove(list.begin(), list.end(), key), list.end());
}

void queue_change(window_state::WindowState& rt, std::string key, bool entered) {
  InputEvent e(EventKind::hover_change, std::move(key));
  e.flag = entered ? 1 : 0;
  rt.events.push(std::move(e));
}

bool region_contains(const HitView& v, const window_state::HitRegion& r, el::Point p) {
  if (!v.painted->layers.empty()) return hit::keyed_rect_contains(v, r.id, r.rect, p);
  return r.rect.x0 <= p.x && p.x < r.rect.x1 && r.rect.y0 <= p.y && p.y < r.rect.y1;
}

std::optional<std::uint32_t> node_of(const HitView& v, commit::NodeId id) {
  const auto it = v.painted->index.find(id);
  if (it == v.painted->index.end() || it->second >= v.nodes.size()) return std::nullopt;
  return it->second;
}

bool listens(const commit::FlatNode& n) { return static_cast<bool>(handlers_of(n).on_hover_change); }

bool no_delays(const commit::FlatNode& n) {
  const auto& d = handlers_of(n).hover_delays;
  return d[0] == 0.0f && d[1] == 0.0f;
}

const commit::FlatNode* first_with_key(const window_state::WindowState& rt, std::string_view key) {
  const auto it = std::find_if(rt.nodes.begin(), rt.nodes.end(), [&](const commit::FlatNode& n) { return n.key_path == key; });
  return it == rt.nodes.end() ? nullptr : &*it;
}

// Changes of elements without delays are told at once: those, and keys no node carries.
bool immediate(const window_state::WindowState& rt, std::string_view key) {
  const commit::FlatNode* n = first_with_key(rt, key);
  return n == nullptr || no_delays(*n);
}

std::optional<std::uint32_t> eligible_by_key(const HitView& v, std::string_view key) {
  const std::optional<hit::LiveNode> found = hit::find_live_by_key(v, key);
  if (!found || !found->eligible) return std::nullopt;
  return found->node;
}

bool press_active(const window_state::WindowState& rt) { return rt.input.pointer.press.has_value(); }

// A key that a primary press keeps hovered after the pointer left it.
bool held_by_press(const window_state::WindowState& rt, const HitView& v, std::string_view key) {
  const std::optional<window_state::PressRecord>& press = rt.input.pointer.press;
  if (!press || press->button.kind != runtime::ButtonKind::primary ||
      !commit::key_path::is_self_or_below(press->key, key))
    return false;
  for (std::uint32_t i = 0; i < rt.nodes.size(); ++i) {
    const commit::FlatNode& n = rt.nodes[i];
    if (n.key_path != key || n.hidden) continue;
    if (v.modal && (i >= v.modal->size() || (*v.modal)[i] == 0)) continue;
    return true;
  }
  return false;
}

void schedule(window_state::WindowState& rt, const std::string& key, bool entered, float delay, double now) {
  const auto whole = static_cast<std::uint64_t>(delay);
  const auto nanos = static_cast<std::int32_t>(std::lround((static_cast<double>(delay) - static_cast<double>(whole)) * 1e9));
  const runtime::WakeAfter wake{whole, nanos};
  rt.delayed_hovers.push_back({.key = key, .entered = entered, .due = now + static_cast<double>(delay)});
  rt.add_wake_deadlines(std::span(&wake, 1), now);
}

// One element with delays: brings what it was told in line with whether it is hovered.
void settle_delayed(window_state::WindowState& rt, const std::string& key, double now) {
  window_state::HoverState& h = rt.input.hover;
  auto& pending = rt.delayed_hovers;
  const auto pending_it = std::find_if(pending.begin(), pending.end(), [&](const runtime::DelayedHover& d) { return d.key == key; });
  const commit::FlatNode* n = live_node(rt, key);
  if (n == nullptr) {
    if (pending_it != pending.end()) pending.erase(pending_it);
    if (contains(h.notified, key)) {
      erase_key(h.notified, key);
      queue_change(rt, key, false);
    }
    return;
  }
  const bool told = contains(h.notified, key);
  const bool want = contains(h.hovered, key) && (told || (!press_active(rt) && !h.press_rest));
  if (pending_it != pending.end()) {
    if (told != want && want == pending_it->entered) return;  // the wanted change is waiting
    pending.erase(pending_it);
  }
  if (told == want) return;
  const auto& delays = handlers_of(*n).hover_delays;
  const float delay = want ? delays[0] : delays[1];
  if (delay <= 0.0f) {
    notify(rt, key, want);
    return;
  }
  schedule(rt, key, want, delay, now);
}

}  // namespace

std::optional<Listeners> listeners(const window_state::WindowState& rt) {
  const window_state::HoverState& h = rt.input.hover;
  const HitView v = hit_view(rt);
  const auto& regions = v.painted->hit_regions;
  if (h.hovered.empty() && h.notified.empty() && rt.delayed_hovers.empty()) {
    const bool any = std::any_of(regions.begin(), regions.end(), [&](const window_state::HitRegion& r) {
      const std::optional<std::uint32_t> n = node_of(v, r.id);
      return n && listens(rt.nodes[*n]);
    });
    if (!any) return std::nullopt;
  }
  Listeners out;
  const window_state::PointerState& ptr = rt.input.pointer;
  if (ptr.inside) {
    for (const window_state::HitRegion& r : regions) {
      if (!region_contains(v, r, ptr.pos)) continue;
      const std::optional<std::uint32_t> n = node_of(v, r.id);
      if (!n || !listens(rt.nodes[*n])) continue;
      const std::string& key = rt.nodes[*n].key_path;
      if (contains(out.keys, key)) continue;
      out.keys.push_back(key);
      if (!contains(h.hovered, key)) out.entered.push_back(*n);
    }
  }
  if (press_active(rt)) {
    for (const std::string& key : h.hovered)
      if (!contains(out.keys, key) && held_by_press(rt, v, key)) out.keys.push_back(key);
  }
  return out;
}

bool is_moving(const window_state::WindowState& rt, std::uint32_t node) {
  const runtime::CommitService* commits = rt.services.commit.get();
  const runtime::virtual_window::Scrolls* scrolls = commits ? commits->scroll_states() : nullptr;
  for (std::optional<std::uint32_t> i = node; i; i = rt.nodes[*i].parent) {
    const commit::NodeId id = rt.nodes[*i].id;
    if (rt.motion) {
      for (const kelp_motion::PropId p : {kelp_motion::prop::Frame, kelp_motion::prop::Offset, kelp_motion::prop::Travel})
        if (rt.motion->store.is_running(id, p)) return true;
    }
    if (commits && commits->moves_by_commit(id)) return true;
    if (scrolls) {
      if (const auto s = scrolls->find(id); s != scrolls->end() && scroll_moves(s->second)) return true;
    }
  }
  return false;
}

bool moving_under_pointer(const window_state::WindowState& rt, std::optional<std::uint32_t> hit,
                          const std::optional<Listeners>& l, std::optional<std::vector<std::uint32_t>> looks) {
  const window_state::HoverState& h = rt.input.hover;
  if (!rt.input.pointer.inside || press_active(rt) || h.motion_override) return false;
  const HitView v = hit_view(rt);
  const bool hit_is_target = hit && h.target && rt.nodes[*hit].key_path == *h.target;
  if (!hit_is_target) {
    if (hit && is_moving(rt, *hit)) return true;
    if (h.target) {
      if (const std::optional<std::uint32_t> t = eligible_by_key(v, *h.target); t && is_moving(rt, *t)) return true;
    }
  }
  if (l) {
    for (const std::uint32_t n : l->entered)
      if (is_moving(rt, n)) return true;
    for (const std::string& key : h.hovered) {
      if (contains(l->keys, key)) continue;
      if (const std::optional<std::uint32_t> n = eligible_by_key(v, key); n && is_moving(rt, *n)) return true;
    }
  }
  if (!looks) looks = changing_looks(rt);
  return std::any_of(looks->begin(), looks->end(), [&](std::uint32_t n) { return is_moving(rt, n); });
}

void dispatch_changes(window_state::WindowState& rt, std::vector<std::string> new_keys, bool frozen) {
  window_state::HoverState& h = rt.input.hover;
  if (frozen) {
    const HitView v = hit_view(rt);
    new_keys.clear();
    for (const std::string& key : h.hovered)
      if (eligible_by_key(v, key)) new_keys.push_back(key);
  }
  for (const std::string& key : h.hovered)
    if (!contains(new_keys, key) && immediate(rt, key)) queue_change(rt, key, false);
  for (const std::string& key : new_keys)
    if (!contains(h.hovered, key) && immediate(rt, key)) queue_change(rt, key, true);
  h.hovered = std::move(new_keys);

  std::vector<std::string> keys = h.notified;
  for (const runtime::DelayedHover& d : rt.delayed_hovers) keys.push_back(d.key);
  for (const std::string& key : h.hovered) {
    const commit::FlatNode* n = live_node(rt, key);
    if (n != nullptr && !no_delays(*n)) keys.push_back(key);
  }
  std::sort(keys.begin(), keys.end());
  keys.erase(std::unique(keys.begin(), keys.end()), keys.end());
  const double now = clock_now(rt);
  for (const std::string& key : keys) settle_delayed(rt, key, now);
}

void notify(window_state::WindowState& rt, const std::string& key, bool entered) {
  window_state::HoverState& h = rt.input.hover;
  erase_key(h.notified, key);
  if (entered) h.notified.push_back(key);
  queue_change(rt, key, entered);
}

bool after_paint(window_state::WindowState& rt, el::Point p) {
  window_state::HoverState& h = rt.input.hover;
  if (h.motion_override && !motion::any_active(rt)) h.motion_override = false;
  const HitView v = hit_view(rt);
  std::optional<std::uint32_t> hit = hit::press_target_at(v, p);
  std::optional<Listeners> l = listeners(rt);
  const bool frozen = moving_under_pointer(rt, hit, l);
  h.moving = frozen;
  if (l) dispatch_changes(rt, std::move(l->keys), frozen);
  if (frozen) {
    if (!h.target) return frozen;
    hit = eligible_by_key(v, *h.target);
  }
  if (hit) {
    const std::string& key = rt.nodes[*hit].key_path;
    if (h.target == key) return frozen;
    h.target = key;
    rt.events.push(InputEvent(EventKind::hover, key));
  } else {
    if (!h.target) return frozen;
    h.target.reset();
  }
  // Hover focus, only after the hover target changed.
  if (hit) {
    for (std::optional<std::uint32_t> a = hit; a; a = rt.nodes[*a].parent) {
      const commit::FlatNode& n = rt.nodes[*a];
      if (!n.interaction || n.interaction->interactive == 0) continue;
      const bool focusable = !v.is_focusable || v.is_focusable(*a);
      if (n.interaction->hover_focus != 0 && focusable && elements::current_handlers(rt) == nullptr) {
        if (rt.focused_key == n.key_path && h.hover_focus) return frozen;
        rt.events.push(InputEvent(EventKind::hover_focus, n.key_path));
        return frozen;
      }
      break;
    }
  }
  if (h.hover_focus) rt.events.push(InputEvent(EventKind::hover_focus));
  return frozen;
}

void refresh(window_state::WindowState& rt) {
  std::optional<Listeners> l = listeners(rt);
  if (!l) return;
  window_state::HoverState& h = rt.input.hover;
  const window_state::PointerState& ptr = rt.input.pointer;
  std::optional<std::uint32_t> hit;
  if (ptr.inside && !ptr.press && !h.motion_override) hit = hit::press_target_at(hit_view(rt), ptr.pos);
  h.moving = moving_under_pointer(rt, hit, l);
  dispatch_changes(rt, std::move(l->keys), h.moving);
}

void forget_key(window_state::WindowState& rt, const commit::FlatNode& removed) {
  window_state::HoverState& h = rt.input.hover;
  const std::string& key = removed.key_path;
  const bool was_hovered = contains(h.hovered, key);
  const bool was_notified = contains(h.notified, key);
  erase_key(h.hovered, key);
  erase_key(h.notified, key);
  std::erase_if(rt.delayed_hovers, [&](const runtime::DelayedHover& d) { return d.key == key; });
  const bool told = no_delays(removed) ? was_hovered : was_notified;
  const el::BoolTxHandler& handler = handlers_of(removed).on_hover_change;
  if (!handler || !told) return;
  h.retained.push_back({.key = key, .handler = handler});
  queue_change(rt, key, false);
}

void window_blurred(window_state::WindowState& rt) {
  window_state::HoverState& h = rt.input.hover;
  rt.delayed_hovers.clear();
  h.press_rest = true;
  for (std::string& key : std::exchange(h.notified, {})) queue_change(rt, std::move(key), false);
}

}  // namespace kelp::input::hover

namespace kelp::input::motion {

bool any_active(const window_state::WindowState& rt) {
  if (rt.motion && rt.motion->store.running_count() > 0) return true;
  if (rt.services.commit && rt.services.commit->any_motion_by_commit()) return true;
  return rt.services.scroll && rt.services.scroll->any_motion(rt);
}

}  // namespace kelp::input::motion

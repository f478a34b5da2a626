/*
 * Routes a key through a window's playground and turns the answer into focus moves or requests
 * queued on the transaction. The shortcut and gate stage works on a live playground even when it
 * is closed, while playground_keys and playground_escape need it open. Among the open playground's
 * keys a focused slot is asked first, then the playground's key handler and last the filter field;
 * the first two are skipped while a text field has the focus. PlaygroundOutcome maps each answer
 * of the key handler to its action, and its bool tells whether the key is used up.
 */
#include "kelp/keys/playground_keys.h"
#include "kelp/input/focusable.h"

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "kelp/commit/flat_node.h"
#include "kelp/commit/playground/staging.h"
#include "kelp/keys/focus.h"
#include "kelp/window/runtime_staging.h"
#include "kelp/window_state/window_state.h"

namespace kelp::keys {
namespace {

namespace pg = runtime::playground;
using el::NamedKey;
using runtime::PlaygroundRequest;
using runtime::PlaygroundRequestKind;

runtime::PlaygroundLive* live(window_state::WindowState& rt) { return rt.playground_live.get(); }
// Null for a closed playground as well as a missing one, whereas live still returns the closed
// one, which the toggle shortcut needs.
runtime::PlaygroundLive* open(window_state::WindowState& rt) {
  return rt.playground_live && rt.playground_live->open() ? rt.playground_live.get() : nullptr;
}

void focus_visible(window_state::WindowState& rt, std::optional<std::string> key) { focus::set_focus(rt, std::move(key), true); }

std::optional<std::string_view> own_key(KeyTurn& t) {
  const std::optional<std::uint32_t> node = t.focused();
  if (!node || !t.rt.nodes[*node].key) return std::nullopt;
  return *t.rt.nodes[*node].key;
}

bool shift_ctrl_alt_cmd(const el::KeyEvent& e) { return e.shift || e.ctrl || e.alt || e.cmd; }

void select_story(runtime::Tx& tx, std::optional<std::size_t> story) {
  if (story) tx.playground.push_back({.kind = PlaygroundRequestKind::Select, .value = *story});
}

// Escape empties a non-empty filter and keeps the focus; Down and Enter pick
// a story and leave the field.
bool filter_field(KeyTurn& t, runtime::PlaygroundLive& p) {
  // Without a focused node or a key on it, own_key is empty and compares unequal, so the key goes
  // on.
  if (own_key(t) != commit::playground::kFilterKey || shift_ctrl_alt_cmd(t.event)) return false;
  if (is_named(t.event, NamedKey::Escape)) {
    if (p.record.filter.text.empty()) {
      focus_visible(t.rt, std::nullopt);
    } else {
      p.record.filter.reset_text({});
      // The filter text changes in the record and not through the transaction, so the commit is
      // asked for here.
      t.rt.needs_commit = true;
    }
    return true;
  }
  if (is_named(t.event, NamedKey::Down)) {
    // When no story is found, select_story queues nothing, yet the field still loses the focus and
    // the key is used up.
    select_story(t.tx, p.first_visible_story());
  } else if (is_named(t.event, NamedKey::Enter)) {
    select_story(t.tx, p.story_to_open());
  } else {
    return false;
  }
  focus_visible(t.rt, std::nullopt);
  return true;
}

// Escape and Tab give a slot's focus back to the list; other keys go to the story.
bool slot(KeyTurn& t, runtime::PlaygroundLive& p) {
  if (t.rt.pointer_focus) return false;
  const std::optional<std::string_view> key = own_key(t);
  if (!key || !key->starts_with(commit::playground::kSlotPrefix)) return false;
  if (is_named(t.event, NamedKey::Escape) || is_named(t.event, NamedKey::Tab)) {
    window::playground_blur(t.rt);
    return true;
  }
  return p.story_key(t.event, t.tx);
}

std::vector<std::string> side_controls(window_state::WindowState& rt) {
  return window::playground_side_targets(rt, [&](std::uint32_t node) { return input::is_focusable(rt, node); });
}

// The focused control's place among the side column's controls; none off the column.
std::optional<std::size_t> place_in(const window_state::WindowState& rt, const std::vector<std::string>& controls) {
  if (!rt.focused_key || rt.pointer_focus) return std::nullopt;
  for (std::size_t i = 0; i < controls.size(); ++i) {
    if (controls[i] == *rt.focused_key) return i;
  }
  return std::nullopt;
}

// The count must not be zero. The sum is signed because it can go below zero: with four controls,
// place 0 and step -1, the remainder is -1, then (-1 + 4) % 4 = 3. From off the column, a forward
// step enters at the first control and a backward one at the last.
std::size_t step_to(std::optional<std::size_t> at, std::int32_t step, std::size_t count) {
  const auto n = static_cast<std::int64_t>(count);
  if (!at) return step > 0 ? 0 : count - 1;
  return static_cast<std::size_t>(((static_cast<std::int64_t>(*at) + step) % n + n) % n);
}

// Carries out the playground key handler's answer; false lets the key go on.
struct PlaygroundOutcome {
  KeyTurn& t;
  bool operator()(const pg::Pass&) const { return false; }
  bool operator()(const pg::Handled&) const { return true; }
  bool operator()(const PlaygroundRequest& r) const {
    // Holding a key neither restages a story nor fires a trigger again.
    const bool again_only = r.kind == PlaygroundRequestKind::Restage || r.kind == PlaygroundRequestKind::Fire;
    if (!(t.repeat && again_only)) t.tx.playground.push_back(r);
    return true;
  }
  bool operator()(const pg::EnterSide&) const {
    const std::vector<std::string> controls = side_controls(t.rt);
    // An empty side column leaves the focus where it is, but the area is still published and the
    // key used up.
    if (!controls.empty()) focus_visible(t.rt, controls.front());
    window::publish_focus(t.rt, pg::FocusArea::Side);
    return true;
  }
  bool operator()(const pg::EnterStage&) const {
    focus_visible(t.rt, std::nullopt);
    window::publish_focus(t.rt, pg::FocusArea::Stage);
    return true;
  }
  bool operator()(const pg::FocusFilter&) const {
    std::optional<std::string> filter = commit::playground::playground_filter_path(t.rt.nodes);
    if (!filter) return false;
    focus_visible(t.rt, std::move(filter));
    return true;
  }
  bool operator()(const pg::LeaveToList&) const {
    window::playground_blur(t.rt);
    return true;
  }
  bool operator()(const pg::MoveInSide& m) const {
    const std::vector<std::string> controls = side_controls(t.rt);
    // step_to divides by the count, so an empty column must stop here.
    if (controls.empty()) return true;
    const std::string& to = controls[step_to(place_in(t.rt, controls), m.step, controls.size())];
    focus_visible(t.rt, to);
    t.tx.reveals.push_back({.key = to, .instant = true});
    return true;
  }
};

bool key_handler(KeyTurn& t, runtime::PlaygroundLive& p) {
  const pg::KeyOutcome outcome = p.handle_key(t.event, p.record.focus_area);
  return std::visit(PlaygroundOutcome{t}, outcome);
}

}  // namespace

bool playground_gate_holds(window_state::WindowState& rt) {
  return live(rt) != nullptr && live(rt)->key_gate(rt.state_ref());
}

bool playground_shortcut_and_gate(KeyTurn& t) {
  runtime::PlaygroundLive* p = live(t.rt);
  if (p == nullptr) return false;
  // Tested before the gate, so the story's handler does not see the toggle shortcut. A held
  // shortcut is used up without toggling again.
  if (const auto& toggle = p->record.toggle; toggle && toggle->enabled && toggle->shortcut.matches(t.event)) {
    if (!t.repeat) t.tx.playground.push_back({.kind = PlaygroundRequestKind::Toggle});
    return true;
  }
  if (!p->key_gate(t.rt.state_ref()) || t.rt.key_hook == nullptr) return false;
  // The handler gets the story's projected state where there is one, else the window's own state.
  const el::StateRef story = p->projected_state().value_or(t.rt.state_ref());
  return offer(t.tx, [&] { return t.rt.key_hook(story, t.event, t.tx); });
}

bool playground_keys(KeyTurn& t) {
  runtime::PlaygroundLive* p = open(t.rt);
  if (p == nullptr) return false;
  window::playground_stage(t.rt);
  // A focused text field skips both, which leaves typing to the field. The slot comes before the
  // key handler so that a focused story is offered the key first.
  if (t.field() == nullptr && (slot(t, *p) || key_handler(t, *p))) return true;
  return filter_field(t, *p);
}

bool playground_escape(KeyTurn& t) {
  if (!is_named(t.event, NamedKey::Escape) || shift_ctrl_alt_cmd(t.event)) return false;
  runtime::PlaygroundLive* p = open(t.rt);
  if (p == nullptr) return false;
  window::playground_stage(t.rt);
  if (p->record.focus_area == pg::FocusArea::Elsewhere) {
    t.tx.playground.push_back({.kind = PlaygroundRequestKind::Close});
  } else {
    window::playground_blur(t.rt);
  }
  return true;
}

}  // namespace kelp::keys

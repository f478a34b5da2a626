#include "kelp/selection/commands.h"

#include "kelp/input/view.h"
#include "kelp/window_state/window_state.h"
#include "kelp/selection/copy_text.h"
#include "kelp/selection/rows/frame.h"
#include "kelp/selection/select_all.h"
#include "kelp/window/runtime_keys.h"

namespace kelp::selection {
namespace {

std::optional<char32_t> command_char(const el::KeyEvent& e) {
  const auto* c = std::get_if<el::CommandKey>(&e.key);
  if (c == nullptr || !e.cmd || e.shift || e.alt || (e.ctrl && e.logo)) return std::nullopt;
  if (c->ch != U'a' && c->ch != U'c') return std::nullopt;
  return c->ch;
}

}  // namespace

bool key_command(window_state::WindowState& rt, const el::KeyEvent& e, bool repeat, bool field_focused, runtime::Tx& tx) {
  const std::optional<char32_t> ch = command_char(e);
  window_state::SelectionState& s = rt.selection.state;
  if (repeat || !ch || field_focused || (*ch == U'c' && !s.anchor_key)) return false;
  const input::HitView v = input::hit_view(rt);
  const std::optional<SelectionPoint> anchor = anchor_point({v, s});
  // Ends in rows that are not built are held by the rows' kept texts.
  const bool in_rows = rows::ends_in_rows(rt);
  // An anchor whose text is gone is dropped rather than copied from.
  if (!anchor && !in_rows) s.clear();
  if (*ch == U'a') {
    std::optional<std::string> selected = rows::select_all(rt);
    if (!selected) selected = select_all(v, s);
    if (!selected) return false;
    rt.services.timing->log_interaction(rt, "select all " + *selected);
    return true;
  }
  if (in_rows) {
    std::optional<rows::CopiedText> copied = rows::copy_text(rt);
    if (!copied) return false;
    // A copy cut at the 4 MiB or the 10,000-row limit says so.
    if (window::interaction_tracing(rt))
      rt.interaction_log.push("copy " + *s.anchor_key + (copied->cut ? " (cut at the copy limit)" : ""));
    tx.set_clipboard_text(std::move(copied->text));
    return true;
  }
  if (!anchor) return false;
  std::optional<std::string> text = selection_text(v, s);
  if (!text) return false;
  if (window::interaction_tracing(rt)) rt.interaction_log.push("copy " + std::string(point_key(v, *anchor)));
  tx.set_clipboard_text(std::move(*text));
  return true;
}

}  // namespace kelp::selection

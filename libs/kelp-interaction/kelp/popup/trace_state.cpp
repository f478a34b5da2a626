/*
 * Builds a JSON object for the front pop-up request by printing its menu to text, parsing that
 * text back and adding the queue's own fields to the result. The window's state is only read here.
 */
#include "kelp/popup/trace_state.h"

#include <cmath>
#include <string>
#include <utility>
#include <variant>

#include "json/reader.h"
#include "kelp/window_state/window_state.h"

namespace kelp::popup {
namespace {

json::Value coordinate(float v) { return std::isfinite(v) ? json::Value(static_cast<double>(v)) : json::Value(nullptr); }

json::Value anchor_value(const window_state::PopupAnchor& anchor) {
  if (const auto* p = std::get_if<window_state::PointAnchor>(&anchor)) {
    return json::Value(json::Value::Object{{"x", coordinate(p->x)}, {"y", coordinate(p->y)}});
  }
  return json::Value(json::Value::Object{{"key", json::Value(std::get<window_state::KeyAnchor>(anchor).key)}});
}

}  // namespace

std::optional<json::Value> trace_state(const window_state::WindowState& rt) {
  const window_state::PopupState& popups = rt.popups;
  // The front slot may itself be empty, so both tests must pass before it is dereferenced.
  if (popups.queue.empty() || !popups.queue.front()) return std::nullopt;
  const window_state::PopupRequest& front = *popups.queue.front();
  const std::string text = front.menu.to_json();
  json::Reader reader(text);
  json::Result<json::Value> menu = json::Value::from_json(reader);
  json::Value::Object out;
  // A menu text that does not parse to an object leaves `out` empty; the three fields below are
  // still written.
  if (menu && menu->as_object() != nullptr) out = std::move(*menu->as_object());
  // Assigning replaces a menu field of the same name.
  out.insert_or_assign("open", json::Value(popups.open));
  out.insert_or_assign("anchor", anchor_value(front.anchor));
  // The front is not counted: three queued requests give 2.
  out.insert_or_assign("queued", json::Value(static_cast<std::uint64_t>(popups.queue.size() - 1)));
  return json::Value(std::move(out));
}

}  // namespace kelp::popup

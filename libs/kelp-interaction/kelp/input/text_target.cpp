/*
 * Answers, from the window state alone and without changing it, where typed or pasted text goes
 * and in which form. A focused key path is resolved to a field record, from the live node first
 * and the retained records second. When no bound field has the focus, a paste falls to the paste
 * handler on the content root, which a modal or an open playground can redirect. The shortcut
 * check builds on that same choice, so both agree on the taker.
 */
#include "kelp/input/text_target.h"

#include <algorithm>
#include <variant>

#include "kelp/commit/flat_node.h"
#include "kelp/el/key.h"
#include "kelp/el/visual.h"
#include "kelp/input/view.h"
#include "kelp/runtime/reads/elements.h"
#include "kelp/window_state/window_state.h"

namespace kelp::input {
namespace {

// The field record of the element with this key path: the live node's, else the retained one.
const el::EditField* field_for(const window_state::WindowState& rt, std::string_view key) {
  // A live node without an edit record does not end the search; the retained records are still
  // tried. The returned pointer is borrowed from the window state, so don't keep it across changes
  // to the nodes or the retained fields.
  if (const std::optional<std::uint32_t> n = hit::find_by_key(hit_view(rt), key); n && rt.nodes[*n].edit)
    return rt.nodes[*n].edit.get();
  const auto& retained = rt.input.retained_fields;
  if (retained.empty()) return nullptr;
  const auto it = retained.find(std::string(key));
  return it == retained.end() ? nullptr : &it->second;
}

std::optional<std::size_t> playground_root(const window_state::WindowState& rt) {
  if (!rt.playground_live || !rt.playground_live->open()) return std::nullopt;
  return rt.playground_live->record.root_node;
}

}  // namespace

// With a modal, its flags run parallel to the node list and the first nonzero one marks the root:
// 0, 0, 1, 1 gives node 2. If no flag is set, or the index lies past the node list, the result is
// none; it does not fall back to the frame root.
std::optional<std::uint32_t> content_root(const window_state::WindowState& rt) {
  if (const auto& modal = rt.input.modal) {
    const auto first = std::find_if(modal->begin(), modal->end(), [](std::uint8_t f) { return f != 0; });
    if (first == modal->end()) return std::nullopt;
    const auto root = static_cast<std::uint32_t>(first - modal->begin());
    return root < rt.nodes.size() ? std::optional(root) : std::nullopt;
  }
  const std::optional<std::size_t> root = runtime::frame_root(rt.nodes, playground_root(rt));
  if (!root) return std::nullopt;
  return static_cast<std::uint32_t>(*root);
}

std::optional<TextReceiver> text_receiver(const window_state::WindowState& rt) {
  const std::optional<std::uint32_t> root = content_root(rt);
  if (!root) return std::nullopt;
  const el::Handlers* h = rt.nodes[*root].handlers.get();
  if (h == nullptr || !h->on_paste) return std::nullopt;
  return TextReceiver{.handler = h->on_paste->fn, .rich = h->on_paste->flag == 1};
}

// A focused field without a binding does not block the paste; the content root's receiver is asked
// instead. At most one of field key and receiver is set.
PasteTaker accepts_paste(const window_state::WindowState& rt) {
  const el::EditField* field = elements::current_handlers(rt);
  if (field != nullptr && field->field_callbacks.binding)
    return {.accepted = true, .field_key = rt.focused_key, .receiver = std::nullopt};
  std::optional<TextReceiver> receiver = text_receiver(rt);
  const bool accepted = receiver.has_value();
  return {.accepted = accepted, .field_key = std::nullopt, .receiver = std::move(receiver)};
}

std::optional<PasteTaker> paste_shortcut_taker(const window_state::WindowState& rt, const el::KeyEvent& key) {
  const auto* command = std::get_if<el::CommandKey>(&key.key);
  // The match is on lowercase v exactly, so an uppercase V finds no taker.
  if (command == nullptr || command->ch != U'v' || key.shift || key.alt || key.logo) return std::nullopt;
  PasteTaker taker = accepts_paste(rt);
  if (!taker.accepted) return std::nullopt;
  return taker;
}

el::PasteMode text_input_purpose(const window_state::WindowState& rt, const std::optional<std::string>& key) {
  using enum el::PasteMode;
  if (!key) {
    const std::optional<TextReceiver> receiver = text_receiver(rt);
    return receiver && receiver->rich ? TargetDecides : PlainText;
  }
  const el::EditField* field = field_for(rt, *key);
  if (field == nullptr) return PlainText;
  // The order matters: a field's own paste callback decides even when the field is rich or secure.
  // Without one, a rich field gets rich text unless it is secure, which forces plain text.
  if (field->field_callbacks.on_paste) return TargetDecides;
  if (field->rich != 0) return field->state.secure != 0 ? PlainText : RichText;
  return PlainText;
}

std::optional<std::string> control_name(const window_state::WindowState& rt) {
  if (!rt.focused_key) return std::nullopt;
  const std::string& focused = *rt.focused_key;
  const auto node = std::find_if(rt.nodes.begin(), rt.nodes.end(),
                                 [&](const commit::FlatNode& n) { return n.key_path == focused; });
  // A mounted node without a key of its own falls through to the path as well: "a/b/c" gives "c",
  // and a path without a slash is returned whole.
  if (node != rt.nodes.end() && node->key) return std::string(*node->key);
  const std::size_t slash = focused.rfind('/');
  return slash == std::string::npos ? focused : focused.substr(slash + 1);
}

}  // namespace kelp::input

namespace kelp::input::elements {

const el::EditField* current_handlers(const window_state::WindowState& rt) {
  if (!rt.focused_key) return nullptr;
  return field_for(rt, *rt.focused_key);
}

}  // namespace kelp::input::elements

namespace kelp::input::keys {

bool is_scroll_target(const HitView& v, std::uint32_t node, std::optional<double> vertical_range) {
  // The range must exceed half a point, so a container that could move by only 0.4 is no target,
  // nor is one whose range is unknown.
  const commit::FlatNode& n = hit::node_at(v, node);
  return n.visual && n.visual->scrolls() && hit::eligible(v, node) && vertical_range && *vertical_range > 0.5;
}

}  // namespace kelp::input::keys

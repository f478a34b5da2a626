#pragma once
// A window runtime over a hand-built flat node list for the keyboard tests:
// nodes are added under a parent by key, each with a visible box, and every
// node is placed in the motion scene so that modals count as on screen.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "kelp/commit/flat_node.h"
#include "kelp/el/el.h"
#include "kelp/window_state/window_state.h"

namespace kelp::runtime {
class Runtime;
}  // namespace kelp::runtime

namespace kelp::keys::testing {

struct App {
  std::vector<std::string> calls;  // what handlers saw, in order
  el::EditState field;
  el::EditState secret;
};

inline App& app_of(window_state::WindowState& rt) { return rt.state_ref().as<App>(); }

using Setup = std::function<void(commit::FlatNode&)>;

class KeyTree {
 public:
  KeyTree();
  ~KeyTree();
  KeyTree(KeyTree&&) noexcept;
  KeyTree& operator=(KeyTree&&) noexcept;

  // Adds a node keyed `key` under `parent` (none: a root), 100 x 20 points,
  // below the previous one.
  std::uint32_t add(std::optional<std::uint32_t> parent, std::string key, const Setup& setup = {}) {
    commit::FlatNode n;
    n.parent = parent;
    commit::FlatList& nodes = state().nodes;
    n.key_path = parent ? nodes[*parent].key_path + "/" + key : key;
    n.key = std::move(key);
    n.id = nodes.size() + 1;
    const float top = 20.0f * static_cast<float>(nodes.size());
    n.rect = {0.0f, top, 100.0f, top + 20.0f};
    if (setup) setup(n);
    nodes.push_back(std::move(n));
    return static_cast<std::uint32_t>(nodes.size() - 1);
  }

  // Places every node in the motion scene (on screen for the modal search).
  void place_all() {
    for (const commit::FlatNode& n : state().nodes)
      state().motion->insert(n.id, kelp_motion::SceneNodeSpec{}, false, 0.0f);
  }

  std::vector<std::string>& calls() { return app_of(state()).calls; }

  // What the keyboard paths read and change of the window.
  window_state::WindowState& state();
  const window_state::WindowState& state() const;

 private:
  std::unique_ptr<runtime::Runtime> rt_;
};

// Setups for the common controls; each records into `App::calls`.
inline void focusable(commit::FlatNode& n) { n.interaction.make_mut().focusable = 1; }

inline Setup with_tab_index(std::int32_t t) {
  return [t](commit::FlatNode& n) {
    focusable(n);
    n.interaction.make_mut().tab_index = t;
  };
}

inline Setup composite(std::string_view role) {
  return [role](commit::FlatNode& n) {
    n.interaction.make_mut().composite = 1;
    n.role = role;
  };
}

inline Setup pressable(std::string name, std::string_view role = "button") {
  return [name = std::move(name), role](commit::FlatNode& n) {
    focusable(n);
    n.role = role;
    n.handlers.make_mut().on_press =
        el::states::erase<void(el::Tx&)>([name](App& a, el::Tx&) { a.calls.push_back("press " + name); });
  };
}

inline Setup key_handler(std::string name, bool takes) {
  return [name = std::move(name), takes](commit::FlatNode& n) {
    focusable(n);
    n.interaction.make_mut().on_key = el::states::erase<bool(const el::KeyEvent&, el::Tx&)>(
        [name, takes](App& a, const el::KeyEvent& k, el::Tx&) {
          a.calls.push_back(name + " " + el::debug_form(k.key));
          return takes;
        });
  };
}

inline Setup labelled(std::string label) {
  return [label = std::move(label)](commit::FlatNode& n) {
    focusable(n);
    commit::visual_mut(n).label = label;
  };
}

inline el::KeyEvent key(el::NamedKey k, bool shift = false) { return {.key = k, .shift = shift}; }
inline el::KeyEvent text(std::string t) { return {.key = el::TextKey{std::move(t)}}; }

}  // namespace kelp::keys::testing

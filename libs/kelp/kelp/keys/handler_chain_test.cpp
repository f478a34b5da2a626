/*
 * Checks which key handlers a key pressed on a given node would reach, and in what order. Each
 * case builds the same four-level tree, spoils one thing in it, asks for the chain from the button
 * and calls every handler in it. The handlers log their names in the tree, and that log is
 * compared with the expected order.
 */
#include "kelp/el/el.h"
#include "kelp/el/visual.h"
#include "kelp/keys/handler_chain.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kelp/commit/flat_node.h"
#include "kelp/keys/focus.h"
#include "kelp/keys/testing/key_tree.h"

namespace kelp::keys {
namespace {

using testing::KeyTree;

TEST(KeyHandlerChain, BubblesNearestFirstAndStopsAtHiddenInertOrLeavingNodes) {
  struct Case {
    const char* name;
    std::function<void(KeyTree&)> spoil;
    std::vector<std::string> heard;
  };
  // root (on_key) > panel (on_key, leaving or hidden in some cases) > group (none) > button (on_key)
  const std::vector<Case> cases = {
      {"every handler, nearest first", [](KeyTree&) {}, {"button", "panel", "root"}},
      // Inside a leaving container the start node is leaving itself.
      {"a leaving container silences its content",
       [](KeyTree& t) { t.state().motion->begin_exit(t.state().nodes[1].id); }, {}},
      {"a hidden start gives nothing", [](KeyTree& t) { t.state().nodes[3].hidden = true; }, {}},
      {"a hidden ancestor ends the walk", [](KeyTree& t) { t.state().nodes[2].hidden = true; }, {"button"}},
      {"an inert start gives nothing",
       [](KeyTree& t) {
         // The dialog is a second root, outside the button's ancestors, and its dismiss handler is
         // what the mask is built from. It must be in the tree and known to the motion scene
         // before the mask is refreshed.
         t.add(std::nullopt, "dialog", [](commit::FlatNode& n) {
           n.handlers.make_mut().on_dismiss = el::DismissHandler{.fn = el::TxHandler([](const el::HandlerStates&, el::Tx&) {})};
         });
         t.state().motion->insert(t.state().nodes.back().id, kelp_motion::SceneNodeSpec{}, false, 0.0f);
         focus::refresh_modal_mask(t.state());
       },
       {}},
  };
  for (const Case& c : cases) {
    KeyTree t;
    const std::uint32_t root = t.add(std::nullopt, "root", testing::key_handler("root", false));
    const std::uint32_t panel = t.add(root, "panel", testing::key_handler("panel", false));
    // The inner add runs first, so the indices are root 0, panel 1, group 2, button 3. The cases
    // and the chain call below rely on them.
    t.add(t.add(panel, "group"), "button", testing::key_handler("button", false));
    t.place_all();
    c.spoil(t);
    const el::HandlerStates states = t.state().handler_states();
    el::Tx tx;
    for (const el::KeyHandler& h : key_handler_chain(t.state(), 3)) h(states, testing::key(el::NamedKey::Enter), tx);
    std::vector<std::string> heard;
    // A logged call is the handler's name, a space and more text; only the name is kept.
    for (const std::string& call : t.calls()) heard.push_back(call.substr(0, call.find(' ')));
    EXPECT_EQ(heard, c.heard) << c.name;
  }
}

}  // namespace
}  // namespace kelp::keys

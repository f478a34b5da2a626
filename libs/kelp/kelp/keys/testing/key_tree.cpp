/*
 * Builds a window runtime with an empty view and a default `App`, sized 800 by 600, and hands it
 * out as plain window state.
 */
#include "kelp/keys/testing/key_tree.h"

#include "kelp/runtime/runtime.h"
#include "kelp/text/text_cx.h"

namespace kelp::keys::testing {

KeyTree::KeyTree()
    : rt_(std::make_unique<runtime::Runtime>(runtime::WindowDescription{}, [](el::StateRef) { return el::El(); },
                                             runtime::app_state(App{}), true, nullptr, 800.0f, 600.0f, 1.0f)) {}
// Defaulted here because deleting through the `unique_ptr` needs the complete `Runtime`, which the
// header only forward-declares.
KeyTree::~KeyTree() = default;
KeyTree::KeyTree(KeyTree&&) noexcept = default;
KeyTree& KeyTree::operator=(KeyTree&&) noexcept = default;

window_state::WindowState& KeyTree::state() { return *rt_; }
const window_state::WindowState& KeyTree::state() const { return *rt_; }

}  // namespace kelp::keys::testing

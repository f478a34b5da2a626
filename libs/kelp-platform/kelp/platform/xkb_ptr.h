/*
 * Ties xkbcommon objects to unique_ptr through one shared deleter.
 */
#pragma once
// Owning pointers to xkbcommon's reference-counted objects: each drops its
// reference when it goes.

#include <xkbcommon/xkbcommon-compose.h>
#include <xkbcommon/xkbcommon.h>

#include <memory>

namespace kelp::platform {

// The pointer's type picks the matching unref call. A smart pointer takes over the reference it is
// given, so wrapping a borrowed object needs a ref call first; otherwise its count drops once too
// often.
struct XkbUnref {
  void operator()(xkb_context* c) const { xkb_context_unref(c); }
  void operator()(xkb_keymap* k) const { xkb_keymap_unref(k); }
  void operator()(xkb_state* s) const { xkb_state_unref(s); }
  void operator()(xkb_compose_table* t) const { xkb_compose_table_unref(t); }
  void operator()(xkb_compose_state* s) const { xkb_compose_state_unref(s); }
};

using XkbContext = std::unique_ptr<xkb_context, XkbUnref>;
using XkbKeymap = std::unique_ptr<xkb_keymap, XkbUnref>;
using XkbState = std::unique_ptr<xkb_state, XkbUnref>;
using XkbComposeTable = std::unique_ptr<xkb_compose_table, XkbUnref>;
using XkbComposeState = std::unique_ptr<xkb_compose_state, XkbUnref>;

}  // namespace kelp::platform

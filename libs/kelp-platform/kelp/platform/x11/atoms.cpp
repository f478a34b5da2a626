/*
 * Fills the atom table in two passes, sending every request before waiting for the first reply, so
 * the names do not cost a round trip each.
 */
#include "kelp/platform/x11/atoms.h"

#include <cstdlib>

namespace kelp::platform::x11 {

Atoms::Atoms(xcb_connection_t* connection) {
  std::array<xcb_intern_atom_cookie_t, kAtomNames.size()> cookies{};
  for (std::size_t i = 0; i < kAtomNames.size(); ++i) {
    // With only_if_exists 0 the server creates a name it lacks.
    cookies[i] = xcb_intern_atom(connection, 0, static_cast<std::uint16_t>(kAtomNames[i].size()), kAtomNames[i].data());
  }
  for (std::size_t i = 0; i < kAtomNames.size(); ++i) {
    xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(connection, cookies[i], nullptr);
    atoms_[i] = reply != nullptr ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
    std::free(reply);
  }
}

}  // namespace kelp::platform::x11

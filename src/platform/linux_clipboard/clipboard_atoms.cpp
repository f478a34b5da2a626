/*
 * Interns the clipboard's atom names on one connection and fills a ClipboardAtoms. The requests go
 * out before the first reply is read, so the batch costs about one round trip instead of one per
 * name. The result is all or nothing: one failed reply fails the whole load.
 */
#include "platform/linux_clipboard/clipboard_atoms.h"

#include <array>
#include <cstdlib>
#include <cstring>

#include "platform/linux/x11.h"

namespace talvo::platform {

std::expected<ClipboardAtoms, base::Error> load_clipboard_atoms(xcb_connection_t* conn) {
  ClipboardAtoms atoms;
  // Pairs each name with the field it fills. The cookies use the same index, so both arrays must
  // keep the same length.
  const std::array<std::pair<const char*, xcb_atom_t*>, 15> table = {{
      {"CLIPBOARD", &atoms.clipboard},
      {"TARGETS", &atoms.targets},
      {"TIMESTAMP", &atoms.timestamp},
      {"MULTIPLE", &atoms.multiple},
      {"SAVE_TARGETS", &atoms.save_targets},
      {"DELETE", &atoms.delete_},
      {"INSERT_SELECTION", &atoms.insert_selection},
      {"INCR", &atoms.incr},
      {"TALVO_CLIPBOARD_PROPERTY", &atoms.transfer_property},
      {"TALVO_SERVER_TIME", &atoms.server_time},
      {"UTF8_STRING", &atoms.utf8_string},
      {"text/plain;charset=utf-8", &atoms.text_plain_utf8},
      {"text/plain;charset=UTF-8", &atoms.text_plain_utf8_upper},
      {"text/plain", &atoms.text_plain},
      {"TEXT", &atoms.text},
  }};
  std::array<xcb_intern_atom_cookie_t, 15> cookies{};
  for (std::size_t i = 0; i < table.size(); ++i) {
    // The 0 turns off only_if_exists, so the server creates a name it does not know yet instead of
    // answering with no atom.
    const char* name = table[i].first;
    cookies[i] = xcb_intern_atom(conn, 0, static_cast<std::uint16_t>(std::strlen(name)), name);
  }
  if (!connection_ok(conn)) {
    // Collect the replies anyway so that none stays queued.
    for (auto cookie : cookies) xcb_discard_reply(conn, cookie.sequence);
    return std::unexpected(send_error(conn, "could not request X11 clipboard atoms"));
  }
  std::optional<base::Error> failure;
  for (std::size_t i = 0; i < table.size(); ++i) {
    if (failure) {
      // The connection belongs to the caller and lives on, so replies no longer wanted are dropped
      // rather than left queued. The first failure is the one returned.
      xcb_discard_reply(conn, cookies[i].sequence);
      continue;
    }
    xcb_generic_error_t* error = nullptr;
    xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(conn, cookies[i], &error);
    if (reply == nullptr) {
      failure = reply_error(conn, error, "could not load X11 clipboard atoms");
      continue;
    }
    *table[i].second = reply->atom;
    std::free(reply);
  }
  if (failure) return std::unexpected(*failure);
  return atoms;
}

}  // namespace talvo::platform

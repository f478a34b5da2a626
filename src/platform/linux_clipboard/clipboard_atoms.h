#pragma once
// The atoms the clipboard owner and reader intern on their own connections.

#include <xcb/xcb.h>

#include <expected>

#include "base/error.h"

namespace talvo::platform {

struct ClipboardAtoms {
  xcb_atom_t clipboard = 0;
  xcb_atom_t targets = 0;
  xcb_atom_t timestamp = 0;
  xcb_atom_t multiple = 0;
  xcb_atom_t save_targets = 0;
  xcb_atom_t delete_ = 0;
  xcb_atom_t insert_selection = 0;
  xcb_atom_t incr = 0;
  xcb_atom_t transfer_property = 0;  // TALVO_CLIPBOARD_PROPERTY
  xcb_atom_t server_time = 0;        // TALVO_SERVER_TIME
  xcb_atom_t utf8_string = 0;
  xcb_atom_t text_plain_utf8 = 0;        // text/plain;charset=utf-8
  xcb_atom_t text_plain_utf8_upper = 0;  // text/plain;charset=UTF-8
  xcb_atom_t text_plain = 0;
  xcb_atom_t text = 0;
};

// Interns all fifteen in one batch of requests and one pass over the replies.
std::expected<ClipboardAtoms, base::Error> load_clipboard_atoms(xcb_connection_t* conn);

}  // namespace talvo::platform

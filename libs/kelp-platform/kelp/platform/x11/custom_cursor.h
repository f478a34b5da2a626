#pragma once
// A custom cursor made on an X11 connection; freed with its last handle.

#include <xcb/xcb.h>

#include <memory>

#include "kelp/el/cursor_os.h"
#include "kelp/platform/x11/connection.h"

namespace kelp::platform::x11 {

class X11Cursor final : public el::cursor::OsCursor {
 public:
  X11Cursor(std::shared_ptr<Connection> connection, xcb_cursor_t cursor)
      : connection_(std::move(connection)), cursor_(cursor) {}
  ~X11Cursor() override { xcb_free_cursor(connection_->xcb(), cursor_); }
  X11Cursor(const X11Cursor&) = delete;
  X11Cursor& operator=(const X11Cursor&) = delete;

  xcb_cursor_t cursor() const { return cursor_; }
  const Connection* connection() const { return connection_.get(); }

 private:
  std::shared_ptr<Connection> connection_;
  xcb_cursor_t cursor_;
};

}  // namespace kelp::platform::x11

#pragma once
// A small Wayland compositor for tests that offers only the dmabuf global and answers
// a default-feedback request with a chosen main device. It runs on a thread of its
// own, on a socket in a private folder; clients reach it through `display()`.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace kelp::platform::wayland::testing {

struct DmabufPeerSetup {
  std::uint32_t version = 4;  // 0 offers no dmabuf global at all
  std::optional<std::vector<std::byte>> main_device;
  bool send_done = true;  // false: the feedback never finishes
};

class DmabufPeer {
 public:
  explicit DmabufPeer(DmabufPeerSetup setup);
  ~DmabufPeer();
  DmabufPeer(const DmabufPeer&) = delete;
  DmabufPeer& operator=(const DmabufPeer&) = delete;

  // The socket's full path, for wl_display_connect or WAYLAND_DISPLAY.
  const std::string& display() const;

  struct State;

 private:
  std::unique_ptr<State> state_;
};

}  // namespace kelp::platform::wayland::testing

/*
 * Checks how the compositor's main GPU device is found over Wayland. The first test plays scripted
 * dmabuf feedback from a peer and asks over an explicit socket; the second goes through
 * WAYLAND_DISPLAY, then tries a headless sway. Absence is an expected answer in both, as an empty
 * optional.
 */
#include "kelp/gpu/compositor_gpu.h"

#include <gtest/gtest.h>
#include <wayland-client.h>

#include <cstdlib>

#include "kelp/platform/wayland/testing/dmabuf_peer.h"
#include "kelp/platform/wayland/testing/headless_sway.h"

namespace kelp::platform {
namespace {

using wayland::testing::DmabufPeer;
using wayland::testing::DmabufPeerSetup;

std::vector<std::byte> bytes(std::initializer_list<int> values) {
  std::vector<std::byte> out;
  for (int v : values) out.push_back(static_cast<std::byte>(v));
  return out;
}

// Takes the socket by name, so the environment plays no part. The display is closed before
// returning, and the answer is an owned vector that outlives it. No connection and no device both
// give none.
std::optional<std::vector<std::byte>> ask(const std::string& socket) {
  wl_display* display = wl_display_connect(socket.c_str());
  if (display == nullptr) return std::nullopt;
  auto device = gpu::main_device_of(display);
  wl_display_disconnect(display);
  return device;
}

TEST(CompositorProbe, ReadsTheMainDeviceOfTheDefaultFeedback) {
  const auto eight = bytes({0x80, 0xe2, 0, 0, 0, 0, 0, 0});
  const auto setup = [](std::uint32_t version, std::optional<std::vector<std::byte>> device, bool done) {
    DmabufPeerSetup s;
    s.version = version;
    s.main_device = std::move(device);
    s.send_done = done;
    return s;
  };
  // Each case pairs what the peer sends with the bytes the probe must return. Device bytes are
  // compared raw, whatever their length, and a missing `done` does not discard a device already
  // received.
  struct Case {
    const char* what;
    DmabufPeerSetup setup;
    std::optional<std::vector<std::byte>> expected;
  };
  const std::vector<Case> cases{
      {"main device then done", setup(4, eight, true), eight},
      {"a 32-bit device number", setup(4, bytes({1, 2, 3, 4}), true), bytes({1, 2, 3, 4})},
      {"an odd length is passed on for the caller to refuse", setup(4, bytes({1, 2}), true), bytes({1, 2})},
      {"done without a main device", setup(4, std::nullopt, true), std::nullopt},
      {"the feedback never finishes: at most four round trips", setup(4, eight, false), eight},
      {"no default feedback before version 4", setup(3, eight, true), std::nullopt},
      {"no dmabuf global", setup(0, std::nullopt, true), std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A fresh peer for each case keeps one case's feedback from reaching the next.
    DmabufPeer peer(c.setup);
    EXPECT_EQ(ask(peer.display()), c.expected);
  }
}

TEST(CompositorProbe, EnvironmentNamesTheCompositor) {
  const char* saved = std::getenv("WAYLAND_DISPLAY");
  // Copied because the setenv and unsetenv calls below may invalidate the pointer getenv returned.
  const std::string before = saved != nullptr ? saved : "";
  const auto eight = bytes({0x80, 0xe2, 0, 0, 0, 0, 0, 0});
  {
    DmabufPeer peer({.main_device = eight});
    setenv("WAYLAND_DISPLAY", peer.display().c_str(), 1);
    EXPECT_EQ(gpu::probe_compositor_gpu(), eight);
    unsetenv("WAYLAND_DISPLAY");
    EXPECT_EQ(gpu::probe_compositor_gpu(), std::nullopt);  // an X11 session: nobody is asked
    setenv("WAYLAND_DISPLAY", "/nonexistent/wayland-9", 1);
    EXPECT_EQ(gpu::probe_compositor_gpu(), std::nullopt);  // the connection fails
  }
  {
    // sway drawing in software offers no dmabuf: the identity stays absent.
    platform::wayland::testing::HeadlessSway sway;
    EXPECT_EQ(ask(sway.display()), std::nullopt);
  }
  // Puts the process-wide variable back for later tests, keeping unset distinct from empty. The
  // checks above are EXPECTs, so a failed one still reaches this.
  if (saved != nullptr) {
    setenv("WAYLAND_DISPLAY", before.c_str(), 1);
  } else {
    unsetenv("WAYLAND_DISPLAY");
  }
}

}  // namespace
}  // namespace kelp::platform

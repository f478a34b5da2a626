// libwayland's own messages reach the terminal as kelp's: a protocol error on
// a connection of this process, which libwayland reports itself, is one line
// "kelp: Wayland: ..." once the platform's connection has been opened.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "base/testing/scoped_env.h"
#include "kelp/platform/wayland/connection.h"
#include "kelp/platform/wayland/testing/headless_sway.h"

namespace kelp::platform::wayland {
namespace {

TEST(WaylandMessages, AProtocolErrorIsOneLineOfKelps) {
  testing::HeadlessSway sway;
  // The process has a Wayland display, as a Wayland session's does.
  const base::testing::ScopedEnv wayland("WAYLAND_DISPLAY", sway.display());
  auto connection = Connection::open(sway.display().c_str());
  ASSERT_TRUE(connection) << connection.error().full();
  // Another client of this process asks for a version of the compositor global that sway does not have.
  wl_display* other = wl_display_connect(sway.display().c_str());
  ASSERT_NE(other, nullptr);
  wl_registry* registry = wl_display_get_registry(other);
  wl_proxy* compositor = nullptr;
  const wl_registry_listener listener{
      .global = [](void* bound, wl_registry* r, std::uint32_t name, const char* interface, std::uint32_t) {
        if (std::strcmp(interface, wl_compositor_interface.name) != 0) return;
        *static_cast<wl_proxy**>(bound) = static_cast<wl_proxy*>(wl_registry_bind(r, name, &wl_compositor_interface, 999));
      },
      .global_remove = [](void*, wl_registry*, std::uint32_t) {},
  };
  wl_registry_add_listener(registry, &listener, &compositor);
  ::testing::internal::CaptureStderr();
  const bool refused = wl_display_roundtrip(other) < 0 || wl_display_roundtrip(other) < 0;
  const std::string said = ::testing::internal::GetCapturedStderr();
  if (compositor != nullptr) wl_proxy_destroy(compositor);
  wl_registry_destroy(registry);
  wl_display_disconnect(other);
  ASSERT_TRUE(refused) << "sway took a version it does not have";
  EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
  EXPECT_TRUE(said.starts_with("kelp: Wayland: wl_registry@2: error ")) << said;
  EXPECT_NE(said.find("wanted 999"), std::string::npos) << said;
}

}  // namespace
}  // namespace kelp::platform::wayland

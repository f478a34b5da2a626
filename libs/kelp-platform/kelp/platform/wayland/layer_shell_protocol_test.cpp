// The layer-shell client code generated from the project's protocol
// description talks to a real compositor: a surface in the overlay layer is
// configured, mapped, and shows on the output where it was anchored.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <optional>

#include <wlr-layer-shell-unstable-v1-client-protocol.h>

#include "kelp/platform/wayland/connection.h"
#include "kelp/platform/wayland/testing/headless_sway.h"
#include "kelp/platform/wayland/testing/solid_buffer.h"

namespace kelp::platform::wayland {
namespace {

// Filled in by the listeners below through their data pointer, and read by the test between
// dispatches.
struct LayerState {
  zwlr_layer_shell_v1* shell = nullptr;
  std::uint32_t shell_version = 0;
  bool configured = false;
  std::uint32_t width = 0, height = 0;
  bool closed = false;
};

TEST(LayerShellProtocol, OverlaySurfaceIsConfiguredAndShown) {
  testing::HeadlessSway sway;
  auto connection = Connection::open(sway.display().c_str());
  ASSERT_TRUE(connection) << connection.error().full();
  Connection& c = **connection;
  ASSERT_TRUE(c.offers(zwlr_layer_shell_v1_interface.name));
  LayerState state;
  wl_registry* registry = wl_display_get_registry(c.display());
  // libwayland keeps the pointer to a listener and does not copy it, so this one has to live as
  // long as the registry's events are dispatched.
  const wl_registry_listener listener{
      .global = [](void* data, wl_registry* r, std::uint32_t name, const char* interface, std::uint32_t version) {
        auto* s = static_cast<LayerState*>(data);
        if (std::strcmp(interface, zwlr_layer_shell_v1_interface.name) != 0) return;
        // Binding above the advertised version is a protocol error, so the lower of the two is
        // taken: an offer of 5 binds 4, an offer of 3 binds 3.
        s->shell_version = std::min(version, 4u);
        s->shell = static_cast<zwlr_layer_shell_v1*>(
            wl_registry_bind(r, name, &zwlr_layer_shell_v1_interface, s->shell_version));
      },
      .global_remove = [](void*, wl_registry*, std::uint32_t) {},
  };
  wl_registry_add_listener(registry, &listener, &state);
  // After one round trip the compositor has announced its globals, so the shell is bound if it
  // exists.
  ASSERT_GE(wl_display_roundtrip(c.display()), 0);
  ASSERT_NE(state.shell, nullptr);

  wl_surface* surface = wl_compositor_create_surface(c.compositor);
  // A null output leaves the choice to the compositor.
  zwlr_layer_surface_v1* layer = zwlr_layer_shell_v1_get_layer_surface(
      state.shell, surface, nullptr, ZWLR_LAYER_SHELL_V1_LAYER_OVERLAY, "kelp-test-overlay");
  const zwlr_layer_surface_v1_listener layer_listener{
      .configure = [](void* data, zwlr_layer_surface_v1* l, std::uint32_t serial, std::uint32_t w, std::uint32_t h) {
        auto* s = static_cast<LayerState*>(data);
        // The configure must be acknowledged before a buffer is committed; the protocol treats a
        // buffer that comes earlier as an error.
        zwlr_layer_surface_v1_ack_configure(l, serial);
        s->configured = true;
        s->width = w;
        s->height = h;
      },
      .closed = [](void* data, zwlr_layer_surface_v1*) { static_cast<LayerState*>(data)->closed = true; },
  };
  zwlr_layer_surface_v1_add_listener(layer, &layer_listener, &state);
  zwlr_layer_surface_v1_set_size(layer, 200, 100);
  // Anchored to one edge only, the surface is centred along it. The margins that follow are in the
  // order top, right, bottom, left, so 20 is the gap at the bottom.
  zwlr_layer_surface_v1_set_anchor(layer, ZWLR_LAYER_SURFACE_V1_ANCHOR_BOTTOM);
  zwlr_layer_surface_v1_set_margin(layer, 0, 0, 20, 0);
  zwlr_layer_surface_v1_set_keyboard_interactivity(layer, ZWLR_LAYER_SURFACE_V1_KEYBOARD_INTERACTIVITY_NONE);
  // This first commit carries no buffer; it submits the size, anchor and margin and asks for the
  // configure that the loop waits for.
  wl_surface_commit(surface);
  while (!state.configured && !state.closed) ASSERT_GE(wl_display_dispatch(c.display()), 0);
  ASSERT_FALSE(state.closed);
  EXPECT_EQ(state.width, 200u);
  EXPECT_EQ(state.height, 100u);

  testing::SolidBuffers buffers(c.shm);
  const testing::Rgb red{220, 30, 40};
  buffers.paint(surface, 200, 100, red);
  ASSERT_GE(wl_display_flush(c.display()), 0);
  // Centred at the bottom of the 800 x 600 output, 20 above its edge: x 300..500, y 480..580.
  std::optional<testing::Rgb> inside, outside;
  // Nothing tells the client when the picture is on the output, so the screen is sampled until the
  // colour appears or a minute has passed.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (std::chrono::steady_clock::now() < deadline) {
    ASSERT_GE(wl_display_roundtrip(c.display()), 0);
    // Both points are at the same height: x 400 is the middle of the surface, x 250 is 50 left of
    // its edge at 300. The second shows that the surface was not stretched across the output.
    inside = sway.pixel(400, 530);
    outside = sway.pixel(250, 530);
    if (inside == red) break;
  }
  EXPECT_EQ(inside, red);
  EXPECT_NE(outside, red);
  // The overlay layer is above every window and outside sway's window tree.
  EXPECT_EQ(sway.tree().find("kelp-test-overlay"), std::string::npos);

  // The layer surface is a role on the wl_surface and has to go before it.
  zwlr_layer_surface_v1_destroy(layer);
  wl_surface_destroy(surface);
  zwlr_layer_shell_v1_destroy(state.shell);
  wl_registry_destroy(registry);
  // Sends the destroy requests and lets the compositor handle them before the connection closes.
  wl_display_roundtrip(c.display());
}

}  // namespace
}  // namespace kelp::platform::wayland

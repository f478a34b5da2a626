/*
 * Finds which PCI device the Wayland compositor renders on. A short-lived connection binds the
 * dmabuf global, asks for its default feedback and copies out the main-device bytes; these are
 * decoded into a major and minor number, which sysfs maps to a PCI address. Failure at any stage
 * yields none, and compositor_gpu() keeps the outcome, found or not, for the rest of the process.
 */
#include "kelp/gpu/compositor_gpu.h"

#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include <linux-dmabuf-unstable-v1-client-protocol.h>
#include <wayland-client.h>

#include "kelp/gpu/wayland_messages.h"

namespace kelp::gpu {
namespace {

// Filled in by the listeners below through their data pointer. It lives on the stack of
// main_device_of, which therefore destroys the proxies before it returns.
struct Probe {
  zwp_linux_dmabuf_v1* dmabuf = nullptr;
  std::optional<std::vector<std::byte>> main_device;
  bool done = false;
};

void on_global(void* data, wl_registry* registry, std::uint32_t name, const char* interface,
               std::uint32_t version) {
  auto* probe = static_cast<Probe*>(data);
  // Default feedback (and with it the main device) exists from version 4 on.
  if (probe->dmabuf != nullptr || std::strcmp(interface, zwp_linux_dmabuf_v1_interface.name) != 0 || version < 4) {
    return;
  }
  // Binds at the lowest of what the compositor offers, what this code handles and what the
  // generated protocol header knows: an offer of 6 with a header at 5 binds 5. Asking for more
  // than is offered is a protocol error.
  probe->dmabuf = static_cast<zwp_linux_dmabuf_v1*>(
      wl_registry_bind(registry, name, &zwp_linux_dmabuf_v1_interface,
                       std::min({version, 5u, static_cast<std::uint32_t>(zwp_linux_dmabuf_v1_interface.version)})));
}
void on_global_remove(void*, wl_registry*, std::uint32_t) {}
const wl_registry_listener registry_listener{.global = on_global, .global_remove = on_global_remove};

void on_done(void* data, zwp_linux_dmabuf_feedback_v1*) { static_cast<Probe*>(data)->done = true; }
// The format table is not needed here, but its descriptor is ours to close.
void on_format_table(void*, zwp_linux_dmabuf_feedback_v1*, std::int32_t fd, std::uint32_t) { close(fd); }
// Copies the bytes, since the array belongs to libwayland and is valid only during the event.
void on_main_device(void* data, zwp_linux_dmabuf_feedback_v1*, wl_array* device) {
  const auto* bytes = static_cast<const std::byte*>(device->data);
  static_cast<Probe*>(data)->main_device = std::vector<std::byte>(bytes, bytes + device->size);
}
void on_tranche_done(void*, zwp_linux_dmabuf_feedback_v1*) {}
void on_tranche_target_device(void*, zwp_linux_dmabuf_feedback_v1*, wl_array*) {}
void on_tranche_formats(void*, zwp_linux_dmabuf_feedback_v1*, wl_array*) {}
void on_tranche_flags(void*, zwp_linux_dmabuf_feedback_v1*, std::uint32_t) {}
// Every event has a handler, even an empty one, because libwayland aborts when an event arrives
// for a null entry.
const zwp_linux_dmabuf_feedback_v1_listener feedback_listener{
    .done = on_done,
    .format_table = on_format_table,
    .main_device = on_main_device,
    .tranche_done = on_tranche_done,
    .tranche_target_device = on_tranche_target_device,
    .tranche_formats = on_tranche_formats,
    .tranche_flags = on_tranche_flags,
};

}  // namespace

std::optional<std::vector<std::byte>> main_device_of(wl_display* display) {
  Probe probe;
  wl_registry* registry = wl_display_get_registry(display);
  wl_registry_add_listener(registry, &registry_listener, &probe);
  zwp_linux_dmabuf_feedback_v1* feedback = nullptr;
  // The first round trip delivers the globals, so on_global has run by the time dmabuf is tested.
  bool failed = wl_display_roundtrip(display) < 0;
  if (!failed && probe.dmabuf != nullptr) {
    feedback = zwp_linux_dmabuf_v1_get_default_feedback(probe.dmabuf);
    zwp_linux_dmabuf_feedback_v1_add_listener(feedback, &feedback_listener, &probe);
    // Stops as soon as the feedback's done event is in. If it never comes, three trips bound the
    // wait, and whatever main device has arrived by then is still returned.
    for (int trip = 1; trip < 4 && !probe.done && !failed; ++trip) failed = wl_display_roundtrip(display) < 0;
  }
  if (feedback != nullptr) zwp_linux_dmabuf_feedback_v1_destroy(feedback);
  if (probe.dmabuf != nullptr) zwp_linux_dmabuf_v1_destroy(probe.dmabuf);
  wl_registry_destroy(registry);
  // The display stays open for its owner, so the queued destroy requests are sent now. A failed
  // trip is reported only after this clean-up.
  wl_display_flush(display);
  if (failed) return std::nullopt;
  return probe.main_device;
}

std::optional<std::vector<std::byte>> probe_compositor_gpu() {
  // Without a Wayland display (an X11 session) there is no compositor to ask.
  if (std::getenv("WAYLAND_DISPLAY") == nullptr) return std::nullopt;
  route_wayland_messages();
  wl_display* display = wl_display_connect(nullptr);
  if (display == nullptr) return std::nullopt;
  auto device = main_device_of(display);
  wl_display_disconnect(display);
  return device;
}

bool is_pci_address(const std::string& text) {
  static constexpr const char* shape = "hhhh:hh:hh.h";
  if (text.size() != std::strlen(shape)) return false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (shape[i] == 'h') {
      if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
    } else if (c != shape[i]) {
      return false;
    }
  }
  return true;
}

// A 4-byte array is widened to 64 bits so that one decoding serves both sizes; other sizes give
// none. memcpy is used because the bytes need not be aligned for an integer.
std::optional<std::string> pci_address_of(std::span<const std::byte> main_device, const std::string& sys_root) {
  std::uint64_t d = 0;
  if (main_device.size() == 4) {
    std::uint32_t v = 0;
    std::memcpy(&v, main_device.data(), 4);
    d = v;
  } else if (main_device.size() == 8) {
    std::memcpy(&d, main_device.data(), 8);
  } else {
    return std::nullopt;
  }
  // In a Linux dev_t the low 8 bits of the minor lie below the low 12 of the major, and the high
  // parts of both lie further up. 0xe280 gives 226:128, and 0x10e200 gives 226:256, its bit 20
  // becoming bit 8 of the minor.
  const std::uint64_t major = ((d >> 8) & 0xfff) | ((d >> 32) & 0xfffff000);
  const std::uint64_t minor = (d & 0xff) | ((d >> 12) & 0xffffff00);
  std::error_code ec;
  // Only the link's last component matters: a target of "../../../0000:03:00.0" gives
  // "0000:03:00.0". A device on another bus has a name that fails the shape check below.
  const auto link = std::filesystem::read_symlink(
      std::filesystem::path(sys_root) / "dev" / "char" / (std::to_string(major) + ":" + std::to_string(minor)) /
          "device",
      ec);
  if (ec) return std::nullopt;
  std::string name = link.filename().string();
  for (char& c : name) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  if (!is_pci_address(name)) return std::nullopt;
  return name;
}

const std::optional<std::string>& compositor_gpu() {
  // Initialising a function-local static runs the probe once even when threads race here; the
  // others wait for it. A failed probe is not repeated.
  static const std::optional<std::string> identity = [] -> std::optional<std::string> {
    const auto device = probe_compositor_gpu();
    if (!device) return std::nullopt;
    return pci_address_of(*device, "/sys");
  }();
  return identity;
}

}  // namespace kelp::gpu

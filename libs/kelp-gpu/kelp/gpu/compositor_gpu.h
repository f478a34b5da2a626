#pragma once
// The PCI address of the Wayland compositor's main device ("dddd:bb:dd.f"), found
// once per process.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

struct wl_display;

namespace kelp::gpu {

// The main-device bytes of the compositor's default dmabuf feedback; none when there
// is no Wayland display, the connection fails, or the compositor sent none.
std::optional<std::vector<std::byte>> probe_compositor_gpu();

// The same, asked on an open connection (at most 4 round trips).
std::optional<std::vector<std::byte>> main_device_of(wl_display* display);

// The PCI address for a main-device array (a native-endian dev_t of 4 or 8 bytes),
// read through "<sys_root>/dev/char/<major>:<minor>/device".
std::optional<std::string> pci_address_of(std::span<const std::byte> main_device, const std::string& sys_root);

// True for exactly "xxxx:xx:xx.x" in lower-case hexadecimal digits.
bool is_pci_address(const std::string& text);

// The cached identity; the first call probes.
const std::optional<std::string>& compositor_gpu();

}  // namespace kelp::gpu

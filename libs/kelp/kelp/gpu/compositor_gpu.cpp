#include "kelp/gpu/compositor_gpu.h"

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <mutex>



namespace kelp::gpu {

std::optional<std::string> probe_compositor_gpu() {
  // Without a Wayland display (an X11 session, a headless run) there is no compositor
  // to ask. Talking to one needs the dmabuf feedback protocol, which this build does
  // not link, so the identity stays absent and the low-power rule chooses.
  if (std::getenv("WAYLAND_DISPLAY") == nullptr) return std::nullopt;
  return std::nullopt;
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
  const std::uint64_t major = ((d >> 8) & 0xfff) | ((d >> 32) & 0xfffff000);
  const std::uint64_t minor = (d & 0xff) | ((d >> 12) & 0xffffff00);
  std::error_code ec;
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
  static const std::optional<std::string> identity = probe_compositor_gpu();
  return identity;
}

}  // namespace kelp::gpu

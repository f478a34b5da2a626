/*
 * Holds clipboard bytes to three rules, in this order: a format of 8, 16 or 32 bits, whole units,
 * and the size limit. The rules are applied once for a property that was read and once for an
 * entry to keep, with different error texts for the first two.
 */
#include "platform/linux_clipboard/clipboard_entry.h"

namespace talvo::platform {
namespace {

const char* const kLimitText = "clipboard target exceeds the 256 MiB safety limit";

}  // namespace

std::expected<PropertyValue, base::Error> finish_property(std::uint32_t type, std::uint8_t format,
                                                          std::string bytes) {
  const std::string bits = std::to_string(format);
  // Must come before the division below, where a format of 0 would mean a remainder by zero.
  if (format != 8 && format != 16 && format != 32) {
    return std::unexpected(base::Error("invalid X11 property format " + bits));
  }
  // Format 16 means units of 2 bytes, so 3 bytes leave 1 over and are refused; empty data passes.
  if (bytes.size() % (format / 8) != 0) {
    return std::unexpected(base::Error("X11 property ended in a partial " + bits + "-bit value"));
  }
  // The limit is inclusive: exactly 268435456 bytes are accepted.
  if (bytes.size() > kClipboardTargetLimit) return std::unexpected(base::Error(kLimitText));
  return PropertyValue{std::move(bytes), type, format};
}

std::expected<ClipboardEntry, base::Error> snapshot_entry(std::uint32_t target, std::uint32_t type,
                                                          std::uint8_t format, std::string bytes) {
  const std::string bits = std::to_string(format);
  if (format != 8 && format != 16 && format != 32) {
    return std::unexpected(base::Error("clipboard target returned unsupported " + bits + "-bit data"));
  }
  if (bytes.size() % (format / 8) != 0) {
    return std::unexpected(base::Error("clipboard target returned a truncated " + bits + "-bit value"));
  }
  if (bytes.size() > kClipboardTargetLimit) return std::unexpected(base::Error(kLimitText));
  return ClipboardEntry{std::make_shared<const std::string>(std::move(bytes)), target, type, format};
}

}  // namespace talvo::platform

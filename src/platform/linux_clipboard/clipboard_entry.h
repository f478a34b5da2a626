#pragma once
// One clipboard target with its bytes, shared without copying between the
// snapshot, the offer and the owner thread.

#include <chrono>
#include <cstdint>
#include <expected>
#include <memory>
#include <string>

#include "base/error.h"

namespace talvo::platform {

// The most bytes one target may hold, read or offered.
inline constexpr std::size_t kClipboardTargetLimit = 256u * 1024u * 1024u;
// The longest another owner may take to hand over one target.
inline constexpr std::chrono::nanoseconds kTargetWait = std::chrono::seconds(3);

struct ClipboardEntry {
  std::shared_ptr<const std::string> data;
  std::uint32_t target = 0;
  std::uint32_t type = 0;
  std::uint8_t format = 8;  // bits per unit: 8, 16 or 32
};

struct PropertyValue {
  std::string bytes;
  std::uint32_t type = 0;
  std::uint8_t format = 8;
};

// Checks a property read from another client: format, whole units, size limit.
std::expected<PropertyValue, base::Error> finish_property(std::uint32_t type, std::uint8_t format,
                                                          std::string bytes);

// Checks the same rules for an entry to keep or offer and moves the bytes into shared storage.
std::expected<ClipboardEntry, base::Error> snapshot_entry(std::uint32_t target, std::uint32_t type,
                                                          std::uint8_t format, std::string bytes);

}  // namespace talvo::platform

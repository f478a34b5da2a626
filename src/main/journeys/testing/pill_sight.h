#pragma once
// The pill as the screen shows it: its capsule found among the pixels below
// the main window, and what the capsule draws (the resting dot, the seven
// level bars or the loader in the accent colour).

#include <optional>

#include "main/journeys/testing/desk.h"

namespace talvo::journeys::testing {

// The capsule's fill, from the top of its gradient to the bottom, and the
// colours it draws its content in.
inline constexpr std::uint32_t kCapsuleTop = 0x2C2538, kCapsuleBottom = 0x1B1822;
inline constexpr std::uint32_t kRestingDot = 0x8F7FC4;
inline constexpr std::uint32_t kBusyAccent = 0xCDBFFF;    // recording and writing
inline constexpr std::uint32_t kCopiedAccent = 0x9FE0BE;  // a transcript left on the clipboard
inline constexpr std::uint32_t kFailedAccent = 0xFFB0A8;  // a failure, or a transcript not pasted

struct PillLook {
  Extents capsule;        // on the screen
  int busy_pixels = 0;    // of kBusyAccent inside it
  int copied_pixels = 0;  // of kCopiedAccent inside it
  int failed_pixels = 0;  // of kFailedAccent inside it
  int dot_pixels = 0;     // of kRestingDot inside it
  bool expanded() const { return capsule.height >= 24 && capsule.width >= 50; }
};

// The pill in `shot` (a band of the screen below the main window), none when no capsule is drawn there.
std::optional<PillLook> find_pill(const Shot& shot);

}  // namespace talvo::journeys::testing

#pragma once
// What keeping the clipboard may spend before the transcript is pasted. The
// user waits for the paste while the earlier clipboard is read, and every
// byte kept is held until it is served again: past either budget the snapshot
// stops reading and keeps what it has.

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/linux_clipboard/clipboard_entry.h"

namespace talvo::platform {

// The most bytes one snapshot keeps in all: one target at the largest that
// may be kept, or many smaller ones.
inline constexpr std::size_t kSnapshotBytes = kClipboardTargetLimit;
// The longest one snapshot reads: longer than one target's wait, so that a
// single owner that never answers still fails the paste as before, and short
// enough that the dictated text lands within seconds whatever the owner offers.
inline constexpr std::chrono::nanoseconds kSnapshotWait = std::chrono::seconds(4);

// The waits of one snapshot; longer only in tests, where a loaded machine must
// not decide the outcome.
struct SnapshotWaits {
  std::chrono::nanoseconds target = kTargetWait;  // for each target's transfer
  std::chrono::nanoseconds total = kSnapshotWait;
};

// What the snapshot has left when a target's transfer starts.
struct SnapshotLeft {
  std::chrono::steady_clock::time_point until;
  std::size_t bytes = kSnapshotBytes;
};

// A target's transfer stopped because the snapshot's budget ran out.
struct SnapshotBudgetSpent {
  enum class Budget : std::uint8_t { bytes, time } budget = Budget::bytes;
  std::string message() const;
};

// The one sentence the snapshot writes on stderr when it stops early: how many
// of the owner's targets it kept, and which budget ran out.
std::string snapshot_stopped_sentence(SnapshotBudgetSpent::Budget budget, std::size_t kept, std::size_t listed);

}  // namespace talvo::platform

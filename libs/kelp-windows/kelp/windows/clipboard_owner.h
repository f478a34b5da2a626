#pragma once
// What the clipboard worker remembers of its own writes: the expiring
// (secret) write it owns, until it is replaced, cleared or its time is up,
// reported through the write's lease; and the pills of its last rich copy
// with a hash of the copy's text, so that reading the same copy back marks it
// as our own rich content, whose pills a paste may trust. Only hashes of the
// written text are kept, never the text.

#include <array>
#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "kelp/runtime/clipboard_content.h"

namespace kelp::windows::clipboard {

// A keyed hash of a clipboard text (SipHash-1-3 over its bytes and one 0xFF byte).
std::uint64_t text_hash(std::string_view text, const std::array<std::uint64_t, 2>& keys);

struct PillRecord {
  std::uint64_t start = 0, end = 0;
  std::string value;
  bool operator==(const PillRecord&) const = default;
};

class ClipboardOwner {
 public:
  using Clock = std::chrono::steady_clock;

  ClipboardOwner();

  // Before a write goes out: false when its lease was cancelled (nothing is
  // written). A secret write keeps its plain text alone.
  bool prepare(runtime::ClipboardContent& content) const;
  // The write is on the clipboard: the previous owner hears `Replaced`, the
  // pill record follows the write, and an expiring write becomes ours
  // (`Written`) until its deadline.
  void written(const runtime::ClipboardContent& content, Clock::time_point now);
  // The write could not be made.
  static void failed(const runtime::ClipboardContent& content, std::string error);
  // Another program took the clipboard. The pill record stays: a program
  // that takes over the very copy (a clipboard manager) still offers our pills.
  void lost();
  // We took our content off the clipboard (a clear, or the deadline).
  void cleared();
  // An expiring write of ours is on the clipboard.
  bool owns() const { return owner_.has_value(); }
  // When the owned write's time is up; none while nothing is owned.
  std::optional<Clock::time_point> deadline() const { return owner_ ? owner_->deadline : std::nullopt; }
  bool due(Clock::time_point now) const { return deadline() && now >= *deadline(); }
  // The owned write's lease was cancelled after it was made.
  bool cancelled() const { return owner_ && owner_->lease && owner_->lease->cancelled(); }
  // Whether a clear naming `lease` (none: any) may take our content off: a
  // named clear acts only while that lease's write is the one owned.
  bool clears(const runtime::ClipboardLease* lease) const {
    return lease == nullptr || (owner_ && owner_->lease.get() == lease);
  }
  // Marks a read's content as our own rich copy when it still is.
  void mark(std::optional<runtime::ClipboardContent>& content) const;

 private:
  struct Owned {
    std::optional<Clock::time_point> deadline;
    std::shared_ptr<runtime::ClipboardLease> lease;
  };
  void release(runtime::ClipboardStatusKind kind);

  std::array<std::uint64_t, 2> keys_{};
  std::optional<Owned> owner_;
  std::optional<std::vector<PillRecord>> pills_;
  std::uint64_t pill_text_hash_ = 0;
};

}  // namespace kelp::windows::clipboard

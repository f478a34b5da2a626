#pragma once
// Image cursors converted once per image, hotspot and scale, kept in a
// per-thread cache of at most 32 entries and 8 MiB of pixels; requests the
// event loop converts and applies when it next goes idle.

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "kelp/el/cursor_os.h"

namespace kelp::el {

inline constexpr std::uint32_t kCursorMaxSide = 256;
inline constexpr std::size_t kCursorCacheEntries = 32;
inline constexpr std::uint64_t kCursorCacheBytes = 8388608;

struct CursorKey {
  std::span<const std::uint8_t> bytes;  // compared by content
  Point hotspot;                        // compared bit for bit
  float scale = 0;                      // compared bit for bit
  bool operator==(const CursorKey& other) const;
};

// A converted cursor, or a failed conversion (no handle) that is not tried
// again while it stays cached.
struct CursorOutcome {
  cursor::CursorHandle handle;
  bool failed() const { return handle == nullptr; }
};

class CursorCache {
 public:
  struct Entry {
    CursorKey key;
    CursorOutcome outcome;
    std::uint64_t byte_size = 0;  // of the converted pixels; 0 for a failure
  };

  // The outcome of a cached key, now the most recently used; nothing on a miss.
  std::optional<CursorOutcome> lookup(const CursorKey& key);
  // The cached outcome, or a conversion through `loop` that is then cached.
  CursorOutcome get_or_convert(const CursorKey& key, cursor::CursorLoop& loop);

  const std::vector<Entry>& entries() const { return entries_; }  // least recently used first
  std::uint64_t bytes_total() const { return bytes_total_; }
  std::uint64_t conversions() const { return conversions_; }

 private:
  void evict();

  std::vector<Entry> entries_;
  std::uint64_t bytes_total_ = 0;
  std::uint64_t conversions_ = 0;
};

namespace cursor {

// The calling thread's cache, handed to `use`; using it again from inside
// `use` is a programming error and stops the program.
template <class F>
decltype(auto) with_cache(F&& use);

struct PendingCursor {
  std::weak_ptr<CursorWindow> window;
  std::span<const std::uint8_t> bytes;
  Point hotspot;
  float scale = 0;
};

void queue_pending(PendingCursor request);
// Drops every pending request of `window`.
void cancel_pending(const CursorWindow* window);
// The event loop's idle step: converts each pending request and applies it to
// its window, skipping windows that are gone.
void apply_pending(CursorLoop& loop);
// The calling thread's pending requests, in queue order.
const std::vector<PendingCursor>& pending();

// Implementation of `with_cache`.
CursorCache& borrow_cache();
void release_cache();

template <class F>
decltype(auto) with_cache(F&& use) {
  struct Release {
    ~Release() { release_cache(); }
  } release;
  return use(borrow_cache());
}

}  // namespace cursor
}  // namespace kelp::el

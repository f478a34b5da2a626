/*
 * Converts encoded images to OS cursors and remembers the outcomes, failures included, in a list
 * ordered by last use. A window update looks a key up and queues a request on a miss; the idle
 * step later converts it, stores it and sets it on the window. Cache, borrow flag and queue are
 * thread-local, so queueing and applying must happen on the same thread.
 */
#include "kelp/el/cursor_cache.h"

#include <algorithm>
#include <bit>
#include <iostream>
#include <string>
#include <utility>

#include "base/fatal.h"

namespace kelp::el {

bool CursorKey::operator==(const CursorKey& other) const {
  // Comparing bits lets a NaN scale match itself, so its entry can be found again; 0.0 and -0.0
  // count as different keys.
  const auto bits = [](float v) { return std::bit_cast<std::uint32_t>(v); };
  return bits(hotspot.x) == bits(other.hotspot.x) && bits(hotspot.y) == bits(other.hotspot.y) &&
         bits(scale) == bits(other.scale) && bytes.size() == other.bytes.size() &&
         (bytes.data() == other.bytes.data() || std::equal(bytes.begin(), bytes.end(), other.bytes.begin()));
}

namespace {

struct Converted {
  CursorOutcome outcome;
  std::uint64_t byte_size = 0;
};

std::expected<Converted, std::string> convert(const CursorKey& key, cursor::CursorLoop& loop) {
  // The side limit applies to the source image; the fitted size has its own limit below.
  auto image = pixels::decode(key.bytes, kCursorMaxSide);
  if (!image) return std::unexpected(image.error());
  const float scale = cursor::effective_scale(key.scale);
  const pixels::PixelSize target = cursor::target_size(image->width, image->height, scale);
  // Checked before resizing: a huge scale must not allocate a huge image.
  for (const std::uint32_t side : {target.width, target.height})
    if (side >= 65536) return std::unexpected(std::to_string(side) + " px is too big");
  const pixels::RgbaImage pixels = pixels::resize(std::move(*image), target);
  auto handle = loop.create_custom_cursor(pixels, cursor::hotspot_pixels(key.hotspot, scale, target));
  if (!handle) return std::unexpected(handle.error());
  return Converted{.outcome = {.handle = std::move(*handle)},
                   .byte_size = std::uint64_t{target.width} * target.height * 4};
}

}  // namespace

std::optional<CursorOutcome> CursorCache::lookup(const CursorKey& key) {
  const auto it = std::find_if(entries_.begin(), entries_.end(), [&](const Entry& e) { return e.key == key; });
  if (it == entries_.end()) return std::nullopt;
  // Moves the hit to the back and shifts the later entries down one, which keeps the rest in order
  // of use.
  std::rotate(it, it + 1, entries_.end());
  return entries_.back().outcome;
}

CursorOutcome CursorCache::get_or_convert(const CursorKey& key, cursor::CursorLoop& loop) {
  if (auto found = lookup(key)) return *found;
  // Counts attempts, so a failed conversion is included.
  ++conversions_;
  auto converted = convert(key, loop);
  if (!converted) {
    std::cerr << "kelp: cursor image (" << key.bytes.size()
              << " bytes) shows the arrow instead: " << converted.error() << "\n";
    // An empty outcome has a null handle and size 0; caching it keeps the same key from being
    // decoded and logged again.
    converted = Converted{};
  }
  // The key stores a span, not a copy, so the image bytes must outlive the entry.
  entries_.push_back({.key = key, .outcome = converted->outcome, .byte_size = converted->byte_size});
  bytes_total_ += converted->byte_size;
  evict();
  return converted->outcome;
}

void CursorCache::evict() {
  // The newest entry is kept even when it alone exceeds the byte limit, so a large cursor still
  // gets cached.
  while (entries_.size() > 1 && (entries_.size() > kCursorCacheEntries || bytes_total_ > kCursorCacheBytes)) {
    bytes_total_ -= entries_.front().byte_size;
    entries_.erase(entries_.begin());
  }
}

namespace cursor {

namespace {

struct ThreadCursors {
  CursorCache cache;
  bool borrowed = false;
  std::vector<PendingCursor> pending;
};

ThreadCursors& thread_cursors() {
  thread_local ThreadCursors t;
  return t;
}

}  // namespace

CursorCache& borrow_cache() {
  ThreadCursors& t = thread_cursors();
  // A nested use could move or erase entries while the outer one still works on them.
  if (t.borrowed) base::fatal("already borrowed");
  t.borrowed = true;
  return t.cache;
}

void release_cache() { thread_cursors().borrowed = false; }

void queue_pending(PendingCursor request) { thread_cursors().pending.push_back(std::move(request)); }

void cancel_pending(const CursorWindow* window) {
  std::erase_if(thread_cursors().pending, [&](const PendingCursor& p) {
    const auto w = p.window.lock();
    // Requests whose window has gone are dropped here as well.
    return w == nullptr || w.get() == window;
  });
}

const std::vector<PendingCursor>& pending() { return thread_cursors().pending; }

void apply_pending(CursorLoop& loop) {
  // Takes the whole list first, so a request queued during the loop goes to the next idle step and
  // cannot disturb the iteration.
  std::vector<PendingCursor> requests = std::exchange(thread_cursors().pending, {});
  for (const PendingCursor& p : requests) {
    const auto window = p.window.lock();
    if (!window) continue;
    const CursorKey key{.bytes = p.bytes, .hotspot = p.hotspot, .scale = p.scale};
    const CursorOutcome outcome = with_cache([&](CursorCache& cache) { return cache.get_or_convert(key, loop); });
    if (outcome.failed()) {
      window->set_cursor_icon("default");
    } else {
      window->set_custom_cursor(outcome.handle);
    }
  }
}

}  // namespace cursor
}  // namespace kelp::el

#pragma once
// Where the pointer is on the screen, for an overlay window that does not get
// pointer motion while the pointer is elsewhere. A background thread that
// sees every motion feeds screen positions in; the observer keeps the newest
// one worth reporting (inside the overlay, the first one after leaving it,
// or one that entered another monitor while monitors are observed) and wakes
// the overlay, which takes it on its own thread. Screen pixels; right and
// bottom edges are outside. Every operation holds the one lock for its body;
// the wake callback runs after the lock is released.

#include <array>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <utility>
#include <vector>

namespace kelp::input {

// left, top, right, bottom
using ScreenRect = std::array<std::int32_t, 4>;
using ScreenPoint = std::pair<std::int32_t, std::int32_t>;

class PointerObserver {
 public:
  explicit PointerObserver(std::function<void()> wake = {}) : wake_(std::move(wake)) {}

  // Whether the bounds or the observing flag differ from the stored ones;
  // the regions are not compared.
  bool changed(const ScreenRect& bounds, bool observe) const;
  // Stores the settings; any change forgets the last position, so the next
  // qualifying position is reported even when it equals the old one.
  void set(const ScreenRect& bounds, std::vector<ScreenRect> regions, bool observe);
  // The position reported and not yet taken.
  std::optional<ScreenPoint> take_moved();
  void update(std::int32_t x, std::int32_t y);

 private:
  mutable std::mutex lock_;
  std::optional<std::size_t> region_hit_;
  std::vector<ScreenRect> regions_;
  ScreenRect bounds_{};
  std::optional<ScreenPoint> last_;
  std::optional<ScreenPoint> moved_;
  bool observe_ = false;
  bool was_inside_ = false;
  std::function<void()> wake_;
};

}  // namespace kelp::input

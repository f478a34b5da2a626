/*
 * Filters pointer positions against stored rectangles and hands the newest accepted one over
 * through a single slot, which a later report overwrites and a take empties. New settings reset
 * only the duplicate check: the inside flag and the monitor index carry over from earlier
 * positions.
 */
#include "kelp/input/observer/pointer_observer.h"

#include <algorithm>

namespace kelp::input {
namespace {

bool contains(const ScreenRect& r, std::int32_t x, std::int32_t y) {
  return r[0] <= x && x < r[2] && r[1] <= y && y < r[3];
}

}  // namespace

bool PointerObserver::changed(const ScreenRect& bounds, bool observe) const {
  const std::scoped_lock guard(lock_);
  return bounds != bounds_ || observe != observe_;
}

void PointerObserver::set(const ScreenRect& bounds, std::vector<ScreenRect> regions, bool observe) {
  const std::scoped_lock guard(lock_);
  if (bounds != bounds_ || regions != regions_ || observe != observe_) last_.reset();
  bounds_ = bounds;
  regions_ = std::move(regions);
  observe_ = observe;
}

std::optional<ScreenPoint> PointerObserver::take_moved() {
  const std::scoped_lock guard(lock_);
  return std::exchange(moved_, std::nullopt);
}

void PointerObserver::update(std::int32_t x, std::int32_t y) {
  std::function<void()> wake;
  {
    const std::scoped_lock guard(lock_);
    const bool inside = contains(bounds_, x, y);
    bool entered = false;
    // In a gap no region matches and region_hit_ keeps its index, so returning to the same monitor
    // is no entry.
    const auto region = std::find_if(regions_.begin(), regions_.end(), [&](const ScreenRect& r) { return contains(r, x, y); });
    if (region != regions_.end()) {
      const auto i = static_cast<std::size_t>(region - regions_.begin());
      entered = observe_ && region_hit_ != i;
      region_hit_ = i;
    }
    const bool report = inside || was_inside_ || entered;
    was_inside_ = inside;
    const ScreenPoint p{x, y};
    if (!report || last_ == p) return;
    last_ = p;
    moved_ = p;
    wake = wake_;
  }
  // Called on a copy outside the block, so a callback may itself call take_moved without locking
  // the mutex twice.
  if (wake) wake();
}

}  // namespace kelp::input

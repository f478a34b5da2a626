#pragma once
// What a frame changes on screen: the pixel rectangles where the new display list may
// draw differently from the one drawn before it, or the whole target. A window redraws
// only these rectangles into the image that still holds the earlier frame, and tells the
// display server that only they changed.

#include <cstdint>
#include <span>
#include <vector>

#include "kelp/draw/instance.h"
#include "kelp/render/overdraw.h"

namespace kelp::render {

// Whole pixels of a target: x, y, width, height.
struct PixelRect {
  std::uint32_t x = 0, y = 0, width = 0, height = 0;
  std::uint64_t area() const { return std::uint64_t{width} * height; }
  bool operator==(const PixelRect&) const = default;
};

class Damage {
 public:
  // Nothing changed.
  Damage() = default;
  static Damage everything() {
    Damage d;
    d.whole_ = true;
    return d;
  }

  bool whole() const { return whole_; }
  // The rectangles when not whole; they do not overlap.
  const std::vector<PixelRect>& rects() const { return rects_; }
  // Pixels covered, `target_area` when whole.
  std::uint64_t area(std::uint64_t target_area) const;

  // Adds the pixels of a box clipped to a target of `width` x `height`.
  void add(const PixelBox& box, std::uint32_t width, std::uint32_t height);
  void add(const PixelRect& rect, std::uint32_t width, std::uint32_t height);
  void add(const Damage& other, std::uint32_t width, std::uint32_t height);

 private:
  bool whole_ = false;
  std::vector<PixelRect> rects_;
};

// Where drawing `after` differs from drawing `before` into a target of `width` x
// `height`: the pixels the instances outside an order-keeping match of the two lists
// can change. The whole target when a record whose reach is not its own pixels changed
// (a layer scope's start or end, an effect slot, a backdrop blur), one whose pixels
// are not known (a turned quad), or one inside a scope drawn apart into a layer of its
// own, whose composite may place its pixels elsewhere. `apart` holds the indices in
// `before` of the scope starts drawn apart; a scope of `after` is drawn apart when the
// start it was matched with was.
Damage list_damage(std::span<const draw::Instance> before, std::span<const draw::Instance> after, std::uint32_t width,
                   std::uint32_t height, std::span<const std::uint32_t> apart);

}  // namespace kelp::render

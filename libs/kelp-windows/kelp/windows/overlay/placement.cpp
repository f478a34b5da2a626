/*
 * Turns a list of displays, a choice among them and a declared placement into an index, a size and
 * coordinates. A choice that names an X11 output goes through named_output and resolve_output
 * first, so that place can match it by identity; place then answers with an index into the span it
 * was given. fitted_size gives a size in points, which window_position and layer_placement take as
 * input, while x11_geometry picks the monitor, sizes and positions in one call. The functions
 * share no state. Positions are summed in 64 bits and narrowed last, so extreme input ends at a
 * limit instead of overflowing.
 */
#include "kelp/windows/overlay/placement.h"


#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <tuple>
#include <utility>

#include "base/saturating.h"

namespace kelp::windows::overlay {

namespace {

// Rounded half away from zero, then saturated; NaN gives 0.
template <class Int, class F>
Int round_saturated(F v) {
  return base::saturate_cast<Int>(std::round(v));
}

std::int32_t saturate_i32(std::int64_t v) {
  return static_cast<std::int32_t>(std::clamp<std::int64_t>(v, std::numeric_limits<std::int32_t>::min(),
                                                            std::numeric_limits<std::int32_t>::max()));
}

// Rounded up, saturated; negative and NaN give 0.
std::uint32_t ceil_u32(float v) {
  // Written as a negated comparison so that NaN, which compares false with everything, also leaves
  // here; converting it to an integer would be undefined.
  if (!(v > 0)) return 0;
  const float c = std::ceil(v);
  // The 32-bit maximum is not representable as a float and becomes 2^32, so >= catches exactly the
  // values whose conversion would be out of range.
  if (c >= static_cast<float>(std::numeric_limits<std::uint32_t>::max())) return std::numeric_limits<std::uint32_t>::max();
  return static_cast<std::uint32_t>(c);
}

Size at_least_one(Size s) { return {.width = std::max(s.width, 1.0f), .height = std::max(s.height, 1.0f)}; }

// The offset in points of an anchored box of `size` inside an area of `area`.
// At the centre the horizontal inset does not count.
template <class F>
std::pair<F, F> anchored_offset(const Anchored& a, F area_w, F area_h, Size size) {
  // The result may be negative when the box is larger than the area. For 440 x 112 points in 960 x
  // 540, centred and 28 above the bottom, x is (960 - 440) / 2 = 260 and y is 540 - 112 - 28 =
  // 400.
  const F w = size.width, h = size.height;
  const F x = a.h == HEdge::Start ? F(a.inset2) : a.h == HEdge::Centre ? (area_w - w) * F(0.5) : area_w - w - F(a.inset2);
  const F y = a.v == VEdge::Top ? F(a.inset1) : area_h - h - F(a.inset1);
  return {x, y};
}

// Without a position mode the declared edges are computed in device pixels.
WindowPosition declared_position(const Display& d, Size size, const Anchored& a) {
  const double s = d.scale;
  // Size and insets are each rounded to whole device pixels before the sums, so the distance to an
  // edge is exactly the rounded inset. The 64-bit type leaves room for adding and subtracting
  // several saturated 32-bit values.
  const std::int64_t w = round_saturated<std::int32_t>(double(size.width) * s);
  const std::int64_t h = round_saturated<std::int32_t>(double(size.height) * s);
  const std::int64_t a1 = round_saturated<std::int32_t>(double(a.inset1) * s);
  const std::int64_t a2 = round_saturated<std::int32_t>(double(a.inset2) * s);
  const std::int64_t W = d.width, H = d.height;
  // Integer division drops the half pixel toward zero: a width of 7 on a display of 14 gives 7 / 2
  // = 3.
  const std::int64_t x = a.h == HEdge::Start ? d.x + a2 : a.h == HEdge::Centre ? d.x + (W - w) / 2 : d.x + W - w - a2;
  const std::int64_t y = a.v == VEdge::Top ? d.y + a1 : d.y + H - a1 - h;
  return {.x = saturate_i32(x), .y = saturate_i32(y)};
}

// Scales an offset in points and rounds it once, then adds the display's origin, which is already
// in device pixels. On a display at x = 10 with scale 2, an offset of 1.25 becomes 2.5, rounds to
// 3 and gives 13.
WindowPosition offset_position(const Display& d, double x_pt, double y_pt) {
  return {.x = saturate_i32(std::int64_t{d.x} + round_saturated<std::int32_t>(x_pt * d.scale)),
          .y = saturate_i32(std::int64_t{d.y} + round_saturated<std::int32_t>(y_pt * d.scale))};
}

// A layer surface anchored by edges: the compositor keeps it at its margins.
LayerPlacement anchored_layer(Size size, const Anchored& a) {
  // Rounding up keeps a fractional size from being cut off: 440.2 points ask for 441.
  LayerPlacement out{.width = ceil_u32(size.width), .height = ceil_u32(size.height)};
  const std::int32_t vertical = round_saturated<std::int32_t>(a.inset1);
  const std::int32_t horizontal = round_saturated<std::int32_t>(a.inset2);
  if (a.v == VEdge::Top) {
    out.anchor |= 1;
    out.margin_top = vertical;
  } else {
    out.anchor |= 2;
    out.margin_bottom = vertical;
  }
  // Centre sets neither the left nor the right bit, which a layer shell takes as centred between
  // them; the horizontal inset is then dropped.
  if (a.h == HEdge::Start) {
    out.anchor |= 4;
    out.margin_left = horizontal;
  } else if (a.h == HEdge::End) {
    out.anchor |= 8;
    out.margin_right = horizontal;
  }
  return out;
}

// Looks up only the two choices that name a display. Primary, UnderPointer and a name that matches
// nothing give none, which sends place on to its fallbacks; among duplicates the first wins.
std::optional<std::size_t> named_display(std::span<const Display> displays, const DisplayChoice& choice) {
  const auto first = [&](auto&& pred) -> std::optional<std::size_t> {
    const auto it = std::find_if(displays.begin(), displays.end(), pred);
    if (it == displays.end()) return std::nullopt;
    return static_cast<std::size_t>(it - displays.begin());
  };
  if (const auto* on = std::get_if<OnDisplay>(&choice))
    return first([&](const Display& d) { return d.identity == on->identity; });
  if (const auto* by = std::get_if<ById>(&choice)) return first([&](const Display& d) { return d.id == by->id; });
  return std::nullopt;
}

}  // namespace

bool Display::contains(double px, double py) const {
  // The sums are done in double because adding the unsigned width to a negative 32-bit origin
  // would convert the origin to unsigned: -1280 + 1000 would give a huge right edge.
  return px >= x && py >= y && px < double(x) + width && py < double(y) + height;
}

std::optional<std::size_t> place(std::span<const Display> displays, const DisplayChoice& choice,
                                 std::optional<PointerPosition> pointer) {
  if (displays.empty()) return std::nullopt;
  if (const auto named = named_display(displays, choice)) return named;
  // The choice is not looked at again from here on: a pointer that is given decides before the
  // primary display does, even for Primary.
  if (pointer) {
    for (std::size_t i = 0; i < displays.size(); ++i)
      if (displays[i].contains(pointer->x, pointer->y)) return i;
  }
  for (std::size_t i = 0; i < displays.size(); ++i)
    if (displays[i].primary) return i;
  return 0;
}

std::optional<std::uint32_t> named_output(const DisplayChoice& choice) {
  const auto* by = std::get_if<ById>(&choice);
  if (by == nullptr || by->id.empty()) return std::nullopt;
  std::uint32_t output = 0;
  const char* end = by->id.data() + by->id.size();
  const auto [at, error] = std::from_chars(by->id.data(), end, output);
  // The whole string has to be a number. from_chars takes no sign for an unsigned type and reports
  // overflow, so "-71", "out-12" and "4294967296" give none, and the end check turns down trailing
  // characters.
  if (error != std::errc() || at != end) return std::nullopt;
  return output;
}

DisplayChoice resolve_output(std::span<const Display> displays, const DisplayChoice& choice,
                             std::optional<std::uint32_t> crtc) {
  // This test has to precede the loop: two empty optionals compare equal, so a missing CRTC would
  // otherwise match the first display that has none.
  if (!crtc) return choice;
  for (const Display& d : displays)
    if (d.crtc == crtc) return OnDisplay{.identity = d.identity};
  return choice;
}

std::optional<std::size_t> display_to_follow(std::span<const Display> displays, std::optional<std::uint64_t> current,
                                             PointerPosition pointer) {
  for (std::size_t i = 0; i < displays.size(); ++i) {
    if (!displays[i].contains(pointer.x, pointer.y)) continue;
    // An empty current equals no identity, so an overlay without a display yet gets the one under
    // the pointer. None therefore means either that it is already there or that the pointer is on
    // no display.
    if (current == displays[i].identity) return std::nullopt;
    return i;
  }
  return std::nullopt;
}

Size fitted_size(const Display& display, const Declared& declared, const std::optional<PositionMode>& mode) {
  if (mode) {
    if (const auto* f = std::get_if<Frame>(&*mode)) return at_least_one({f->width, f->height});
    if (std::holds_alternative<Fill>(*mode)) {
      // Dividing by the scale turns device pixels into points: 2560 x 1600 at scale 2 fills 1280 x
      // 800.
      return {.width = static_cast<float>(display.width / display.scale),
              .height = static_cast<float>(display.height / display.scale)};
    }
  }
  return at_least_one({declared.width, declared.height});
}

WindowPosition window_position(const Display& display, Size size, const Declared& declared,
                               const std::optional<PositionMode>& mode) {
  // No mode and an Anchored mode round differently. For 100 points centred on 1001 pixels at scale
  // 2, the declared path gives (1001 - 200) / 2 = 400, while the path in points gives 200.25, then
  // 400.5, rounded to 401.
  if (!mode) return declared_position(display, size, declared.anchored);
  if (const auto* f = std::get_if<Frame>(&*mode)) return offset_position(display, f->x, f->y);
  if (std::holds_alternative<Fill>(*mode)) return {.x = display.x, .y = display.y};
  const double s = display.scale;
  // Frame and Fill have returned above, so the variant holds Anchored here and std::get does not
  // throw.
  const auto [x, y] = anchored_offset<double>(std::get<Anchored>(*mode), display.width / s, display.height / s,
                                              at_least_one(size));
  return offset_position(display, x, y);
}

LayerPlacement layer_placement(Size size, const Declared& declared, const std::optional<PositionMode>& mode) {
  if (!mode) return anchored_layer(size, declared.anchored);
  if (const auto* f = std::get_if<Frame>(&*mode)) {
    // A frame brings its own size, so the size argument is ignored. Anchoring to top and left
    // makes the two margins act as the offset from the display's corner.
    return {.width = std::max(ceil_u32(f->width), 1u),
            .height = std::max(ceil_u32(f->height), 1u),
            .anchor = 1 | 4,
            .margin_top = round_saturated<std::int32_t>(f->y),
            .margin_left = round_saturated<std::int32_t>(f->x)};
  }
  // Width and height stay 0, which together with all four anchors asks a layer shell to stretch
  // the surface between the edges.
  if (std::holds_alternative<Fill>(*mode)) return {.anchor = 1 | 2 | 4 | 8};
  return anchored_layer(size, std::get<Anchored>(*mode));
}

std::optional<X11Geometry> x11_geometry(std::span<const Monitor> monitors, const DisplayChoice& choice,
                                        std::optional<PointerPosition> pointer, float scale, Size size,
                                        const Declared& declared, const std::optional<PositionMode>& mode) {
  if (monitors.empty()) return std::nullopt;
  std::optional<std::size_t> at;
  if (std::holds_alternative<UnderPointer>(choice) && pointer) {
    for (std::size_t i = 0; i < monitors.size() && !at; ++i) {
      const Monitor& m = monitors[i];
      if (pointer->x >= m.x && pointer->y >= m.y && pointer->x < double(m.x) + m.width &&
          pointer->y < double(m.y) + m.height)
        at = i;
    }
  }
  if (!at) {
    const auto primary = std::find_if(monitors.begin(), monitors.end(), [](const Monitor& m) { return m.primary; });
    // OnDisplay and ById also end here, as does a pointer that lies on no monitor.
    at = primary == monitors.end() ? 0 : static_cast<std::size_t>(primary - monitors.begin());
  }
  const Monitor& m = monitors[*at];
  const float mw = float(m.width) / scale, mh = float(m.height) / scale;
  float ox = 0, oy = 0;
  Size box = at_least_one(size);
  if (mode && std::holds_alternative<Fill>(*mode)) {
    // No minimum is needed here because extent raises the result to one pixel.
    box = {mw, mh};
  } else if (const auto* f = mode ? std::get_if<Frame>(&*mode) : nullptr) {
    ox = f->x, oy = f->y;
    box = at_least_one({f->width, f->height});
  } else {
    const Anchored& a = mode ? std::get<Anchored>(*mode) : declared.anchored;
    // Works on the box already raised to one point, so the offset agrees with the size that is
    // returned.
    std::tie(ox, oy) = anchored_offset<float>(a, mw, mh, box);
  }
  const auto position = [&](std::int32_t origin, float offset) {
    return static_cast<std::int16_t>(
        std::clamp<std::int64_t>(std::int64_t{origin} + round_saturated<std::int32_t>(offset * scale), -32768, 32767));
  };
  const auto extent = [&](float points) {
    // The lower bound is 1 because an X server refuses a window with a zero width or height.
    return static_cast<std::uint16_t>(std::clamp<std::int64_t>(round_saturated<std::int32_t>(points * scale), 1, 65535));
  };
  return X11Geometry{.x = position(m.x, ox), .y = position(m.y, oy), .width = extent(box.width), .height = extent(box.height)};
}

Display display_of(const platform::Display& d) {
  // The identifiers change names on the way: the platform's id becomes identity, which OnDisplay
  // matches, and its name becomes id, which ById matches.
  return Display{.x = d.position.x,
                 .y = d.position.y,
                 .width = d.size.width,
                 .height = d.size.height,
                 .scale = d.scale_factor,
                 .primary = d.primary,
                 .identity = d.id,
                 .id = d.name,
                 .crtc = d.crtc};
}

}  // namespace kelp::windows::overlay

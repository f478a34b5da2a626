/*
 * Turns script JSON into a layout of virtual displays and answers questions about it: which
 * display holds a point or has an id, and where a window goes. Parsing comes first and makes sure
 * that the layout has at least one display, which the lookups rely on when they fall back to the
 * primary one. Frames and the pointer are kept in points of one global space; device pixels are
 * made from them by multiplying with a display's own scale. The lookups return references into the
 * layout, so it must outlive them.
 */
#include "kelp/tooling/desktop/displays.h"

#include <algorithm>
#include <cmath>
#include <string_view>

#include "base/saturating.h"

namespace kelp::desktop::displays {
namespace {

// Null both when `object` is no object and when the member is absent, so callers needn't tell
// these apart. The result points into `object`.
const json::Value* member_of(const json::Value& object, std::string_view name) {
  const json::Value::Object* o = object.as_object();
  if (o == nullptr) return nullptr;
  const auto it = o->find(std::string(name));
  return it == o->end() ? nullptr : &it->second;
}

// An array of exactly `n` numbers.
std::optional<std::vector<double>> numbers(const json::Value* v, std::size_t n) {
  if (v == nullptr || v->as_array() == nullptr || v->as_array()->size() != n) return std::nullopt;
  std::vector<double> out;
  for (const json::Value& item : *v->as_array()) {
    if (!item.as_f64()) return std::nullopt;
    out.push_back(*item.as_f64());
  }
  return out;
}

// A plain non-negative integer, its low 32 bits; none for anything else.
std::optional<std::uint32_t> plain_id(const json::Value* v) {
  // The sign is tested before the cast, because converting a negative double to an unsigned type
  // is undefined.
  if (v == nullptr || !v->as_f64() || *v->as_f64() < 0) return std::nullopt;
  const auto n = static_cast<std::uint64_t>(*v->as_f64());
  // The cast drops a fraction, so 2.5 becomes 2, no longer equals the original and is refused.
  if (!(*v == json::Value(n))) return std::nullopt;
  // 4294967301, which is 2^32 + 5, becomes 5.
  return static_cast<std::uint32_t>(n);
}

std::expected<VirtualDisplay, std::string> display_of(const json::Value& d, std::size_t index, double scale) {
  const std::string at = std::to_string(index);
  const std::optional<std::vector<double>> frame = numbers(member_of(d, "frame"), 4);
  // Written as !(x > 0) so that NaN is refused along with zero and negative sizes.
  if (!frame || !((*frame)[2] > 0) || !((*frame)[3] > 0))
    return std::unexpected("script: display " + at + " needs \"frame\": [x, y, width, height]");
  double own_scale = scale;
  // A "scale" of null counts as not given, and the display takes the run's scale.
  if (const json::Value* s = member_of(d, "scale"); s && !s->is_null()) {
    if (!s->as_f64() || !std::isfinite(*s->as_f64()) || !(*s->as_f64() > 0))
      return std::unexpected("script: display " + at + " \"scale\" must be a number above 0");
    own_scale = *s->as_f64();
  }
  const json::Value* primary = member_of(d, "primary");
  // A missing or unusable "id" is no error: the display at index 0 gets 1, the next 2. Likewise a
  // "primary" that isn't a boolean counts as false.
  return VirtualDisplay{.x = (*frame)[0],
                        .y = (*frame)[1],
                        .width = (*frame)[2],
                        .height = (*frame)[3],
                        .scale = own_scale,
                        .id = plain_id(member_of(d, "id")).value_or(static_cast<std::uint32_t>(index + 1)),
                        .primary = primary && primary->as_bool() && *primary->as_bool()};
}

}  // namespace

std::expected<DisplayLayout, std::string> parse(const json::Value* script, std::optional<SizePoints> default_size,
                                                double scale) {
  DisplayLayout layout;
  // Dividing by the scale keeps the default at 1920 x 1080 device pixels: at scale 2 it is 960 x
  // 540 points. A given default size is in points already and isn't divided.
  const SizePoints size = default_size.value_or(SizePoints{1920 / scale, 1080 / scale});
  layout.displays.push_back({.width = size.width, .height = size.height, .scale = scale, .id = 1, .primary = true});
  if (script == nullptr || script->as_object() == nullptr) return layout;
  if (const json::Value* listed = member_of(*script, "displays")) {
    if (listed->as_array() == nullptr) return std::unexpected("script: \"displays\" must be an array");
    // Read into a list of its own, which replaces the default display only when every entry was
    // good and there is at least one. This keeps the layout from ever being empty.
    std::vector<VirtualDisplay> read;
    for (std::size_t i = 0; i < listed->as_array()->size(); ++i) {
      auto d = display_of((*listed->as_array())[i], i, scale);
      if (!d) return std::unexpected(d.error());
      read.push_back(*d);
    }
    if (read.empty()) return std::unexpected("script: \"displays\" is empty");
    layout.displays = std::move(read);
  }
  // Read independently of "displays": a script with only a pointer keeps the default display.
  // Unlike "scale", a null here is an error.
  if (const json::Value* pointer = member_of(*script, "pointer")) {
    const std::optional<std::vector<double>> xy = numbers(pointer, 2);
    if (!xy) return std::unexpected("script: \"pointer\" must be [x, y]");
    layout.pointer = GlobalPoint{(*xy)[0], (*xy)[1]};
  }
  return layout;
}

std::vector<HeadlessDisplay> headless_displays(const std::vector<VirtualDisplay>& displays) {
  // The second argument only carries the target type. Rounding comes before the cast, which would
  // otherwise drop the fraction: 100.75 points at scale 2 are 201.5, so 202 pixels.
  const auto pixels = []<class Int>(double v, Int) { return base::saturate_cast<Int>(std::round(v)); };
  std::vector<HeadlessDisplay> out;
  for (const VirtualDisplay& d : displays)
    out.push_back({.name = "headless",
                   .extra = std::nullopt,
                   .x = pixels(d.x * d.scale, std::int32_t{}),
                   .y = pixels(d.y * d.scale, std::int32_t{}),
                   .width = pixels(d.width * d.scale, std::uint32_t{}),
                   .height = pixels(d.height * d.scale, std::uint32_t{}),
                   .scale = d.scale,
                   .primary = d.primary});
  return out;
}

const VirtualDisplay& primary(const DisplayLayout& layout) {
  const auto p = std::ranges::find_if(layout.displays, &VirtualDisplay::primary);
  // On an empty layout at(0) throws instead of returning a bad reference.
  return p != layout.displays.end() ? *p : layout.displays.at(0);
}

// Pixel rectangles can overlap when scales differ. With A at x 0, 1000 points wide at scale 2, and
// B at x 1000, as wide at scale 1, A covers pixels 0 to 2000 and B 1000 to 2000. Pixel 1500 lies
// in both, but only B's frame, 1000 to 2000, holds 1500 too, so B is returned although A comes
// first.
const VirtualDisplay& at_point(const DisplayLayout& layout, std::optional<DevicePoint> at) {
  if (!at) return primary(layout);
  const double px = at->x, py = at->y;
  // Left and top edges inside, right and bottom ones outside.
  const auto inside = [&](double x, double y, double w, double h) { return x <= px && y <= py && px < x + w && py < y + h; };
  const VirtualDisplay* scaled_only = nullptr;
  for (const VirtualDisplay& d : layout.displays) {
    if (!inside(d.x * d.scale, d.y * d.scale, d.width * d.scale, d.height * d.scale)) continue;
    // Near the seam of displays of different scales, one that holds the
    // point in both its rectangles wins.
    if (inside(d.x, d.y, d.width, d.height)) return d;
    // Remembered but not returned yet, since a later display may hold the point in both
    // rectangles.
    if (scaled_only == nullptr) scaled_only = &d;
  }
  return scaled_only != nullptr ? *scaled_only : primary(layout);
}

DevicePoint to_device(const VirtualDisplay& d, GlobalPoint at) {
  // The global point itself is scaled, not its distance from the display's corner. That agrees
  // with the corners in `headless_displays`: at scale 2 a display at x 1000 starts at pixel 2000,
  // and point 1010 becomes 2020.
  return {.x = base::saturate_cast<std::int32_t>(std::round(at.x * d.scale)),
          .y = base::saturate_cast<std::int32_t>(std::round(at.y * d.scale))};
}

const VirtualDisplay& with_id(const DisplayLayout& layout, std::uint32_t id) {
  const auto it = std::ranges::find_if(layout.displays, [&](const VirtualDisplay& d) { return d.id == id; });
  return it != layout.displays.end() ? *it : primary(layout);
}

}  // namespace kelp::desktop::displays

namespace kelp::desktop::displays {
namespace {

// Works in points, unlike `at_point`. The right and bottom edges are outside, so of two displays
// that meet at x 1000 only the right one holds a point there.
bool holds(const VirtualDisplay& d, GlobalPoint p) {
  return d.x <= p.x && d.y <= p.y && p.x < d.x + d.width && p.y < d.y + d.height;
}

// A `ById` without an id gives none, just like the choices that carry no id, and so ends at the
// primary display.
std::optional<std::uint64_t> asked_id(const DisplayChoice& choice) {
  if (const auto* by = std::get_if<ById>(&choice)) return by->id;
  if (const auto* on = std::get_if<OnDisplay>(&choice)) return on->id;
  return std::nullopt;
}

const VirtualDisplay& chosen_display(const DisplayLayout& layout, const DisplayChoice& choice) {
  if (const std::optional<std::uint64_t> id = asked_id(choice)) {
    // Compared in 64 bits: an asked id above the 32-bit range matches no display instead of being
    // cut down to one that exists.
    const auto it = std::ranges::find_if(layout.displays, [&](const VirtualDisplay& d) { return d.id == *id; });
    if (it != layout.displays.end()) return *it;
  }
  // Without a pointer, or with one outside every display, the primary display is used.
  if (std::holds_alternative<UnderPointer>(choice) && layout.pointer) {
    const auto it = std::ranges::find_if(layout.displays, [&](const VirtualDisplay& d) { return holds(d, *layout.pointer); });
    if (it != layout.displays.end()) return *it;
  }
  return primary(layout);
}

}  // namespace

Placed place(const DisplayLayout& layout, const Placement& request, float width, float height) {
  const VirtualDisplay& d = chosen_display(layout, request.display);
  const double dw = std::max(d.width, 1.0), dh = std::max(d.height, 1.0);
  double w = std::max(static_cast<double>(width), 1.0), h = std::max(static_cast<double>(height), 1.0);
  // Up to the return, x and y are offsets from the display's corner. With no position asked for,
  // the window is centred at the top edge; one wider than the display gets a negative x, 1200 on
  // 1000 giving -100, as nothing is held inside the display.
  double x = (dw - w) * 0.5, y = 0;
  if (request.position) {
    std::visit(
        [&](const auto& m) {
          using M = std::decay_t<decltype(m)>;
          if constexpr (std::is_same_v<M, Anchored>) {
            // For a 200 x 100 window on a 1000 x 800 display, End and Bottom with `inset_h` 10 and
            // `inset_v` 20 give x = 1000 - 200 - 10 = 790 and y = 800 - 100 - 20 = 680. Centre
            // ignores `inset_h`.
            x = m.h == HEdge::Start ? m.inset_h : m.h == HEdge::Centre ? (dw - w) * 0.5 : dw - w - m.inset_h;
            y = m.v == VEdge::Top ? m.inset_v : dh - h - m.inset_v;
          } else if constexpr (std::is_same_v<M, FrameIn>) {
            // The frame's own size replaces the `width` and `height` passed in, again with at
            // least one point each way.
            w = std::max(static_cast<double>(m.width), 1.0);
            h = std::max(static_cast<double>(m.height), 1.0);
            x = m.x;
            y = m.y;
          } else {
            // Only `Fill` is left here: the window takes the display's whole size, whatever size
            // was passed in.
            w = dw;
            h = dh;
            x = 0;
            y = 0;
          }
        },
        *request.position);
  }
  // Adding the display's corner moves the offsets into the global space: x 790 on a display that
  // starts at 1000 becomes 1790.
  return {.display = d.id,
          .x = static_cast<float>(d.x + x),
          .y = static_cast<float>(d.y + y),
          .width = static_cast<float>(w),
          .height = static_cast<float>(h)};
}

}  // namespace kelp::desktop::displays

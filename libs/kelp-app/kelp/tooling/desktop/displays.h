#pragma once
// The virtual displays of a run without real screens: one 1920 x 1080 pixel
// screen by default, or the displays an input script declares, with an
// optional pointer position. Pure computation on plain values.

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "json/value.h"

namespace kelp::desktop::displays {

struct VirtualDisplay {
  double x = 0, y = 0;           // top-left corner in the desktop's global space, points
  double width = 0, height = 0;  // points, above 0
  double scale = 2;              // device pixels per point, finite and above 0
  std::uint32_t id = 1;
  bool primary = false;
  bool operator==(const VirtualDisplay&) const = default;
};

struct GlobalPoint {
  double x = 0, y = 0;  // points of the global space
  bool operator==(const GlobalPoint&) const = default;
};

// Never empty once read.
struct DisplayLayout {
  std::optional<GlobalPoint> pointer;
  std::vector<VirtualDisplay> displays;
};

struct SizePoints {
  double width = 0, height = 0;
};

// From the script's JSON (its "displays" and "pointer" when it is an object;
// anything else, or none, gives the default display and no pointer). With a
// default size the default display has that size in points instead. The
// message of the first bad member ends the run.
std::expected<DisplayLayout, std::string> parse(const json::Value* script, std::optional<SizePoints> default_size,
                                                double scale);

// The primary display: the first marked so, else the first.
const VirtualDisplay& primary(const DisplayLayout& layout);

// A point in device pixels of the global space, as a windowing system
// reports a window's position.
struct DevicePoint {
  std::int32_t x = 0, y = 0;
};

// The display that holds `at`: of the displays whose pixel rectangle (the
// frame times the display's own scale) holds it, the first whose frame holds
// it as well, else the first; none holding it, or no point: the primary one.
const VirtualDisplay& at_point(const DisplayLayout& layout, std::optional<DevicePoint> at);

// A point of the global space in device pixels of display `d`, rounded half
// away from zero and held to the integer range.
DevicePoint to_device(const VirtualDisplay& d, GlobalPoint at);

// The first display with `id`, else the primary one.
const VirtualDisplay& with_id(const DisplayLayout& layout, std::uint32_t id);

// What the windowing layer is told of a virtual display, in device pixels.
struct HeadlessDisplay {
  std::string name;
  std::optional<std::string> extra;  // always empty for a virtual display
  std::int32_t x = 0, y = 0;
  std::uint32_t width = 0, height = 0;
  double scale = 1;
  bool primary = false;
};

// One description per display, in order: points times the display's scale,
// rounded half away from zero and held to the integer range (NaN: 0).
std::vector<HeadlessDisplay> headless_displays(const std::vector<VirtualDisplay>& displays);

}  // namespace kelp::desktop::displays

namespace kelp::desktop::displays {

// Which display a window asks for.
struct OnPrimary {};
struct UnderPointer {};
struct ById {
  std::optional<std::uint64_t> id;
};
struct OnDisplay {
  std::uint64_t id = 0;
};
using DisplayChoice = std::variant<OnPrimary, UnderPointer, ById, OnDisplay>;

enum class HEdge { Start, Centre, End };
enum class VEdge { Top, Bottom };
// At an edge of the display: `inset_v` from the vertical edge, `inset_h`
// from the horizontal one, points.
struct Anchored {
  HEdge h = HEdge::Centre;
  VEdge v = VEdge::Top;
  float inset_v = 0, inset_h = 0;
};
// An offset from the display's corner and a size, points.
struct FrameIn {
  float x = 0, y = 0, width = 0, height = 0;
};
struct Fill {};
using PositionMode = std::variant<Anchored, FrameIn, Fill>;

struct Placement {
  DisplayChoice display = OnPrimary{};
  std::optional<PositionMode> position;
};

struct Placed {
  std::uint32_t display = 0;
  float x = 0, y = 0, width = 0, height = 0;  // points of the global space
  bool operator==(const Placed&) const = default;
};

// Where a window manager would put a window of `width` x `height` points.
Placed place(const DisplayLayout& layout, const Placement& request, float width, float height);

}  // namespace kelp::desktop::displays

#pragma once
// The help bubble's target and timing: which element's (or link span's) help the
// resting pointer asks for, when its delay runs out, and the wake-up that makes the
// host paint a frame at that moment.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "kelp/paint/build/help_labels.h"

namespace kelp::paint::build {

enum class HelpTargetKind : std::uint8_t { Element = 0, Link = 1, None = 2 };

struct HelpTarget {
  HelpTargetKind kind = HelpTargetKind::None;
  std::uint64_t sub_index = 0;
  std::string key_path;
  double since = 0;  // running time the delay counts from
};

struct ShownHelp {
  std::string text;
  Vec4 rect;  // x, y, width, height, window points
};

struct HelpState {
  HelpTarget target;
  std::optional<double> pending_wake;
  std::optional<double> last_hidden;
  std::optional<ShownHelp> shown;
  bool dismissed = false;
  bool show_all = false;
};

inline constexpr double default_help_delay = 0.5;

struct PointerState {
  std::optional<std::array<float, 2>> position;  // window points
  bool primary_pressed = false;
  bool secondary_pressed = false;
  bool hover_held = false;
};

struct HelpTiming {
  double now = 0;
  double delay = default_help_delay;
  double grace = 0;
  float window_w = 0, window_h = 0;
  bool turned = false;  // the frame has turn layers: containment goes through the node's local space
  std::function<bool(commit::NodeId, const Vec4&, float, float)> keyed_contains;
  // The first visible node with a key path (not exiting, known to the scene, not inert, not masked out).
  std::function<std::optional<std::size_t>(const std::string&)> find_visible;
};

struct DueHelp {
  std::size_t node = 0;
  HelpKind kind = HelpKind::Element;
  std::uint64_t sub_index = 0;
};

// One frame of the help step: updates `state`, inserts at most one wake-up into the
// ascending `wakes`, and answers the target whose bubble is due.
std::optional<DueHelp> help_step(HelpState& state, const Regions& regions, const HelpLookup& lookup,
                                 const PointerState& pointer, const HelpTiming& timing, std::vector<double>& wakes);

// Inserts `t` into the ascending list unless an equal value is present.
void insert_wake(std::vector<double>& wakes, double t);

}  // namespace kelp::paint::build

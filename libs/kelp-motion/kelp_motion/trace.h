#pragma once
// The motion trace: named scalar channels sampled every frame, and what the
// scene's frame pass adds to a frame's trace line (the texts of its motion
// events, the motions it started). A traced run writes one line per frame
// through its one line writer, which takes both from here.

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "kelp_motion/scene/scene.h"

namespace kelp_motion::trace {

// The text as a JSON string literal.
std::string json_string(std::string_view text);
// Shortest decimal that reads back as the same number, without exponent.
std::string number(double v);
std::string number(float v);

// A motion the scene started, with the node's rectangle of that frame (all 0
// when the frame resolved no record for the node).
struct SceneStart {
  NodeId node = 0;
  std::array<float, 4> rect{};
  std::uint32_t bits = 0;
  float duration_ms = 0.0f;  // whole milliseconds
};

// What the scene's frame passes recorded since the line writer last took it.
struct SceneRecord {
  std::vector<std::string> events;  // "settled NODE:PROP", "completed #TOKEN" with " (replaced)"
  std::vector<SceneStart> starts;
};

class Trace {
 public:
  // --- named channels ---
  void sample(std::string_view name, std::string_view kind, float value);
  void set_owner(std::string_view name, std::uint32_t owner, std::string_view unit);
  void clear(std::string_view name);
  // Appends this frame's channel keys to an open frame object.
  void write_json(std::string& line);

  // The scene's frame pass: the frame's motion events and the motions started
  // since the previous pass, with the records it resolved.
  void frame_samples(std::span<const ResolvedNode> nodes, std::span<const MotionEvent> events,
                     std::span<const TraceEvent> started);
  // Everything recorded since the previous call, for the frame's line.
  SceneRecord take_scene_record();

 private:
  struct Channel {
    bool present = false;
    double value = 0.0;
    bool prev_present = false;
    double prev_value = 0.0;
    std::string name;
    std::string kind;
    std::uint32_t owner = 0;
    std::optional<std::string> unit;
    bool declared = false;
  };

  Channel* find(std::string_view name);

  SceneRecord scene_;
  std::vector<Channel> channels_;
  std::unordered_map<std::string, std::size_t> channel_index_;
};

}  // namespace kelp_motion::trace

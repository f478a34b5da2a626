#pragma once
// The motion trace: one JSON object per frame (JSON Lines) describing the
// scene's nodes, the motions that started, settled or completed, the nodes that
// went away and named scalar channels, read back by the motion checks.

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "kelp_motion/scene/scene.h"

namespace kelp_motion::trace {

// The text as a JSON string literal.
std::string json_string(std::string_view text);
// Shortest decimal that reads back as the same number, without exponent.
std::string number(double v);
std::string number(float v);

class Trace {
 public:
  // Receives one line at a time (without its line feed); false reports a failed write.
  using Sink = std::move_only_function<bool(std::string_view)>;

  explicit Trace(Sink sink, double rate = 60.0, float scale = 2.0f, std::string default_cls = "node",
                 std::string default_host = "scene");

  // --- named channels ---
  void sample(std::string_view name, std::string_view kind, float value);
  void set_owner(std::string_view name, std::uint32_t owner, std::string_view unit);
  void clear(std::string_view name);
  // Appends this frame's channel keys to an open frame object.
  void write_json(std::string& line);

  // --- per-node texts ---
  void note(std::string text) { notes_.push_back(std::move(text)); }
  void set_name(NodeId id, std::optional<std::string> name);
  // Stores (or removes) a node's (cls, host) pair; true when that changed what was stored.
  bool set_names(NodeId id, std::optional<std::pair<std::string, std::string>> names);

  // Builds and writes the line of one frame; `t` is the store clock in seconds.
  void frame_samples(double t, std::span<const ResolvedNode> nodes, std::span<const NodeId> removed,
                     std::span<const MotionEvent> events, std::span<const TraceEvent> started);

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
  struct Identity {
    std::optional<std::string> name;
    std::optional<std::pair<std::string, std::string>> info;
    bool operator==(const Identity&) const = default;
  };

  std::uint32_t number_of(NodeId id);
  Channel* find(std::string_view name);

  Sink sink_;
  double rate_;
  float scale_;
  std::string default_cls_;
  std::string default_host_;
  bool started_ = false;
  double last_time_ = 0.0;
  std::string line_;
  std::vector<std::string> notes_;
  std::unordered_map<NodeId, std::uint32_t> numbers_;
  std::unordered_map<std::uint32_t, std::array<float, 12>> last_samples_;
  std::unordered_map<NodeId, std::string> names_;
  std::unordered_map<NodeId, Identity> identities_;
  std::unordered_map<NodeId, std::pair<std::string, std::string>> info_;
  std::vector<Channel> channels_;
  std::unordered_map<std::string, std::size_t> channel_index_;
};

}  // namespace kelp_motion::trace

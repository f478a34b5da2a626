#pragma once
// One fixed 1/240 s step of a scroll follower: an animated scroll extent that
// chases its target by a chase from below, a spring, or a speed-capped spring,
// never overshooting in its direction of travel.

#include <cstdint>
#include <limits>
#include <optional>

namespace kelp::runtime::scroll {

// Whose spring and level limit a follower uses: the scroll settings' shared
// ones, or its own duration, bounce and (when set) level limit.
enum class FollowMode : std::uint32_t { shared, own_spring };

// Speed at extent x: slope * x + intercept.
struct SpeedLine {
  float intercept = 0.0f;
  float slope = 0.0f;
};

struct ScrollFollower {
  FollowMode mode = FollowMode::shared;
  float own_duration = 0.3f;
  float own_bounce = 0.0f;
  std::optional<float> speed_scale;  // raises the duration factor to at least this
  std::optional<float> level_limit;  // own level limit; absent: the settings' one
  std::optional<float> jump_target;  // a pending jump: land on the target once this near
  std::optional<SpeedLine> ramp;
  float value = 0.0f;
  float velocity = 0.0f;
  float target = 0.0f;
  float elapsed = 0.0f;
  float level = 0.0f;
  float distance = 0.0f;
  float total = 0.0f;
  float recent_speed = 0.0f;
  float chase_time = 0.0f;
  bool pinned = false;
  bool spring = false;
  bool chasing = false;
  // What a commit leaves for the steps of a stack row's extent.
  std::optional<float> pivot;        // where an expanding row's content line ends
  std::optional<float> fold_factor;  // share of the remaining fold still shown
  float duration_hint = 0.0f;        // lower bound of the row's spring duration; 0: none
  // The shown extent at which the row's bottom reaches the bottom of what is visible.
  float visible_limit = std::numeric_limits<float>::infinity();
  bool streaming = false;
  bool growth_hold = false;
  bool ever_streamed = false;
};

struct FollowerSettings {
  float level_limit = 0.0f;
  float level_floor = 0.0f;
  float level_fall_rate = 0.0f;
  float pinned_speed_factor = 1.0f;
  float base_duration = 0.3f;
};

struct StepResult {
  bool pinned;
  float target;
};

inline constexpr float kFollowStep = 1.0f / 240.0f;

StepResult follow_step(ScrollFollower& f, const FollowerSettings& settings, bool speed_cap, float duration_factor,
                       float bounce);

}  // namespace kelp::runtime::scroll

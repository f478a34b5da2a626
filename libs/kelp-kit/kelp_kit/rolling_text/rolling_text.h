#pragma once
// A short text whose changes roll cluster by cluster, like an odometer: the
// grapheme clusters that stay keep their identity and slide to their new
// places, those that go roll out, and the new ones roll in one after another.
// The view stays a pure function of its configuration; what it showed last is
// remembered per key in a per-thread cache, and each commit starts every
// build of a key from the snapshot the commit's scope keeps of it.

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "kelp_kit/controls/shared.h"
#include "kelp_motion/spring.h"

namespace kelp_kit {

// The axis and sense of a roll: where a new cluster comes from and where an
// old one goes, as fractions of the cluster's own size (y grows downwards).
enum class RollDirection : std::uint8_t { Right = 0, Left = 1, Down = 2, Up = 3 };

struct RollOffsets {
  std::array<float, 2> enter;
  std::array<float, 2> exit;
};
RollOffsets roll_offsets(RollDirection direction, bool decreasing);

// One cluster of the new text, in text order.
struct ClusterPlan {
  std::string text;
  std::uint64_t id = 0;
  bool entering = false;
  bool operator==(const ClusterPlan&) const = default;
};

struct RollPlan {
  std::vector<ClusterPlan> clusters;
  bool decreasing = false;
};

struct RollingText {
  std::optional<double> value;  // only decides the sense of the roll
  std::optional<TextStyle> style;  // absent: the theme's body style
  std::string key;
  std::string text;
  kelp_motion::SpringSpec spring{0.36f, 0.12f};
  std::optional<Color> color;  // absent: the theme's label colour
  bool numeric = false;  // clusters align from the right, as digits by place value
  RollDirection direction = RollDirection::Up;

  static El view(RollingText config, const KitTheme& theme);
  // The stateful half of the view: matches the text against what the key
  // showed last and updates the thread's cache.
  static RollPlan plan(std::string_view key, std::string_view text, bool numeric, std::optional<double> value);
  // For each new cluster, the index of the old cluster it continues, if any.
  static std::vector<std::optional<std::size_t>> match_clusters(std::span<const std::string> old_clusters,
                                                                std::span<const std::string> new_clusters,
                                                                bool numeric);
};

// The text's extended grapheme clusters.
std::vector<std::string> grapheme_clusters(std::string_view text);

}  // namespace kelp_kit

#pragma once
// The kit's progress views: a thin bar, determinate (filled to a fraction) or
// indeterminate (a segment sweeping across), with an optional header; and a
// spinner and the radar loader. Their motion runs as element loops the runtime advances itself.

#include <optional>
#include <string>

#include "kelp_kit/controls/shared.h"

namespace kelp_kit {

struct ProgressBar {
  std::optional<std::string> label;  // accessible label, also shown at the header's left
  std::optional<float> value;        // the completed fraction; absent: indeterminate
  bool show_value = false;           // the percentage at the header's right (determinate only)

  static El view(ProgressBar config, const KitTheme& theme);
};

struct Loader {
  std::optional<Color> color;  // absent: the loader's theme default
  float size = 16;             // width and height, points
};

struct Spinner {
  static El view(Loader config, const KitTheme& theme);
};

// The radar's 5 x 5 dots scaled from their 16-point design box to the size.
struct RadarLoader {
  static El view(Loader config, const KitTheme& theme);
};

// The spinner's two drawings: the faint full ring and the turning arc.
extern const KitIcon kLoaderRing;
extern const KitIcon kLoaderArc;

// The percentage shown for a completed fraction: to the nearest whole
// number, halves away from zero, then "%".
std::string percent_text(float fraction);

}  // namespace kelp_kit

#pragma once
// An element's paint properties: the common ones in a plain block that the
// commit moves whole into the flat node's paint record, the rare ones in a
// shared decoration that most elements never carry.

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "kelp/el/box_shadow.h"
#include "kelp/el/color.h"
#include "kelp/el/radii.h"
#include "kelp/el/rc.h"
#include "kelp/el/shape.h"
#include "kelp_motion/scene/scene.h"
#include "kelp_motion/segment.h"

namespace kelp::text {
struct IconSource;
}
namespace kelp::draw {
class NativeSurface;
}

namespace kelp::el {

// How an image is fitted into its element's box.
enum class ImageFit : std::uint8_t { Contain = 0, Cover = 1, Fill = 2 };

// An image the element shows from a source address.
struct ImageSource {
  std::string source;
  std::optional<std::string> srcset;  // candidate sources with their widths or densities
  ImageFit fit = ImageFit::Contain;
  bool operator==(const ImageSource&) const = default;
};

struct GradientStop {
  float position = 0;  // 0..1 along the gradient
  Color color;
  bool operator==(const GradientStop&) const = default;
};

enum class GradientKind : std::uint8_t { Linear = 0, Radial = 1 };

// A fill gradient of any number of stops: linear at an angle, or radial
// around a centre given as fractions of the box with radii in points.
struct Gradient {
  GradientKind kind = GradientKind::Linear;
  float angle = 0;  // radians, linear only
  std::array<float, 2> center{0.5f, 0.5f};
  std::array<float, 2> radii{};
  std::vector<GradientStop> stops;
  bool operator==(const Gradient&) const = default;
};

// Fade lengths of the edges, in points: horizontal start and end, vertical
// start and end.
struct EdgeFade {
  float left = 0, right = 0, top = 0, bottom = 0;
  bool operator==(const EdgeFade&) const = default;
};

// A ring drawn outside the box at a distance from its edge (negative: inside).
struct Outline {
  Color color;
  float width = 0;   // points
  float offset = 0;  // points
  bool operator==(const Outline&) const = default;
};

// Whether an effect paints on its own or from what lies behind it.
enum class EffectKind : std::uint8_t { Plain, Backdrop };

// A place in the box that the renderer's effect painter fills.
struct EffectSpec {
  float value = 0;  // points
  std::array<float, 4> params{};
  EffectKind kind = EffectKind::Plain;
  bool operator==(const EffectSpec&) const = default;
};

// How a video frame is scaled into its box: whole inside it, or covering it.
enum class VideoFit : std::uint8_t { Contain = 0, Cover = 1 };
// Where the frame sits along one axis of its box when it does not fill it.
enum class VideoAlign : std::uint8_t { Start = 0, Centre = 1, End = 2 };

// A video frame drawn by the renderer from a native surface.
struct VideoSource {
  std::shared_ptr<draw::NativeSurface> surface;
  VideoFit fit = VideoFit::Contain;
  std::uint8_t natural_size = 0;  // bit 0: one frame pixel per device pixel
  VideoAlign align_x = VideoAlign::Centre;
  VideoAlign align_y = VideoAlign::Centre;
  bool operator==(const VideoSource&) const = default;
};

// A round hole through everything the element and its descendants draw: clear within
// `clear_radius` of the centre, whole from `whole_radius` on. Points, the centre
// relative to the element's origin.
struct CutoutCircle {
  float x = 0, y = 0;
  float clear_radius = 0, whole_radius = 0;
  bool operator==(const CutoutCircle&) const = default;
};

// Opacities of a group that shows with its ancestor's hover.
struct GroupRest {
  float rest = 1;
  float hovered = 1;
  bool operator==(const GroupRest&) const = default;
};

// Rarer paint properties, shared between elements and copied on write.
struct Decoration {
  std::vector<BoxShadow> shadows;                // painted in list order
  std::optional<std::array<Color, 2>> gradient;  // the two stops
  Rc<Shape> shape;
  const text::IconSource* icon = nullptr;  // static icon data; its address is its identity
  Color icon_tint;                         // opaque white once an icon is set
  std::optional<std::array<float, 4>> border_dash;
  bool per_side = false;
  std::array<float, 4> side_widths{};  // top, right, bottom, left
  std::optional<std::array<float, 2>> point;
  bool border_in_layout = false;  // the border widths also take space in layout
  bool tint_set = false;          // an inherited foreground colour no longer replaces the tint
  std::optional<ImageSource> image;
  std::optional<Gradient> fill_gradient;  // painted under the two-stop gradient
  std::optional<EdgeFade> edge_fade;      // the content fades out towards the edges
  bool clip = false;                      // children are clipped to the box
  // With `clip`: the clip's corner radius (points) when the element declares no
  // corner radii of its own.
  float clip_radius = 0;
  // Explicit clip corners (top-left, top-right, bottom-right, bottom-left, points):
  // the children are clipped with them whatever `clip` says.
  std::optional<std::array<float, 4>> clip_radii;
  // A separate colour for the bottom side of the border.
  std::optional<Color> bottom_border_color;
  float icon_turn = 0;  // the icon's turn, animated like a colour of the element
  float backdrop_blur = 0;                // radius in points of the blur behind the box
  std::optional<Outline> outline;
  std::optional<EffectSpec> effect;
  std::optional<VideoSource> video;
  std::optional<std::string> help;  // shown in a bubble when the pointer rests on the box
  bool help_above = false;          // the bubble prefers the space above the box
  bool cache_root = false;          // the subtree may be drawn once into a retained layer
  bool group_fade = false;          // the children fade as separate groups
  bool top_layer = false;           // painted above everything, out of its ancestors' layers
  bool floating_layer = false;      // set with the element's floating-layer flag
  std::optional<CutoutCircle> cutout;
  std::optional<std::uint8_t> material;  // the native material's kind; none: no material
  // When the width changes the subtree lands as one block instead of each
  // descendant travelling on its own.
  bool landing_hold = false;
  // A matched element that flies keeps its own size in the box it travels in,
  // centred on the box's height, instead of being scaled to cover it.
  bool travel_unscaled = false;
  // How the element's offset, scale, rotation and blur move to new values;
  // absent: with the commit's spring.
  std::optional<kelp_motion::MotionSpec> offset_motion, scale_motion, rotation_motion, blur_motion;
  // The group's opacity at rest and while its nearest hover-driven ancestor is
  // hovered, followed by that ancestor's hover amount; absent: always opaque.
  std::optional<GroupRest> group_rest;
  float entry_delay = 0;  // seconds before the entry starts
  // The exit look of children that leave this element.
  std::optional<kelp_motion::PresenceSpec> child_exit;
  // Two plain records of one type, shared (counted atomically) and replaced
  // whole by `El::decor_pair`.
  std::shared_ptr<const void> pair;
};

struct PaintProps {
  Color background;
  Color border_color;
  std::array<Color, 2> further_colors{};
  Radii radii{};
  float border_width = 0;  // with per-side widths, the largest of them
  Rc<Decoration> decoration;
  float opacity = 1.0f;
  std::array<float, 2> factors{1.0f, 1.0f};
  float blur = 0;  // radius in points of a blur over the whole element
  std::array<float, 2> offset{};  // drawn shifted by this many points, layout unchanged
  float rotation = 0;             // radians about the centre
  // The motion scene keeps the node at its parent's trailing edge while the parent's
  // width moves.
  std::uint8_t trailing = 0;
};

}  // namespace kelp::el

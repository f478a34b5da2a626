#pragma once
// Content painting: what a node shows inside its box after the builder drew its
// background, border and shadows: the decoration's shape, then its image, then either its
// icon or the node's text. Everything is appended to the frame's instance stream.
//
// The runtime's per-frame state that content uses comes in a ContentFrame, and what it
// reads of the node (its decoration record, text, and the motion store's live values for
// it) in a ContentNode, so painting stays independent of how the runtime stores them.

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "kelp/el/color.h"
#include "kelp/el/shape.h"
#include "kelp/paint/content_params.h"
#include "kelp/paint/image_fit.h"
#include "kelp/paint/raster_scale.h"
#include "kelp/pixels/pixels.h"
#include "kelp/draw/instance.h"

namespace kelp::text {
struct TextCx;
struct IconSource;
class ImageStore;
}  // namespace kelp::text

namespace kelp::paint {

struct TextContent;

// A shared pixel image of a decoration.
struct ContentImage {
  std::shared_ptr<const pixels::Pixels> pixels;
  std::uint32_t width = 0, height = 0;
  ImageFit fit = ImageFit::contain;
  std::uint32_t alignment = 0;  // see image_alignment
};

// Places images in the frame's image atlas at a display size.
class ImagePlacer {
 public:
  virtual ~ImagePlacer() = default;
  struct Placement {
    float page = 0;
    bool premultiplied = false;
    draw::Vec4 texels;  // x, y, width, height in atlas texels
  };
  virtual std::optional<Placement> place(const ContentImage& image, float width, float height) = 0;
};

struct ContentIcon {
  const text::IconSource* source = nullptr;
  el::Color tint{1, 1, 1, 1};
  float rotation = 0;  // radians
  bool recolour = false;  // a multi-colour icon takes the foreground colour too
};

struct ContentNode {
  const el::Shape* shape = nullptr;  // stretched over the content box when it has a view box
  const ContentImage* image = nullptr;
  std::optional<ContentIcon> icon;
  std::optional<el::Color> alternate_foreground;
  const TextContent* text = nullptr;
  bool rotation_loop = false;  // the node's loop animation turns it
  // Live values of the motion store for this node, when their tracks run.
  std::optional<el::Color> live_text_color;
  std::optional<std::array<float, 2>> trim;
  std::optional<float> icon_turn;
};

// An atlas footprint drawn filtered: texel x, texel y (both with the apron) and page.
struct FilteredFootprint {
  float x = 0, y = 0;
  std::uint32_t page = 0;
};

struct ContentFrame {
  std::vector<draw::Instance>* instances = nullptr;
  float device_scale = 1;
  bool encode_srgb = false;
  bool srgb_text = false;  // text colours are encoded to sRGB whatever the target
  double now = 0;  // the frame time
  text::TextCx* text = nullptr;
  ImagePlacer* images = nullptr;
  text::ImageStore* glyph_images = nullptr;  // colour glyphs
  bool quantised_raster_used = false;
  std::vector<FilteredFootprint>* filtered_footprints = nullptr;  // kept only while present
};

void content(ContentFrame& frame, const ContentNode& node, const ContentParams& params, std::uint32_t& glyph_count);

// The foreground colour of a node before the alternate colour is blended in: the icon
// tint, else the text colour, replaced by a live colour; none without icon or text.
std::optional<el::Color> foreground(const ContentNode& node);

// c moved toward the alternate colour by `blend`.
el::Color blend_alternate(const el::Color& c, const std::optional<el::Color>& alternate, float blend);

// A colour made ready for the target: encoded when the target blends in sRGB, then
// premultiplied by alpha × opacity.
draw::Vec4 prepared(const el::Color& c, bool encode_srgb, float opacity);

// `prepared` for the colours of many glyphs, which come in runs of one colour: each run's
// colour is prepared once (a colour is the same when it is so bit for bit).
class PreparedColours {
 public:
  PreparedColours(bool encode_srgb, float opacity) : encode_srgb_(encode_srgb), opacity_(opacity) {}
  const draw::Vec4& operator()(const el::Color& c);

 private:
  bool encode_srgb_;
  float opacity_;
  bool known_ = false;
  std::array<std::uint32_t, 4> bits_{};
  draw::Vec4 out_;
};

// One single-colour atlas glyph of an icon: its atlas position (y counted across pages)
// and footprint side, drawn as a side × side square at (x, y), exact when it sits on whole
// pixels at its footprint size and unturned, filtered with a one-texel apron otherwise.
struct IconGlyph {
  float atlas_x = 0, atlas_y = 0, footprint = 0;
  float x = 0, y = 0, side = 0;
  float turn = 0;
  draw::Vec4 colour;  // premultiplied
};
draw::Instance icon_glyph_instance(const IconGlyph& icon, const ClipSource& clip,
                                     std::vector<FilteredFootprint>* footprints);

// One picture placed in the image atlas, drawn over `rect` from the atlas texels `uv`
// (x, y, width, height) with its corner radii, at opacity `alpha`.
struct AtlasPicture {
  draw::Vec4 rect;
  draw::Vec4 radii;
  draw::Vec4 uv;
  float alpha = 1;
};
draw::Instance atlas_image_instance(const ImagePlacer::Placement& placed, const AtlasPicture& picture,
                                    const ClipSource& clip);

}  // namespace kelp::paint

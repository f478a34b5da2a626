#pragma once
// Overdraw: what a later opaque fill hides. A software rasteriser shades every fragment of
// every quad, so a window background or a stage fill under the next fill costs a pass of
// shading for pixels nobody sees. Encoding leaves an instance that is hidden whole out of
// its draws.
// The instance buffer and every index in it stay as they are, so nothing that reads
// instance indices sees a difference, and no pixel changes.

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "kelp/draw/instance.h"

namespace kelp::render {

struct LayerScope;
struct LayerTarget;

// Whole pixels [x0, x1) x [y0, y1) in window pixels.
struct PixelBox {
  std::int32_t x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  bool empty() const { return x0 >= x1 || y0 >= y1; }
  bool contains(const PixelBox& inner) const {
    return x0 <= inner.x0 && y0 <= inner.y0 && inner.x1 <= x1 && inner.y1 <= y1;
  }
  std::int64_t area() const { return empty() ? 0 : std::int64_t{x1 - x0} * (y1 - y0); }
  friend bool operator==(const PixelBox&, const PixelBox&) = default;
};

PixelBox intersect(const PixelBox& a, const PixelBox& b);

// The pixels an instance can change: where its quad is shaded and, for a rect, where its
// colour is not exactly zero. None for an instance that gives no pixels through the uber
// draws (layer records, effect records, scope ends) or whose quad turns, or whose colours
// could leave a float target holding a value that an opaque fill would not replace exactly.
std::optional<PixelBox> touched_pixels(const draw::Instance& instance);

// The pixels where a rect's colour is written with alpha exactly 1: an unbordered kind 0
// fill of opacity 1 under a hard square clip. A rounded box is opaque over a cross of two
// boxes; a square one over one box (the second is then none).
std::array<std::optional<PixelBox>, 2> opaque_pixels(const draw::Instance& instance);

// An instance that a later opaque fill hides whole: it is left out of the draws.
struct Cut {
  std::uint32_t index = 0;
  friend bool operator==(const Cut&, const Cut&) = default;
};

// Where an instance draws: into the frame (destination 0) or the target of scope k
// (destination k + 1), under a scissor (the whole target without one). `hides` is false
// where a later fill does not replace what lies beneath (a dissolve layer adds to it) or
// where the target's pixels do not sit on whole window pixels.
struct DrawPlace {
  std::uint32_t destination = 0;
  draw::Vec4 target;  // the target's origin and size in window pixels
  PixelBox scissor;
  bool hides = true;
  friend bool operator==(const DrawPlace&, const DrawPlace&) = default;
};

// Finds, each frame, what encoding may leave out.
class Overdraw {
 public:
  // The cuts of the stream, in stream order: instances that a later opaque fill of the
  // same destination overwrites, with no backdrop read in between. `scopes` and `targets`
  // are the frame's as preparation left them; the frame is width x height window pixels.
  // Unless `stream_changed`, a frame whose scopes draw where they did keeps its cuts.
  const std::vector<Cut>& find(std::span<const draw::Instance> instances, bool stream_changed,
                               std::span<const LayerScope> scopes, std::span<const std::optional<LayerTarget>> targets,
                               std::uint32_t width, std::uint32_t height);
  const std::vector<Cut>& cuts() const { return cuts_; }
  void clear();
  // Follows the uploaded stream: its length, and the instances [first, end) that changed,
  // so that a frame without a fill large enough to hide anything costs no search.
  void resize(std::uint32_t count);
  void note(std::span<const draw::Instance> instances, std::uint32_t first, std::uint32_t end);

 private:
  struct Hider {
    std::uint32_t destination = 0;
    PixelBox box;
  };
  // What of a scope decides where its instances draw.
  struct ScopeKey {
    std::uint32_t start = 0, end = 0;
    draw::Vec4 clip, layer;
    float opacity = 0;
    bool isolated = false, dissolve = false, target = false;
    friend bool operator==(const ScopeKey&, const ScopeKey&) = default;
  };
  // Whether the scopes and the frame size are those the cuts were found for; remembers them.
  bool same_places(std::span<const LayerScope> scopes, std::span<const std::optional<LayerTarget>> targets,
                   std::uint32_t width, std::uint32_t height);
  // Where each instance draws, as encoding walks the stream and its scopes; none for
  // instances that are not drawn.
  void place(std::span<const LayerScope> scopes, std::span<const std::optional<LayerTarget>> targets,
             std::uint32_t count, std::uint32_t width, std::uint32_t height);
  void place_range(std::span<const LayerScope> scopes, std::span<const std::optional<LayerTarget>> targets,
                   std::uint32_t start, std::uint32_t end, const DrawPlace& where, std::size_t next);
  // Walks the stream from its end: an instance whose pixels lie inside a later hider of
  // its destination is cut; an opaque fill becomes a hider.
  void search(std::span<const draw::Instance> instances);
  std::optional<Cut> cut_of(std::uint32_t index, std::uint32_t destination, const PixelBox& touched) const;
  void add_hider(const Hider& hider);

  std::vector<std::optional<DrawPlace>> places_;
  std::vector<ScopeKey> keys_;
  std::optional<std::pair<std::uint32_t, std::uint32_t>> size_;
  std::vector<Hider> hiders_;
  std::vector<Cut> cuts_;
  std::vector<std::uint8_t> may_hide_;  // per uploaded instance
  std::uint32_t may_hide_count_ = 0;
};

}  // namespace kelp::render

#pragma once
// The box layers a plain box drew in the last build, kept per flat position with the bit
// patterns of every value they follow from. A plain box has no decoration, no
// interaction record, no sticky record, no host material and no focus ring: its layers
// follow from its rectangle, corners, scale, opacity, clip and the colours its motion
// shows this frame, all of which the key holds (without a gradient of its own its fill
// and state layers fold into one, so no gradient colour track shows in it). A box whose
// key matches takes back the very instances it drew instead of drawing them again.

#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include "kelp/draw/instance.h"
#include "kelp/el/color.h"
#include "kelp/paint/build/border.h"
#include "kelp/paint/build/clip_math.h"
#include "kelp/paint/build/colours.h"

namespace kelp::paint::build {

// Every field is part of plain_box_key below: a field added here goes there too.
struct PlainBoxInputs {
  Vec4 snapped;                           // x0, y0, x1, y1, device pixels
  std::array<float, 4> scene_radii{};     // as the scene resolved them
  std::array<float, 4> declared_radii{};  // the element's own, signed
  float total_scale = 1;
  float device_scale = 1;
  float paint_opacity = 1;
  Vec4 clip;
  Fades4 fades{};
  el::Color fill;             // as animated
  Vec4 overlay;               // the hover and press layers
  float border_width = 0;     // points
  el::Color border_colour;    // as animated
  bool bottom_track = false;  // a bottom border colour track is live
  el::Color bottom_colour;    // as animated from the border colour
  bool srgb_blend = false;
  bool window_blend = true;
};

using PlainBoxKey = std::array<std::uint32_t, 43>;
PlainBoxKey plain_box_key(const PlainBoxInputs& in);

// What the rest of the node's visit reads of its box.
struct PlainBoxDrawn {
  Border border;
  BoxColours colours;
  std::array<float, 4> signed_radii{};
};

// The instances of the entries written in one build lie in one list, in walk order; the
// entries of the build before point into the list kept beside it. An entry counts only
// in the build after the one that wrote it: a position the last build did not reach
// (its node unpainted or not a plain box then) is drawn afresh.
struct PlainBoxMemo {
  struct Entry {
    PlainBoxKey key{};
    PlainBoxDrawn drawn;
    std::uint64_t build = 0;  // the build that wrote it; 0: none
    std::uint32_t first = 0;  // in that build's instance list
    std::uint32_t count = 0;
  };
  std::vector<Entry> entries;
  std::uint64_t build = 0;
  std::vector<draw::Instance> last;  // the instances of the entries the last build wrote
  std::vector<draw::Instance> now;   // those this build writes
};

// Starts a build: sizes the memo to the frame's node list (positions past the old size
// start unknown) and keeps the last build's instances for this one to take back.
void begin_plain_box_memo(PlainBoxMemo& memo, std::size_t node_count);

// The box the position drew in the last build with this key, its instances appended to
// `out` and kept for the next build; none when the position drew none with it.
const PlainBoxDrawn* replay_plain_box(PlainBoxMemo& memo, std::size_t index, const PlainBoxKey& key,
                                      std::vector<draw::Instance>& out);

// Keeps what the position drew with this key for the next build: `drawn` and `instances`.
void keep_plain_box(PlainBoxMemo& memo, std::size_t index, const PlainBoxKey& key, const PlainBoxDrawn& drawn,
                    std::span<const draw::Instance> instances);

}  // namespace kelp::paint::build

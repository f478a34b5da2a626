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
#include <optional>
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

struct PlainBoxMemo {
  // Most boxes draw one instance; one that draws more than the entry holds is drawn
  // afresh each frame.
  static constexpr std::size_t capacity = 2;
  struct Entry {
    PlainBoxKey key{};
    PlainBoxDrawn drawn;
    std::array<draw::Instance, capacity> instances{};
    std::uint8_t count = 0;
    bool known = false;
  };
  std::vector<Entry> entries;
};

// Sizes the memo to the frame's node list; positions past the old size start unknown.
void begin_plain_box_memo(PlainBoxMemo& memo, std::size_t node_count);

// The box the position drew last with this key, its instances appended to `out`; none
// when the position drew none with it.
std::optional<PlainBoxDrawn> replay_plain_box(const PlainBoxMemo& memo, std::size_t index, const PlainBoxKey& key,
                                              std::vector<draw::Instance>& out);

// Keeps what the position drew with this key: `drawn` and the instances `instances`.
void keep_plain_box(PlainBoxMemo& memo, std::size_t index, const PlainBoxKey& key, const PlainBoxDrawn& drawn,
                    std::span<const draw::Instance> instances);

}  // namespace kelp::paint::build

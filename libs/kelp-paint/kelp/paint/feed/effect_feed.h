#pragma once
// What the display-list build's effect steps read of a window, gathered each frame from
// its state: the retained nodes and their motion, the scroll states the commit keeps,
// focus and pointer, the leaving nodes, the help texts of elements, the video surfaces,
// and the cached layers retained from earlier frames.

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <unordered_map>
#include <vector>

#include "kelp/commit/id_index.h"
#include "kelp/commit/view_cx.h"
#include "kelp/el/color.h"
#include "kelp/el/control.h"
#include "kelp/paint/build/effect_inputs.h"
#include "kelp/paint/cache_layer.h"
#include "kelp/paint/feed/effect_feed_flights.h"
#include "kelp/paint/feed/effect_feed_growth.h"
#include "kelp/paint/feed/list_kinds.h"
#include "kelp/paint/sequences/sequence_table.h"
#include "kelp/paint/text_content.h"
#include "kelp/text/emit.h"
#include "kelp_motion/looping.h"

namespace kelp::window_state {
struct WindowState;
}  // namespace kelp::window_state

namespace kelp::paint::feed {

// What the feed reads of a window besides its interaction state: its colours and
// focus-ring style, and the clocks its loops and sequences run on.
struct WindowFrame {
  bool dark = true;
  // Whether the frame root's background is dark; none when it decides nothing.
  std::optional<bool> root_dark;
  std::array<el::Color, 2> accent_half{};         // the accent at alpha 0.5: light, dark
  std::optional<el::FocusRing> focus_ring_style;  // the window's own; none: the appearance's
  const kelp_motion::Loops* loops = nullptr;
  double anim_t = 0.0;  // the animation time
  float time_scale = 1.0f;
  // Paint works out when a visible sequence next needs a frame; clear: it asks for none.
  bool sequence_wakes = true;
  // How many frames took newly decoded pictures (the window paint's own count): a cached
  // layer drawn before a picture arrived holds its placeholder.
  std::uint64_t picture_arrivals = 0;
  // The window's colour blending, as its view was built for it.
  bool window_blend = true;
  // The layout reads have been quiet for more than a few commits in a row: the runtime
  // takes its watchers' places silently, and the paint tells the resting ones.
  bool layout_quiet = false;
};

// The window's answers to the cache scan: whether a node changes every frame, and the
// interaction values its look hangs on.
class WindowCacheFacts final : public paint::build::CacheFacts {
 public:
  // Gathers what holds for the whole frame (the key paths of leaving nodes).
  void begin(const window_state::WindowState& window, const commit::ScrollStates* scrolls,
             const paint::sequences::SequenceTable* sequences, const GrowthFeed* growth);
  bool changes_every_frame(std::size_t index, const commit::FlatNode& node) override;
  std::uint64_t interaction_hash(std::size_t index, const commit::FlatNode& node) override;

 private:
  const window_state::WindowState* window_ = nullptr;
  const commit::ScrollStates* scrolls_ = nullptr;
  const paint::sequences::SequenceTable* sequences_ = nullptr;
  const GrowthFeed* growth_ = nullptr;
  std::vector<std::string> leaving_keys_;  // key paths of the exit ghosts still drawn
};

// Video frames from the native surfaces of the elements: a surface's generation is the
// count of frames pushed to it; its player is stepped by the runtime's media clock.
class SurfaceFrames final : public paint::build::VideoFrames {
 public:
  std::optional<Frame> paint_video(draw::NativeSurface& surface) override;
  std::uint64_t player_state(std::uint64_t hash, const draw::NativeSurface& surface) override;
  std::uint64_t identity(const draw::NativeSurface& surface) override;
};

// Help bubble text laid out and painted by the runtime's text system.
class TextBubble final : public paint::build::BubbleText {
 public:
  // `frame.instances` is replaced on each paint.
  void begin(const paint::ContentFrame& frame) { frame_ = frame; }
  Size layout(std::size_t slot, std::string_view text, const el::TextStyle& style, float scale, float wrap_px) override;
  void paint(std::size_t slot, float x, float y, const el::Color& colour, std::vector<draw::Instance>& out) override;

 private:
  paint::ContentFrame frame_;
  std::vector<base::Rc<text::TextLayout>> slots_;
  std::vector<text::GlyphQuad> glyphs_;  // the glyph run's scratch, reused from paint to paint
};

class EffectFeed {
 public:
  // Inputs of one build from the window's state now. `retained` is the renderer's
  // texture table when one is attached.
  const paint::build::EffectInputs& gather(window_state::WindowState& window, const WindowFrame& frame,
                                           const commit::ScrollStates* scrolls,
                                           std::unordered_map<std::uint64_t, std::uint64_t>* retained,
                                           bool srgb_encode,
                                           std::span<const runtime::scroll_requests::ScrollRequest> kept = {});
  // After the build: drops the cached layers of nodes that are gone (from `retained`
  // too) and tells input which help bubble is pending or shown.
  void finish(window_state::WindowState& window, std::unordered_map<std::uint64_t, std::uint64_t>* retained);

  // The apply's following stacks, which painting reads as growing lists.
  GrowthFeed& growth() { return growth_; }
  // The apply's flights, which painting draws as flying nodes.
  FlightFeed& flights() { return flights_; }
  // The window's node ids to their flat positions, as the last gather found them.
  const commit::IdIndex& index() const { return index_of_; }
  // How many times the index was filled anew: the same count, the same contents.
  std::uint64_t index_fills() const { return index_fills_; }
  // The positions of the window's nodes with handlers, brought up to date with its list.
  std::span<const std::uint32_t> watchers(const window_state::WindowState& window);
  // The kept lists as the last gather or `watchers` left them.
  const ListKinds& kinds() const { return kinds_; }

  // Where painting takes video frames from (the runtime's players); none: the surfaces'
  // own frames.
  void use_video(paint::build::VideoFrames* frames) { video_source_ = frames; }

  // The cache-layer option of the window.
  bool cache_layers = true;

  const paint::build::EffectInputs& inputs() const { return in_; }
  const paint::CachedLayerTable& cache() const { return cache_; }
  // The apply trims the entries of nodes that are gone.
  paint::CachedLayerTable& cache() { return cache_; }
  std::unordered_map<std::uint64_t, std::uint64_t>& own_retained() { return own_retained_; }
  const paint::build::HelpState& help() const { return help_; }

 private:
  void gather_scrolls(const window_state::WindowState& window, const commit::ScrollStates* scrolls);
  // `srgb_blend`: frames go to a target that is not sRGB-encoded, so colours are
  // encoded before blending.
  void gather_salt(const window_state::WindowState& window, const WindowFrame& frame, bool srgb_blend);
  // The rows that entered virtual stacks since the last paint, with the key paths
  // through which they are found.
  void gather_pending_rows(window_state::WindowState& window);
  // Fills the id index anew unless the list holds the ids it was filled from, each in
  // its place (a commit that changed a few nodes' looks keeps them).
  void index_nodes(const window_state::WindowState& window);

  paint::build::EffectInputs in_;
  paint::sequences::SequenceTable sequences_;
  GrowthFeed growth_;
  FlightFeed flights_;
  WindowCacheFacts facts_;
  SurfaceFrames video_;
  paint::build::VideoFrames* video_source_ = nullptr;
  TextBubble bubble_;
  paint::CachedLayerTable cache_;
  std::unordered_map<std::uint64_t, std::uint64_t> own_retained_;  // without a renderer: nothing retained
  paint::build::HelpState help_;
  std::unordered_map<commit::NodeId, paint::build::ScrollRead> scrolls_;
  ListKinds kinds_;
  commit::IdIndex index_of_;
  // The ids `index_of_` was filled from, in list order.
  std::vector<commit::NodeId> indexed_ids_;
  std::uint64_t index_fills_ = 0;
  std::vector<paint::build::PendingRows> pending_rows_;
  std::unordered_map<std::string, commit::NodeId> paths_;  // key path -> node id, while rows are pending
};

}  // namespace kelp::paint::feed

#pragma once
// Before the walk: which nodes lie in a cached subtree, which of those change every
// frame (uncacheable) or must have their texture drawn again every frame (live), each
// node's subtree signature of interaction state, and the frame salt that mixes in every
// window-wide state that can change the look of a cached layer.

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "kelp/commit/flat_list.h"
#include "kelp/commit/node_paint.h"
#include "kelp/paint/build/content.h"
#include "kelp/paint/link_looks.h"

namespace kelp::paint::build {

// Whether the node's subtree may be drawn once into a retained layer. Asked of every
// node a build visits: inline.
inline bool is_cache_root(const commit::FlatNode& n) {
  const el::Decoration* d = paint_of(n).decoration.get();
  return d && d->cache_root;
}

// One FxHash state.
class FxHash {
 public:
  explicit FxHash(std::uint64_t state = 0) : state_(state) {}
  void word(std::uint64_t w);
  void byte(std::uint8_t b) { word(b); }
  void text(std::string_view s);  // the bytes, then 0xff
  void optional_text(const std::optional<std::string_view>& s);
  void f32(float v);
  void f64(double v);
  std::uint64_t value() const { return state_; }

 private:
  std::uint64_t state_;
};

struct SaltInputs {
  std::optional<std::string_view> pointer_key;
  std::span<const std::string> hovered_keys;
  std::optional<std::string_view> focused_key;
  bool focus_visible = false;
  bool programmatic_focus = false;
  std::optional<std::array<float, 6>> focus_style;  // colour, width, offset
  bool srgb_blend = false;
  bool window_focused = false;
  std::array<std::string_view, 2> font_families{};
  std::uint64_t icon_hook = 0;
  float scale = 1;
  std::span<const SelectedRange> selected;  // the frame's text selection
  std::uint64_t scroll_sum = 0;  // the order-free sum over scroll states and text-field layouts
  std::uint64_t picture_arrivals = 0;  // grows when decoded pictures arrive
};

// The order-free term one scroll state adds to the salt.
std::uint64_t scroll_salt_term(std::uint64_t node, double offset_y, double offset_x, std::uint8_t state,
                               float adjust_y);
// The order-free term one remembered text-field layout (a field's key path and its
// 32-bit number, here the bits of its horizontal scroll) adds to the salt.
std::uint64_t field_layout_salt_term(std::string_view key_path, std::uint32_t number);
std::uint64_t frame_salt(const SaltInputs& in);

// What the scan asks of the runtime about one node beyond its flat record.
class CacheFacts {
 public:
  virtual ~CacheFacts() = default;
  // Motion, a running sequence, a moving growth track, a scroll adjustment, pending
  // content, a leaving subtree or an exit ghost of the node: it changes every frame.
  virtual bool changes_every_frame(std::size_t index, const commit::FlatNode& node) = 0;
  // The hover, press and press-scale values and link states the look of node `index`
  // hangs on (`interaction_hash` below).
  virtual std::uint64_t interaction_hash(std::size_t index, const commit::FlatNode& node) = 0;
};

struct CacheScan {
  std::vector<std::uint8_t> member;
  std::vector<std::uint8_t> uncacheable;
  std::vector<std::uint8_t> live;
  std::vector<std::uint64_t> signature;
  // The order-free sum over the pictures of the subtree that their owners may fill again
  // on any thread (a text pill's) of a hash of each picture's id and version. A picture
  // replaced at the same size keeps its place in the image atlas, so the layer's
  // instances hash the same: this sum is what tells its texture from the new look.
  std::vector<std::uint64_t> pictures;
  std::uint64_t salt = 0;
  // The tables hold zeros only, as a scan without a cache root leaves them.
  bool zeroed = false;
  void clear() {
    zeroed = false;
    member.clear();
    uncacheable.clear();
    live.clear();
    signature.clear();
    pictures.clear();
    salt = 0;
  }
};

// Fills the four tables (storage kept) for the nodes; `facts` may be null. `first_root`
// is the first cache root's index, the node count when there is none (see
// scan_decorations): no node before it is a member.
void scan_cache(std::span<const commit::FlatNode> nodes, std::size_t first_root, CacheFacts* facts,
                bool material_option, CacheScan& out);

// Whether a node's hover, press or link state shows in its look.
bool has_interaction_look(const commit::FlatNode& node);

// The hover, press and press-scale values of a node (0 when absent) and, for a text with
// links, which of its links show hovered, pressed and focused, hashed from the state 0.
struct InteractionValues {
  float hover = 0, press = 0, press_scale = 0;
  std::optional<LinkPaintState> links;
};
std::uint64_t interaction_hash(commit::NodeId id, const InteractionValues& values);

}  // namespace kelp::paint::build

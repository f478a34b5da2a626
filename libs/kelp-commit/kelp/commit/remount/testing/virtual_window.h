/*
 * Builds a small committed window in memory and offers ways to inspect it afterwards. SetUp fills
 * the stack's key list and picks a row window; full_commit then builds those rows, flattens the
 * tree, lays it out and leaves the result in the fixture's members. context() passes those same
 * members to a remount, so a test works on what the commit left behind. snapshot and stack_rows
 * read a flat list, to compare nodes or row order before and after.
 */
#pragma once
// Test support: a window with one virtual stack of 200 keyed rows under a header and a
// scroll viewport, committed once in full, for the partial commits to work on.

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "kelp/commit/flat_node.h"
#include "kelp/commit/measure.h"
#include "kelp/commit/remount/remount.h"

namespace kelp::commit::remount::testing {

using runtime::virtual_list::VirtualList;
using remount::VirtualStackState;
using remount::VirtualStacks;

constexpr float kRow = 20;       // estimated and, unless changed, laid-out row height
constexpr float kHeader = 30;    // a header above the viewport
// Five rows of 20 fill the viewport exactly.
constexpr float kViewport = 100;

struct Feed {
  std::uint64_t count = 200;
  // Counts row_of calls, including those of the commit in SetUp, so a test should compare against
  // a value taken after it.
  std::uint64_t built = 0;
  // Read when a row is built: a change leaves rows already built, and the list's estimate of kRow,
  // as they were.
  float row_height = kRow;
  bool nested = false;  // rows built from now on hold a virtual stack themselves
  bool ask_rerun = false;  // rows built from now on ask for the caret to be checked again
};

inline std::string key_of(std::uint64_t i) { return "row-" + std::to_string(i); }

inline el::El row_of(Feed& f, std::uint64_t i) {
  ++f.built;
  if (f.ask_rerun) request_rerun();
  el::El row = el::El().height(f.row_height).child(el::El().size(8, 8).key("dot"));
  if (f.nested) {
    row = std::move(row).child(el::El().virtual_rows([](Feed&, std::uint64_t) { return std::string("x"); },
                                                     [](Feed&, std::uint64_t) { return el::El(); }, 1, 10));
  }
  (void)i;
  return row;
}

// A window with one virtual stack committed once in full: the header, the scroll
// viewport and the stack with the rows of its first window.
class VirtualWindow : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { cx_ = new text::TextCx({}, "Inter", "Inter"); }
  static void TearDownTestSuite() {
    delete cx_;
    cx_ = nullptr;
  }

  void SetUp() override {
    el::VirtualRows rows = el::virtual_rows::make([](Feed&, std::uint64_t i) { return key_of(i); }, row_of, feed_.count);
    VirtualStackState& s = stacks_["app/vp/rows"];
    // The path repeats the keys app, vp and rows that full_commit gives its elements; stack_rows
    // and list() look it up too, so they must change together.
    s.key_path = "app/vp/rows";
    s.builder = el::Rc<el::VirtualRows>::make(std::move(rows));
    VirtualList& list = s.list;
    list.viewport_key = "app/vp";
    list.set_estimated_row_extent(kRow);
    std::vector<std::string> keys;
    for (std::uint64_t i = 0; i < feed_.count; ++i) keys.push_back(key_of(i));
    list.set_row_keys(std::move(keys), 1, false, 0);
    list.viewport_extent = kViewport;
    // Comes after the keys, estimate and viewport extent are set; full_commit reads the start, end
    // and spacers from the list.
    list.window(false, nullptr, 0);
    full_commit();
  }

  // The full view step's result for the current window, as the commit leaves it.
  void full_commit() {
    VirtualStackState& s = stacks_.at("app/vp/rows");
    VirtualList& list = s.list;
    // Padding stands in for the rows outside the window, which get no elements.
    el::El stack = el::El::column().key("rows").padding_top(list.top_spacer).padding_bottom(list.bottom_spacer);
    // window_keys describes the current window alone, whereas built_keys is only added to here.
    s.window_keys.clear();
    for (std::uint64_t r = list.start; r < list.end; ++r) {
      stack = std::move(stack).child(remount::build_row(*s.builder, states(), "app/vp/rows", key_of(r), r, nullptr));
      s.window_keys.insert(key_of(r));
      list.built_keys.insert(key_of(r));
    }
    el::El secret = el::El::text("pin 1234").key("secret");
    secret.text_mut().secure = true;
    el::El root = el::El::column()
                      .key("app")
                      .width_percent(1)
                      .height_percent(1)
                      .child(el::El().key("header").height(kHeader).child(el::El().size(4, 4)).child(std::move(secret)))
                      .child(el::El().key("vp").height(kViewport).scroll(el::ScrollKind::Plain).child(std::move(stack)));
    // previous_ is the list being filled, so the flatten gets a separate, empty one as its
    // predecessor and has no nodes to take over.
    FlatList empty;
    FlattenContext fcx{.previous = empty, .id_map = id_map_, .path_map = path_map_, .id_counter = next_id_};
    store_.begin_commit();
    std::string path;
    const FlattenResult r = flatten(std::move(root), root_args(1), path, store_, previous_, fcx);
    relayout::Inputs in{.window = window_, .text = *cx_, .ids = {path_map_, next_id_, &id_map_}};
    // The store and the list are moved in and are usable again only once both are assigned back
    // from the result.
    relayout::Laid laid = relayout::run(in, std::move(store_), r.slot, std::move(previous_));
    store_ = std::move(laid.store);
    previous_ = std::move(laid.nodes);
    std::uint32_t none = kelp_layout::store::kNoIndex;
    // Compacting can renumber slots, so each reported node must take its new one or it would point
    // at another record.
    store_.compact(none, [&](std::uint32_t flat, std::uint32_t slot) { previous_.at(flat).layout_slot = slot; });
    measure::update_virtual_stacks(scrolls_, stacks_, previous_, false);
  }

  el::HandlerStates states() { return {.primary = el::StateRef::of(feed_), .secondary = std::nullopt}; }

  remount::Context context() {
    return remount::Context{.previous = previous_,
                   .path_map = path_map_,
                   .id_map = id_map_,
                   .id_counter = next_id_,
                   .spare = spare_,
                   .store = store_,
                   .scroll_states = scrolls_,
                   .stacks = stacks_,
                   .left_rows = left_,
                   .states = states(),
                   .generation = 2,
                   .window = window_,
                   .text = *cx_};
  }

  // Replaces the viewport's whole scroll state, not just the offset, and leaves the list's window
  // as it was. With rows of 20, an offset of 400 puts row 20 at the top. Throws if no commit has
  // entered the viewport's path.
  void scroll_to(double offset) { scrolls_[path_map_.at("app/vp")] = ScrollState{.y = {.offset = offset}}; }

  const VirtualList& list() const { return stacks_.at("app/vp/rows").list; }

  static text::TextCx* cx_;
  Feed feed_;
  relayout::Window window_{1, 200, 400, false};
  FlatList previous_, spare_;
  PathMap path_map_;
  IdMap id_map_;
  // One counter serves the flatten, the layout and the remount, so new nodes do not reuse an id.
  NodeId next_id_ = 1;
  kelp_layout::store::LayoutStore store_ = kelp_layout::store::LayoutStore::with_capacity(32);
  ScrollStates scrolls_;
  VirtualStacks stacks_;
  std::set<std::string> left_;
};
inline text::TextCx* VirtualWindow::cx_ = nullptr;

// Everything of a retained node that a remount may touch.
struct Snapshot {
  std::string key_path;
  std::optional<std::string> key;
  NodeId id;
  std::optional<std::uint32_t> parent;
  std::uint32_t layout_slot;
  Rect rect;
  Frame frame;
  Insets insets;
  // These three are compared by address: equal content in a new allocation counts as a change, and
  // an edit in place does not show.
  const void* text;
  const void* text_layout;
  const void* visual;
  bool quiet_entry, taken;
  bool operator==(const Snapshot&) const = default;
};
inline std::vector<Snapshot> snapshot(const FlatList& list) {
  std::vector<Snapshot> out;
  for (const FlatNode& n : list) {
    // Values follow the field order of Snapshot; swapping the two flags at the end would still
    // compile.
    out.push_back({n.key_path, n.key.copy(), n.id, n.parent, n.layout_slot, n.rect, n.frame, n.insets, n.text.get(),
                   n.text_layout.get(), n.visual.get(), n.quiet_entry, n.taken});
  }
  return out;
}

inline std::vector<std::string> stack_rows(const FlatList& nodes) {
  std::vector<std::string> keys;
  std::optional<std::uint32_t> stack;
  for (std::uint32_t i = 0; i < nodes.size(); ++i) {
    if (nodes[i].key_path == "app/vp/rows") stack = i;
    // Takes direct children only, so a row's dot is skipped. One pass is enough because a parent
    // precedes its children; every child must have a key.
    if (stack && nodes[i].parent == stack) keys.emplace_back(*nodes[i].key);
  }
  return keys;
}

}  // namespace kelp::commit::remount::testing

// The remount of virtual stacks: only rows entering a window are built, everything else
// moves over; a give-up leaves or gives back the retained list exactly as it was.
#include "kelp/commit/remount/remount.h"

#include <gtest/gtest.h>

#include "kelp/commit/remount/windows_stale.h"

namespace kelp::commit::remount {
namespace {

using runtime::virtual_list::VirtualList;

constexpr float kRow = 20;       // estimated and, unless changed, laid-out row height
constexpr float kHeader = 30;    // a header above the viewport
constexpr float kViewport = 100;

struct Feed {
  std::uint64_t count = 200;
  std::uint64_t built = 0;
  float row_height = kRow;
  bool nested = false;  // rows built from now on hold a virtual stack themselves
};

std::string key_of(std::uint64_t i) { return "row-" + std::to_string(i); }

el::El row_of(Feed& f, std::uint64_t i) {
  ++f.built;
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
class Remount : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { cx_ = new text::TextCx({}, "Inter", "Inter"); }
  static void TearDownTestSuite() {
    delete cx_;
    cx_ = nullptr;
  }

  void SetUp() override {
    el::VirtualRows rows = el::virtual_rows::make([](Feed&, std::uint64_t i) { return key_of(i); }, row_of, feed_.count);
    VirtualStackState& s = stacks_["app/vp/rows"];
    s.key_path = "app/vp/rows";
    s.builder = el::Rc<el::VirtualRows>::make(std::move(rows));
    VirtualList& list = s.list;
    list.viewport_key = "app/vp";
    list.set_estimated_row_extent(kRow);
    std::vector<std::string> keys;
    for (std::uint64_t i = 0; i < feed_.count; ++i) keys.push_back(key_of(i));
    list.set_row_keys(std::move(keys), 1, false, 0);
    list.viewport_extent = kViewport;
    list.window(false, nullptr, 0);
    full_commit();
  }

  // The full view step's result for the current window, as the commit leaves it.
  void full_commit() {
    VirtualStackState& s = stacks_.at("app/vp/rows");
    VirtualList& list = s.list;
    el::El stack = el::El::column().key("rows").padding_top(list.top_spacer).padding_bottom(list.bottom_spacer);
    list.built_keys.clear();
    for (std::uint64_t r = list.start; r < list.end; ++r) {
      stack = std::move(stack).child(build_row(*s.builder, states(), key_of(r), r));
      list.built_keys.insert(key_of(r));
    }
    el::El root = el::El::column()
                      .key("app")
                      .width_percent(1)
                      .height_percent(1)
                      .child(el::El().key("header").height(kHeader).child(el::El().size(4, 4)))
                      .child(el::El().key("vp").height(kViewport).scroll(el::ScrollKind::Plain).child(std::move(stack)));
    FlatList empty;
    FlattenContext fcx{.previous = empty, .id_map = id_map_, .path_map = path_map_, .id_counter = next_id_};
    store_.begin_commit();
    std::string path;
    const FlattenResult r = flatten(std::move(root), root_args(1), path, store_, previous_, fcx);
    relayout::Inputs in{.window = window_, .text = *cx_, .ids = {path_map_, next_id_, id_map_}};
    relayout::Laid laid = relayout::run(in, std::move(store_), r.slot, std::move(previous_));
    store_ = std::move(laid.store);
    previous_ = std::move(laid.nodes);
    std::uint32_t none = kelp_layout::store::kNoIndex;
    store_.compact(none, [&](std::uint32_t flat, std::uint32_t slot) { previous_.at(flat).layout_slot = slot; });
    measure::windows_stale(scrolls_, stacks_, previous_, false);
  }

  el::HandlerStates states() { return {.primary = el::StateRef::of(feed_), .secondary = std::nullopt}; }

  Context context() {
    return Context{.previous = previous_,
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

  void scroll_to(double offset) { scrolls_[path_map_.at("app/vp")] = ScrollState{offset, false}; }

  const VirtualList& list() const { return stacks_.at("app/vp/rows").list; }

  static text::TextCx* cx_;
  Feed feed_;
  relayout::Window window_{1, 200, 400, false};
  FlatList previous_, spare_;
  PathMap path_map_;
  IdMap id_map_;
  NodeId next_id_ = 1;
  kelp_layout::store::LayoutStore store_ = kelp_layout::store::LayoutStore::with_capacity(32);
  ScrollStates scrolls_;
  VirtualStacks stacks_;
  std::set<std::string> left_;
};
text::TextCx* Remount::cx_ = nullptr;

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
  const void* text;
  const void* text_layout;
  const void* visual;
  bool quiet_entry, taken;
  bool operator==(const Snapshot&) const = default;
};
std::vector<Snapshot> snapshot(const FlatList& list) {
  std::vector<Snapshot> out;
  for (const FlatNode& n : list) {
    out.push_back({n.key_path, n.key, n.id, n.parent, n.layout_slot, n.rect, n.frame, n.insets, n.text.get(),
                   n.text_layout.get(), n.visual.get(), n.quiet_entry, n.taken});
  }
  return out;
}

std::vector<std::string> stack_rows(const FlatList& nodes) {
  std::vector<std::string> keys;
  std::optional<std::uint32_t> stack;
  for (std::uint32_t i = 0; i < nodes.size(); ++i) {
    if (nodes[i].key_path == "app/vp/rows") stack = i;
    if (stack && nodes[i].parent == stack) keys.push_back(*nodes[i].key);
  }
  return keys;
}

TEST_F(Remount, BuildsOnlyTheRowsEnteringTheWindow) {
  const std::uint64_t old_start = list().start, old_end = list().end;
  ASSERT_EQ(old_start, 0u);
  const NodeId header = path_map_.at("app/header");
  const std::uint64_t built_before = feed_.built;
  scroll_to(300);
  Context cx = context();
  RemountResult result = remount(cx);
  ASSERT_TRUE(std::holds_alternative<Done>(result));
  const Outcome& out = std::get<Done>(result).outcome;
  const std::uint64_t start = list().start, end = list().end;
  ASSERT_GT(start, old_start);
  ASSERT_GT(end, old_end);
  // Exactly the rows after the old window were built; the rows that stayed moved over.
  EXPECT_EQ(feed_.built - built_before, end - old_end);
  EXPECT_EQ(out.rows_built, end - old_end);
  std::vector<std::string> want;
  for (std::uint64_t r = start; r < end; ++r) want.push_back(key_of(r));
  EXPECT_EQ(stack_rows(out.nodes), want);
  // Rows that left the window are reported by key path.
  std::set<std::string> left;
  for (std::uint64_t r = old_start; r < start; ++r) left.insert("app/vp/rows/" + key_of(r));
  EXPECT_EQ(left_, left);
  // Every rectangle: row r sits at the header's height plus r rows, whichever window;
  // the scroll content is as wide as its widest row, the 8-point dot.
  for (const FlatNode& n : out.nodes) {
    if (n.parent && out.nodes[*n.parent].key_path == "app/vp/rows") {
      const std::uint64_t r = std::stoull(n.key->substr(4));
      EXPECT_EQ(n.rect, (Rect{0, kHeader + kRow * static_cast<float>(r), 8, kHeader + kRow * static_cast<float>(r + 1)}))
          << *n.key;
    }
  }
  // The untouched header kept its id; ids index the new list.
  EXPECT_EQ(out.nodes[out.node_index.at(header)].key_path, "app/header");
  for (std::uint32_t i = 0; i < out.nodes.size(); ++i) EXPECT_EQ(out.node_index.at(out.nodes[i].id), i);
}

TEST_F(Remount, AWindowLeftAsItWasBuildsNoRow) {
  const std::uint64_t built_before = feed_.built;
  const std::vector<std::string> rows_before = stack_rows(previous_);
  const float top = list().top_spacer, bottom = list().bottom_spacer;
  scroll_to(0);
  Context cx = context();
  RemountResult result = remount(cx);
  ASSERT_TRUE(std::holds_alternative<Done>(result));
  EXPECT_EQ(feed_.built, built_before);
  EXPECT_EQ(stack_rows(std::get<Done>(result).outcome.nodes), rows_before);
  EXPECT_EQ(list().top_spacer, top);
  EXPECT_EQ(list().bottom_spacer, bottom);
  EXPECT_TRUE(left_.empty());
}

TEST_F(Remount, NestedVirtualStackAbandonsWithNothingTouched) {
  const std::vector<Snapshot> before = snapshot(previous_);
  const std::size_t slots = store_.slot_count();
  feed_.nested = true;
  scroll_to(300);
  Context cx = context();
  EXPECT_TRUE(std::holds_alternative<Abandoned>(remount(cx)));
  EXPECT_EQ(snapshot(previous_), before);
  EXPECT_EQ(store_.slot_count(), slots);
  EXPECT_EQ(store_.live(), before.size());
}

TEST_F(Remount, StaleWindowGivesTheRetainedListBackWhole) {
  const std::vector<Snapshot> before = snapshot(previous_);
  // New rows come out far shorter than estimated: the window no longer reaches the
  // viewport's bottom once laid out.
  feed_.row_height = 1;
  scroll_to(300);
  Context cx = context();
  EXPECT_TRUE(std::holds_alternative<Stale>(remount(cx)));
  EXPECT_EQ(snapshot(previous_), before);
  EXPECT_TRUE(spare_.empty());
  EXPECT_GT(spare_.capacity(), 0u) << "the new list's storage is kept";
  EXPECT_GT(store_.slot_count(), 0u) << "the laid-out store is back in its slot";
}

}  // namespace
}  // namespace kelp::commit::remount

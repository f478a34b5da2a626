// The apply's step order, watched from its motion passes: each pass sees
// what the steps before it worked out, and the epilogue installs the new list
// after the exits have seen the old one.
#include "kelp/commit/apply/apply.h"

#include <gtest/gtest.h>

#include <functional>

#include "kelp/commit/flatten.h"
#include "kelp/commit/node_paint.h"
#include "kelp/el/el.h"
#include "kelp/runtime/cache_layer_trim.h"
#include "kelp/runtime/commit_driver/apply_window.h"
#include "kelp/runtime/runtime.h"
#include "kelp/runtime/services_minimal.h"
#include "kelp/text/text_cx.h"

namespace kelp::commit::apply {
using runtime::commit_driver::apply_window;
namespace {

struct Seen {
  std::vector<std::string> passes;
  std::vector<std::size_t> old_sizes;
  bool hold_at_follow = false;
  std::size_t spans_at_node_pass = 0;
  std::size_t installed_at_loops = 0;
  std::unordered_set<NodeId> unseen_at_node_pass;
  std::unordered_set<NodeId> kept;  // ids the motion half keeps records under
};

class Watch final : public MotionSteps {
 public:
  explicit Watch(Seen& seen) : seen_(seen) {}
  void follow_pass(const ApplyWindow&, ApplyState&, const ApplyPlan& p) override {
    note("follow", p);
    seen_.hold_at_follow = !p.hold.none();
  }
  void loop_clocks_first(const ApplyWindow&, ApplyState&, const ApplyPlan& p) override { note("loop clocks", p); }
  void node_pass(const ApplyWindow&, ApplyState&, const ApplyPlan& p) override {
    note("nodes", p);
    seen_.spans_at_node_pass = p.spans.size();
    seen_.unseen_at_node_pass = p.unseen_old;
  }
  void flights(const ApplyWindow&, ApplyState&, const ApplyPlan& p) override { note("flights", p); }
  void scroll_states(const ApplyWindow&, ApplyState&, const ApplyPlan& p) override { note("scroll", p); }
  void paint_tracks(const ApplyWindow&, ApplyState&, const ApplyPlan& p) override { note("paint tracks", p); }
  void exits(const ApplyWindow&, ApplyState&, const ApplyPlan& p) override { note("exits", p); }
  void loops(const ApplyWindow&, ApplyState&, const ApplyPlan& p) override {
    note("loops", p);
    seen_.installed_at_loops = p.new_nodes.size();
  }
  bool keeps_records(NodeId id) const override { return seen_.kept.contains(id); }

 private:
  void note(const char* name, const ApplyPlan& p) {
    seen_.passes.emplace_back(name);
    seen_.old_sizes.push_back(p.old_nodes.size());
  }
  Seen& seen_;
};

FlatList column(float width, float shift) {
  FlatList nodes(4);
  for (std::uint32_t i = 0; i < nodes.size(); ++i) {
    nodes[i].id = i + 1;
    nodes[i].key_path = "app/" + std::to_string(i);
    if (i > 0) nodes[i].parent = 0;
    nodes[i].frame = {0, 20.0f * static_cast<float>(i) + (i > 0 ? shift : 0), i == 0 ? width : 100.0f, 20};
  }
  paint_mut(nodes[0]).decoration.make_mut().landing_hold = true;
  return nodes;
}

TEST(Apply, EachPassSeesTheStepsBeforeItAndTheExitsStillSeeTheOldList) {
  runtime::Runtime rt(runtime::WindowDescription{}, [](el::StateRef) { return el::El(); }, runtime::app_state(0), true,
                      nullptr, 400.0f, 300.0f, 1.0f);
  Retained retained;
  ApplyState state;
  Seen seen;
  Watch watch(seen);
  // First apply: instant, nothing held, nothing reused.
  apply(apply_window(rt), retained, state, {.flat = {.list = column(200, 0)}}, runtime::Tx{}, watch);
  EXPECT_EQ(state.applies, 1u);
  EXPECT_EQ(seen.passes, (std::vector<std::string>{"follow", "loop clocks", "nodes", "flights", "scroll", "paint tracks",
                                                   "exits", "loops"}));
  EXPECT_EQ(seen.old_sizes, (std::vector<std::size_t>{0, 0, 0, 0, 0, 0, 0, 0}));
  EXPECT_FALSE(seen.hold_at_follow);
  EXPECT_EQ(seen.installed_at_loops, 4u);

  // The scene holds the nodes where the first commit put them.
  for (const FlatNode& n : retained.list)
    rt.motion->insert(n.id, {.parent = n.parent ? std::optional<kelp_motion::NodeId>(1) : std::nullopt, .rect = n.frame},
                      false, 0);
  rt.motion->set_rect(1, kelp_motion::prop::Frame, kelp_motion::ValueKind::Point, {0, 0, 200, 20});
  // Second apply: the root widens (held) and rows 2 and 3 are carried over unmoved.
  seen = {};
  Prepared second{.flat = {.list = column(260, 0)}};
  second.flat.runs.push_back({.new_start = 2, .old_start = 2, .count = 2, .same_paths = true});
  apply(apply_window(rt), retained, state, std::move(second), runtime::Tx{}, watch);
  EXPECT_EQ(seen.old_sizes, (std::vector<std::size_t>{4, 4, 4, 4, 4, 4, 4, 0}));
  EXPECT_TRUE(seen.hold_at_follow);
  EXPECT_EQ(seen.spans_at_node_pass, 1u);
  EXPECT_EQ(state.held_ids, (std::unordered_set<NodeId>{1, 2, 3, 4}));
  EXPECT_EQ(retained.list.size(), 4u);
  EXPECT_EQ(retained.list[0].frame.width, 260.0f);
  EXPECT_EQ(state.spans.size(), 0u);  // given back empty, kept for its storage
}

TEST(Apply, ATransactionThatAsksForAnInstantCommitRaisesTheCauseAfterTheFirstApply) {
  runtime::Runtime rt(runtime::WindowDescription{}, [](el::StateRef) { return el::El(); }, runtime::app_state(0), true,
                      nullptr, 400.0f, 300.0f, 1.0f);
  Retained retained;
  ApplyState state;
  MotionSteps none;
  runtime::Tx tx;
  tx.instant();
  apply(apply_window(rt), retained, state, {.flat = {.list = column(200, 0)}}, tx, none);
  EXPECT_EQ(state.cause_word, 0u);
  EXPECT_FALSE(state.instant_commit);
  apply(apply_window(rt), retained, state, {.flat = {.list = column(200, 0)}, .reduced_motion = true}, tx, none);
  EXPECT_EQ(state.cause_word, 1u << 9);
  EXPECT_TRUE(state.instant_commit);
  EXPECT_TRUE(rt.reduced_motion);
  EXPECT_TRUE(rt.motion->store.reduced_motion());
  // An empty list still counts, writes the settings back and installs.
  apply(apply_window(rt), retained, state, {.time_scale = 0.5f}, runtime::Tx{}, none);
  EXPECT_EQ(state.applies, 3u);
  EXPECT_EQ(rt.motion_time.time_scale, 0.5f);
  EXPECT_TRUE(retained.list.empty());
}

struct Window {
  runtime::Runtime rt{runtime::WindowDescription{}, [](el::StateRef) { return el::El(); }, runtime::app_state(0), true,
                      nullptr, 400.0f, 300.0f, 1.0f};
  Retained retained;
  ApplyState state;
  Seen seen;
  Watch watch{seen};

  void apply_list(FlatList nodes) {
    apply(apply_window(rt), retained, state, {.flat = {.list = std::move(nodes)}}, runtime::Tx{}, watch);
  }
};

// The old nodes the last paint did not show are needed when nodes left, and
// also when a virtual stack's rows were replaced (its rows coming into view
// enter afresh) though every old node stays.
TEST(Apply, UnseenOldNodesAreFoundWhenAStacksRowsWereReplaced) {
  struct Case {
    const char* name;
    bool keys_changed, rows_survive;
    std::unordered_set<NodeId> want;
  };
  for (const Case& c : {Case{"rows replaced", true, false, {3, 4}}, Case{"rows kept", true, true, {}},
                        Case{"keys unchanged", false, false, {}}}) {
    Window w;
    w.apply_list(column(200, 0));
    runtime::virtual_list::VirtualStackState& stack = w.rt.virtual_stacks["app/0"];
    stack.list.keys_changed = c.keys_changed;
    stack.list.rows_survive = c.rows_survive;
    w.state.last_paint = {.valid = true, .visible = {1, 1, 0, 0}, .opacity = {1, 1, 1, 1}};
    w.apply_list(column(200, 0));
    EXPECT_EQ(w.seen.unseen_at_node_pass, c.want) << c.name;
  }
}

// Once the key index holds more paths than the list has nodes, the paths of
// nodes that left forget their ids, but for ids a record is still kept under.
TEST(Apply, TheKeyIndexForgetsPathsOfNodesThatLeftUnlessARecordKeepsThem) {
  struct Case {
    const char* name;
    PathMap before;
    PathMap want;
  };
  const PathMap live{{"app/0", 1}, {"app/1", 2}, {"app/2", 3}, {"app/3", 4}};
  auto with = [&](PathMap m, std::initializer_list<std::pair<const std::string, NodeId>> more) {
    m.insert(more);
    return m;
  };
  const std::vector<Case> cases{
      {"nodes left", with(live, {{"gone", 10}, {"folding", 12}}), with(live, {{"folding", 12}})},
      {"no more paths than nodes", {{"app/0", 1}, {"gone", 10}}, {{"app/0", 1}, {"gone", 10}}},
  };
  for (const Case& c : cases) {
    Window w;
    w.seen.kept = {12};
    w.apply_list(column(200, 0));
    w.retained.path_map = c.before;
    w.apply_list(column(200, 0));
    EXPECT_EQ(w.retained.path_map, c.want) << c.name;
  }
}

class OpenPlayground final : public runtime::PlaygroundLive {
 public:
  bool open() const override { return true; }
  bool tick(runtime::Runtime&, runtime::Tx&, double, std::vector<el::KeyEvent>&) override { return false; }
  void take_requests(std::vector<runtime::PlaygroundRequest>) override {}
};

// What the installed list tells the frame: whether images size themselves by
// their aspect ratio, and where a live playground's content starts.
TEST(Apply, TheInstalledListIsSummarizedForTheFrame) {
  Window w;
  w.rt.playground_live = std::make_unique<OpenPlayground>();
  FlatList nodes = column(200, 0);
  nodes[0].key = "playground-stage-1";
  el::visual_mut(nodes[2].visual).image_aspect = 1.5f;
  w.apply_list(std::move(nodes));
  EXPECT_TRUE(w.rt.aspect_watch);
  EXPECT_EQ(w.rt.playground_live->record.root_node, 1u);
  w.apply_list(column(200, 0));
  EXPECT_FALSE(w.rt.aspect_watch);
  EXPECT_EQ(w.rt.playground_live->record.root_node, 0u);
}

}  // namespace
}  // namespace kelp::commit::apply

namespace kelp::commit::apply {
namespace {

// The apply works the paint order out for the installed list when something
// reorders it; otherwise the list paints in document order, whatever order an
// earlier list left behind.
TEST(Apply, ThePaintOrderIsWorkedOutOnlyWhenSomethingReordersTheList) {
  struct Case {
    const char* name;
    bool reorder;
    std::function<void(FlatList&)> touch;
    std::vector<std::size_t> want;
  };
  const Case cases[] = {
      {"plain", false, [](FlatList&) {}, {}},
      {"top-layer row", false, [](FlatList& n) { paint_mut(n[1]).decoration.make_mut().top_layer = true; }, {0, 2, 3, 1}},
      {"early row under the reorder switch", true, [](FlatList& n) { visual_mut(n[3]).paints_early = true; },
       {0, 3, 1, 2}},
  };
  for (const Case& c : cases) {
    Window w;
    w.rt.tree.paint_order = {3, 2, 1, 0};  // left by an earlier list
    w.rt.tree.reorder = c.reorder;
    FlatList nodes = column(200, 0);
    c.touch(nodes);
    w.apply_list(std::move(nodes));
    EXPECT_EQ(w.rt.tree.paint_order, c.want) << c.name;
    EXPECT_EQ(w.state.summary.top_layer, !c.want.empty() && !c.reorder) << c.name;
  }
}

// The commit's chrome settings reach the window's chrome at the close; the
// update asked of the host belongs to the apply that asked it.
TEST(Apply, TheCommitsChromeSettingsAreTakenAtTheClose) {
  Window w;
  w.state.chrome.state = 1;
  w.state.chrome.extent = 10;
  apply(apply_window(w.rt), w.retained, w.state,
        {.flat = {.list = column(200, 0)}, .chrome = {.inset_kind = runtime::ChromeInset::ValueAndPair}}, runtime::Tx{},
        w.watch);
  EXPECT_TRUE(w.state.chrome.changed);
  EXPECT_EQ(w.state.chrome.settings.inset_kind, runtime::ChromeInset::ValueAndPair);
  EXPECT_EQ(w.state.chrome.top_inset, 70.0f);
  EXPECT_TRUE(w.state.chrome.host_update);
  apply(apply_window(w.rt), w.retained, w.state,
        {.flat = {.list = column(200, 0)}, .chrome = {.inset_kind = runtime::ChromeInset::ValueAndPair}}, runtime::Tx{},
        w.watch);
  EXPECT_FALSE(w.state.chrome.host_update);
}

}  // namespace
}  // namespace kelp::commit::apply

namespace kelp::commit::apply {
namespace {

class LayerPaint final : public runtime::MinimalPaint, public runtime::CacheLayerOwner {
 public:
  explicit LayerPaint(std::vector<bool>& calls) : calls_(calls) {}
  void trim_cache_layers(runtime::Runtime&, bool any_cached) override { calls_.push_back(any_cached); }

 private:
  std::vector<bool>& calls_;
};

// Every apply lets the paint pass trim its retained layers, telling it whether
// any node of the installed list is still a cache root.
TEST(Apply, ThePaintPassTrimsItsRetainedLayersAfterEachApply) {
  std::vector<bool> calls;
  runtime::Services services = runtime::minimal_services();
  services.paint = std::make_unique<LayerPaint>(calls);
  runtime::Runtime rt(runtime::WindowDescription{}, [](el::StateRef) { return el::El(); }, runtime::app_state(0), true,
                      nullptr, 400.0f, 300.0f, 1.0f, std::move(services));
  Retained retained;
  ApplyState state;
  MotionSteps none;
  FlatList cached = column(200, 0);
  paint_mut(cached[2]).decoration.make_mut().cache_root = true;
  apply(apply_window(rt), retained, state, {.flat = {.list = std::move(cached)}}, runtime::Tx{}, none);
  apply(apply_window(rt), retained, state, {.flat = {.list = column(200, 0)}}, runtime::Tx{}, none);
  EXPECT_EQ(calls, (std::vector<bool>{true, false}));
}

}  // namespace
}  // namespace kelp::commit::apply

// The kept indices of one kind of node are found again whenever the list they were
// found in no longer stands, including a list refilled in place by a later commit; and
// the window's kept lists (its scroll viewports, the nodes that read live cells and
// those that watch their own rectangle) match a look at every node after each frame
// of a window whose tree changes: viewports added, scrolled and removed (some leaving
// with an exit motion whose ghosts are dropped later), a live reader and layout
// watchers appearing and leaving.
#include "kelp/runtime/index/kept_nodes.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "kelp/commit/flat_node.h"
#include "kelp/el/binding.h"
#include "kelp/el/el.h"
#include "kelp/el/handlers.h"
#include "kelp/el/visual.h"
#include "kelp/runtime/commit_driver/driver.h"
#include "kelp/runtime/commit_driver/scroll.h"
#include "kelp/runtime/live/live_cell.h"
#include "kelp/runtime/live/node_sources.h"
#include "kelp/runtime/paint/window_services.h"
#include "kelp/runtime/reads/layout_reads.h"
#include "kelp/runtime/reads/read_service.h"
#include "kelp/runtime/runtime.h"
#include "kelp/text/text_cx.h"

namespace kelp::runtime {
namespace {

bool kept_scrolls(const commit::FlatNode& n) { return n.visual && n.visual->scrolls(); }

void set_scrolling(commit::FlatNode& n, bool on) {
  commit::visual_mut(n).scroll_kind = on ? el::ScrollKind::Plain : el::ScrollKind::None;
}

// Five nodes, the second and the fourth scroll.
commit::FlatList five_nodes() {
  commit::FlatList nodes(5);
  for (std::size_t i = 0; i < nodes.size(); ++i) {
    nodes[i].id = i + 1;
    set_scrolling(nodes[i], i == 1 || i == 3);
  }
  return nodes;
}

struct KeptEdit {
  const char* what;
  // Changes the list (and the generation it counts as installed in).
  std::function<void(commit::FlatList&, std::uint64_t&)> apply;
  std::vector<std::uint32_t> expected;
};

TEST(KeptNodes, FindsTheNodesAgainWhenTheListIsNotTheOneTheyWereFoundIn) {
  const std::vector<KeptEdit> edits = {
      {"the list as it was", [](commit::FlatList&, std::uint64_t&) {}, {1, 3}},
      {"a commit refills the same storage with other kinds",
       [](commit::FlatList& n, std::uint64_t& g) {
         set_scrolling(n[1], false);
         set_scrolling(n[4], true);
         ++g;
       },
       {3, 4}},
      {"a node is added", [](commit::FlatList& n, std::uint64_t&) { n.push_back(n[3]); }, {3, 4, 5}},
      {"nodes are dropped", [](commit::FlatList& n, std::uint64_t&) { n.erase(n.begin() + 3, n.begin() + 5); }, {3}},
      {"another list of the same length takes its place",
       [](commit::FlatList& n, std::uint64_t&) {
         commit::FlatList other = five_nodes();
         other.resize(n.size());
         n = std::move(other);
       },
       {1, 3}},
      {"the list empties", [](commit::FlatList& n, std::uint64_t&) { n.clear(); }, {}},
  };
  commit::FlatList nodes = five_nodes();
  std::uint64_t generation = 1;
  KeptNodes kept(kept_scrolls);
  for (const KeptEdit& e : edits) {
    e.apply(nodes, generation);
    const std::span<const std::uint32_t> found = kept.of(nodes, generation);
    EXPECT_EQ(std::vector<std::uint32_t>(found.begin(), found.end()), e.expected) << e.what;
    EXPECT_EQ(nodes_of_kind(nodes, kept_scrolls), e.expected) << e.what;
  }
}

// What the view builds.
struct KeptShape {
  int viewports = 0;      // "vp0".., 320 x 100, each over five rows of 50: room for 150
  bool fading = false;    // the viewports leave with an exit motion
  bool still = false;     // the viewports are plain columns that do not scroll
  bool reader = false;    // a box bound to a live cell
  bool watchers = false;  // a box that watches its layout, another its drawn layout
};

el::El kept_viewport(int v, bool fading, bool still) {
  el::El vp = el::El::column().key("vp" + std::to_string(v)).size(320, 100);
  if (!still) vp = std::move(vp).scroll(el::ScrollKind::Plain);
  for (int r = 0; r < 5; ++r) vp = std::move(vp).child(el::El().key("r" + std::to_string(r)).size(320, 50));
  if (fading) vp = std::move(vp).presence(kelp_motion::PresenceSpec{.exit_duration = 0.2f});
  return vp;
}

el::El kept_watcher(const char* key, bool drawn) {
  el::El box = el::El().key(key).size(40, 30);
  (drawn ? box.handlers_mut().on_drawn_layout_tx : box.handlers_mut().on_layout_tx) =
      el::RectTxHandler([](el::HS, const el::Rect&, el::Tx&) {});
  return box;
}

el::El kept_reader(const std::shared_ptr<const live::Live<live::Lanes>>& cell) {
  el::Binding b;
  b.source = std::make_shared<live::BindingSource>(live::BindingSource{.cell = cell});
  b.kind = el::BoundProperty::opacity;
  return el::El().key("reader").size(40, 30).set_binding(std::move(b));
}

struct KeptWindow {
  std::shared_ptr<live::Live<live::Lanes>> cell = std::make_shared<live::Live<live::Lanes>>();
  std::unique_ptr<Runtime> rt;

  KeptWindow() {
    auto view = [cell = cell](el::StateRef state) {
      const KeptShape& shape = state.as<KeptShape>();
      el::El app = el::El::column().key("app");
      for (int v = 0; v < shape.viewports; ++v) app = std::move(app).child(kept_viewport(v, shape.fading, shape.still));
      if (shape.reader) app = std::move(app).child(kept_reader(cell));
      if (shape.watchers) app = std::move(app).child(kept_watcher("laid", false)).child(kept_watcher("drawn", true));
      return app;
    };
    rt = std::make_unique<Runtime>(
        WindowDescription{}, view, app_state(KeptShape{}), true,
        std::make_unique<text::TextCx>(std::vector<std::vector<std::uint8_t>>{}, "Inter", "Inter"), 320.0f, 480.0f,
        1.0f, paint::window_services());
  }

  // One frame whose tick builds `shape` and pages the first viewport by `pages`.
  void frame(const KeptShape& shape, int pages) {
    rt->tick = [shape, pages](el::StateRef state, Tx& tx, double) {
      state.as<KeptShape>() = shape;
      if (pages != 0) tx.page("vp0", pages);
      return true;
    };
    rt->frame(0.016, 0.016);
  }

  commit_driver::StateScroll& scroll() const { return dynamic_cast<commit_driver::StateScroll&>(*rt->services.scroll); }
  ReadService& reads() const { return dynamic_cast<ReadService&>(*rt->services.reads); }
  const commit::ScrollState* vp0() const {
    for (const commit::FlatNode& n : rt->nodes) {
      if (n.key_path.ends_with("vp0")) {
        const commit::ScrollStates& states =
            dynamic_cast<commit_driver::Driver&>(*rt->services.commit).state.scroll_states;
        const auto found = states.find(n.id);
        return found == states.end() ? nullptr : &found->second;
      }
    }
    return nullptr;
  }
};

std::vector<std::uint32_t> kept_listed(std::span<const std::uint32_t> kept) { return {kept.begin(), kept.end()}; }

// One step of the table: the frames it runs and what the list holds after them.
// Nodes that leave stay in the list as ghosts until their exits end.
struct KeptStep {
  const char* what;
  KeptShape shape;
  int pages = 0;  // the step's first frame pages "vp0" by this much
  int frames = 1;
  std::size_t viewports = 0;  // scroll viewports listed after the frames, ghosts too
  std::size_t readers = 0;
  std::size_t watchers = 0;
  std::optional<double> vp0_offset;  // of the first "vp0" in the list
};

TEST(KeptNodes, TheWindowsListsMatchALookAtEveryNodeAfterEachFrame) {
  constexpr int kExits = 30;  // frames until every exit has ended
  const std::vector<KeptStep> steps = {
      {"one viewport", {.viewports = 1}, 0, 1, 1, 0, 0, 0.0},
      {"a second viewport is added and the first pages down", {.viewports = 2}, 1, 1, 2, 0, 0, 90.0},
      {"a live reader appears", {.viewports = 2, .reader = true}, 0, 1, 2, 1, 0, 90.0},
      {"the first pages past its room", {.viewports = 2, .reader = true}, 3, 1, 2, 1, 0, 150.0},
      // The nodes stay, and with them their scroll states.
      {"the viewports stop scrolling", {.viewports = 2, .still = true, .reader = true}, 0, 1, 0, 1, 0, 150.0},
      {"and scroll again", {.viewports = 2, .reader = true}, 0, 1, 2, 1, 0, 150.0},
      {"the viewports leave, watchers appear", {.reader = true, .watchers = true}, 0, 1, 2, 1, 2, 150.0},
      {"the viewports' ghosts are dropped", {.reader = true, .watchers = true}, 0, kExits, 0, 1, 2, std::nullopt},
      {"the reader leaves", {.watchers = true}, 0, kExits, 0, 0, 2, std::nullopt},
      {"three viewports that fade out", {.viewports = 3, .fading = true, .watchers = true}, 1, 1, 3, 0, 2, 90.0},
      {"they and the watchers leave", {.fading = true}, 0, 1, 3, 0, 2, 90.0},
      {"their ghosts are dropped", {.fading = true}, 0, kExits, 0, 0, 0, std::nullopt},
      {"a viewport and the reader come back", {.viewports = 1, .reader = true}, 0, 1, 1, 1, 0, 0.0},
  };
  KeptWindow w;
  for (const KeptStep& s : steps) {
    for (int f = 0; f < s.frames; ++f) {
      w.frame(s.shape, f == 0 ? s.pages : 0);
      const std::span<const commit::FlatNode> nodes = w.rt->nodes;
      EXPECT_EQ(kept_listed(w.scroll().containers(*w.rt)), nodes_of_kind(nodes, commit_driver::scroll_container))
          << s.what;
      EXPECT_EQ(kept_listed(w.rt->live_readers.of(nodes, w.rt->commit_generation)),
                nodes_of_kind(nodes, live::reads_live))
          << s.what;
      EXPECT_EQ(kept_listed(w.reads().watchers(*w.rt)), nodes_of_kind(nodes, layout_read::watches_layout)) << s.what;
    }
    const std::span<const commit::FlatNode> nodes = w.rt->nodes;
    EXPECT_EQ(nodes_of_kind(nodes, commit_driver::scroll_container).size(), s.viewports) << s.what;
    EXPECT_EQ(nodes_of_kind(nodes, live::reads_live).size(), s.readers) << s.what;
    EXPECT_EQ(nodes_of_kind(nodes, layout_read::watches_layout).size(), s.watchers) << s.what;
    EXPECT_EQ(w.rt->subscriptions.size(), s.readers) << s.what;  // the reader's one cell
    const commit::ScrollState* vp0 = w.vp0();
    EXPECT_EQ(vp0 ? std::optional<double>(vp0->y.offset) : std::nullopt, s.vp0_offset) << s.what;
  }
}

}  // namespace
}  // namespace kelp::runtime

// The paint feed's kept lists (the nodes with handlers, and those that stick or whose
// decoration is a cache root or fades its children as groups) match a look at every
// node after each frame of a window of memoised sections whose marks come and go: the
// frames whose commit carries the other sections over, those that shift them, a frame
// without a commit, and exits whose ghosts are dropped later. The answers the paint
// takes from them (whether some node sticks, the first cache root, any group fade) are
// those of the scans over every node.
#include "kelp/paint/feed/list_kinds.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "kelp/commit/flat_node.h"
#include "kelp/el/el.h"
#include "kelp/el/handlers.h"
#include "kelp/el/paint.h"
#include "kelp/el/visual.h"
#include "kelp/paint/build/decoration_scan.h"
#include "kelp/runtime/index/kept_nodes.h"
#include "kelp/runtime/paint/paint_service.h"
#include "kelp/runtime/paint/window_services.h"
#include "kelp/runtime/runtime.h"
#include "kelp/text/text_cx.h"

namespace kelp::runtime::paint {
namespace {

using kelp::paint::feed::has_handlers;
using kelp::paint::feed::marks_paint;

constexpr int kKindRows = 5;

// What the view marks, each as section * 10 + row; -1: nothing.
struct KindMarks {
  int handler = -1;
  int sticky = -1;
  int no_edge = -1;  // a sticky record that keeps to no edge: it does not stick
  int root = -1;
  int fade = -1;
  int plain = -1;  // a decoration with neither mark
};

struct KindPage {
  std::vector<int> sections;
  KindMarks marks;
  bool fading = false;  // the sections leave with an exit motion
  // The last build of each section and what it was built with, handed back while that
  // stays the same.
  std::map<int, std::pair<std::string, el::El>> built;
  std::uint32_t builds = 0;
};

el::El kind_row(int at, const KindMarks& m) {
  el::El row = el::El().key("r" + std::to_string(at % 10)).size(200, 20);
  if (m.handler == at) row.handlers_mut().on_layout_tx = el::RectTxHandler([](el::HS, const el::Rect&, el::Tx&) {});
  if (m.sticky == at)
    row.visual_mut().sticky = el::Rc<el::StickySpec>::make(el::StickySpec{.edge = el::StickyEdge::Top});
  if (m.no_edge == at) row.visual_mut().sticky = el::Rc<el::StickySpec>::make(el::StickySpec{.edge = std::nullopt});
  if (m.root == at) row.decor_mut().cache_root = true;
  if (m.fade == at) row.decor_mut().group_fade = true;
  if (m.plain == at) row.decor_mut().help = "plain";
  return row;
}

el::El kind_section(KindPage& page, int s) {
  const KindMarks& m = page.marks;
  std::string signature = page.fading ? "f" : "";
  for (const int at : {m.handler, m.sticky, m.no_edge, m.root, m.fade, m.plain}) {
    signature += at / 10 == s ? std::to_string(at % 10) : "-";
  }
  auto& [was, el] = page.built[s];
  if (was == signature && el.shared_children()) return el;
  std::vector<el::El> rows;
  for (int r = 0; r < kKindRows; ++r) rows.push_back(kind_row(s * 10 + r, m));
  el::El built = el::El::column()
                     .key("s" + std::to_string(s))
                     .shared_children(el::Rc<el::SharedChildren>::make(el::SharedChildren{.items = std::move(rows)}));
  if (page.fading) built = std::move(built).presence(kelp_motion::PresenceSpec{.exit_duration = 0.2f});
  auto handle = std::make_shared<const el::MemoHandle>(
      el::MemoHandle{.key = static_cast<std::uint64_t>(s + 1) << 32 | ++page.builds, .valid = true, .element = built});
  was = signature;
  el = std::move(built).memo(std::move(handle));
  return el;
}

el::El kind_view(el::StateRef state) {
  KindPage& page = state.as<KindPage>();
  el::El root = el::El::column().key("app").scroll(el::ScrollKind::Plain).size(320, 200);
  for (const int s : page.sections) root = std::move(root).child(kind_section(page, s));
  return root;
}

struct KindStep {
  const char* what;
  std::vector<int> sections;
  KindMarks marks;
  bool fading = false;
  bool commit = true;
  int frames = 1;
  bool carried = false;  // the commit carried some section over, so the lists follow it
};

std::vector<std::uint32_t> kind_listed(std::span<const std::uint32_t> at) { return {at.begin(), at.end()}; }

TEST(ListKinds, TheFeedsListsAndTheirAnswersMatchALookAtEveryNode) {
  constexpr int kExits = 30;  // frames until every exit has ended
  const std::vector<KindStep> steps = {
      {"four plain sections", {0, 1, 2, 3}, {}},
      {"a handler appears in one", {0, 1, 2, 3}, {.handler = 12}, false, true, 1, true},
      {"a row sticks in another", {0, 1, 2, 3}, {.handler = 12, .sticky = 21}, false, true, 1, true},
      {"a cache root and a group fade",
       {0, 1, 2, 3},
       {.handler = 12, .sticky = 21, .root = 3, .fade = 34},
       false,
       true,
       1,
       true},
      {"a frame without a commit", {0, 1, 2, 3}, {.handler = 12, .sticky = 21, .root = 3, .fade = 34}, false, false},
      {"the sticky row keeps to no edge, a plain decoration",
       {0, 1, 2, 3},
       {.handler = 12, .no_edge = 21, .root = 3, .fade = 34, .plain = 14},
       false,
       true,
       1,
       true},
      {"the first section goes: the others shift",
       {1, 2, 3},
       {.handler = 12, .no_edge = 21, .root = 3, .fade = 34, .plain = 14},
       false,
       true,
       1,
       true},
      {"a section comes in front",
       {4, 1, 2, 3},
       {.handler = 12, .sticky = 41, .no_edge = 21, .root = 42, .fade = 34, .plain = 14},
       false,
       true,
       1,
       true},
      {"the marks move to sections that fade out",
       {4, 1, 2, 3},
       {.handler = 12, .sticky = 21, .root = 22, .fade = 31},
       true,
       true,
       1,
       false},
      {"two of them leave: ghosts", {4, 3}, {.handler = 12, .sticky = 21, .root = 22, .fade = 31}, true, true, 1, true},
      {"their ghosts are dropped",
       {4, 3},
       {.handler = 12, .sticky = 21, .root = 22, .fade = 31},
       true,
       true,
       kExits,
       true},
      {"every mark leaves", {4, 3}, {}, true, true, 1, true},
  };
  Services services = window_services();
  PaintRoad& road = dynamic_cast<PaintRoad&>(*services.paint);
  Runtime rt({}, kind_view, app_state(KindPage{}), true,
             std::make_unique<text::TextCx>(std::vector<std::vector<std::uint8_t>>{}, "Inter", "Inter"), 320, 200, 1.0f,
             std::move(services));
  for (const KindStep& s : steps) {
    for (int f = 0; f < s.frames; ++f) {
      rt.tick = [&s](el::StateRef state, Tx&, double) {
        KindPage& page = state.as<KindPage>();
        page.sections = s.sections;
        page.marks = s.marks;
        page.fading = s.fading;
        return s.commit;
      };
      rt.frame(0.016, 0.016);
    }
    if (s.carried) {
      EXPECT_FALSE(rt.node_succession.runs.empty()) << s.what;
    }
    kelp::paint::feed::EffectFeed& feed = road.feed();
    const kelp::paint::build::EffectInputs& in = feed.inputs();
    // What the last paint read, then the lists brought up to date with the list now.
    const std::vector<std::uint32_t> all_marked = nodes_of_kind(rt.nodes, marks_paint);
    const bool sticks = std::ranges::any_of(rt.nodes, [](const commit::FlatNode& n) {
      return n.visual && n.visual->sticky && n.visual->sticky->edge.has_value();
    });
    EXPECT_EQ(in.sticky_present, sticks) << s.what;
    EXPECT_EQ(kind_listed(feed.watchers(rt)), nodes_of_kind(rt.nodes, has_handlers)) << s.what;
    EXPECT_EQ(kind_listed(feed.kinds().marked()), all_marked) << s.what;
    EXPECT_EQ(feed.kinds().sticky(rt.nodes), sticks) << s.what;
    for (const bool roots : {false, true}) {
      for (const bool fades : {false, true}) {
        const auto want = kelp::paint::build::scan_decorations(rt.nodes, roots, fades);
        const auto got = kelp::paint::build::scan_decorations(rt.nodes, feed.kinds().marked(), roots, fades);
        EXPECT_EQ(got.first_cache_root, want.first_cache_root) << s.what << " roots " << roots;
        EXPECT_EQ(got.group_fade, want.group_fade) << s.what << " fades " << fades;
      }
    }
    // The marks of the sections in the view are found, and the exit ghosts' while they are
    // in the list.
    const auto live = [&](int at) { return at >= 0 && std::ranges::count(s.sections, at / 10) == 1; };
    const KindMarks& m = s.marks;
    std::vector<int> marked_rows;
    for (const int at : {m.sticky, m.root, m.fade}) {
      if (live(at) && std::ranges::count(marked_rows, at) == 0) marked_rows.push_back(at);
    }
    const std::size_t handler_rows = live(m.handler) ? 1 : 0;
    const bool ghosts = std::ranges::any_of(rt.nodes, [&](const commit::FlatNode& n) {
      const std::size_t at = n.key_path.find("/app/s");
      return at != std::string::npos && std::ranges::count(s.sections, std::stoi(n.key_path.substr(at + 6))) == 0;
    });
    if (ghosts) {
      EXPECT_GE(all_marked.size(), marked_rows.size()) << s.what;
      EXPECT_GE(feed.watchers(rt).size(), handler_rows) << s.what;
    } else {
      EXPECT_EQ(all_marked.size(), marked_rows.size()) << s.what;
      EXPECT_EQ(feed.watchers(rt).size(), handler_rows) << s.what;
    }
  }
}

}  // namespace
}  // namespace kelp::runtime::paint

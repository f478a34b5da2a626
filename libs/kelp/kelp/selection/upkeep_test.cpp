// The selection across real commits: kept while its texts and what lies
// between them are unchanged, following texts whose key paths moved when one
// text alone can be the moved one, and dropped otherwise. The window's notices,
// which find their listeners in a list kept while the node list stands, tell the
// same as notices that look at every node.

#include "kelp/selection/upkeep.h"

#include <gtest/gtest.h>

#include "kelp/commit/flat_node.h"
#include "kelp/el/el.h"
#include "kelp/input/view.h"
#include "kelp/runtime/index/kept_nodes.h"
#include "kelp/runtime/services.h"
#include "kelp/selection/notices.h"
#include "kelp/selection/settle.h"
#include "kelp/selection/testing/page.h"
#include "kelp/window_state/window_state.h"

namespace kelp::selection {
namespace {

using testing::Page;
using testing::PageWindow;

// From byte 2 of "a" to byte 3 of "c", across "b".
void select_a_to_c(PageWindow& p) {
  window_state::SelectionState& s = p.state();
  s.anchor_key = p.path("a");
  s.anchor_text = "Hello";
  s.anchor_offset = 2;
  s.focus = window_state::FocusEnd{.key = p.path("c"), .text = "Again"};
  s.focus_offset = 3;
  settle(input::hit_view(p.window()), s);
}

TEST(SelectionUpkeep, KeepsFollowsOrDropsTheSelectionAtEachCommit) {
  struct Case {
    const char* name;
    std::function<void(Page&)> change;
    bool kept;
    std::string focus_text;  // the focus end's stored text, when kept
  };
  const Case cases[] = {
      {"nothing changed", [](Page&) {}, true, "Again"},
      {"text appended after the focus", [](Page& p) { p.texts[2].second = "Again!"; }, true, "Again!"},
      {"every key path moved by a banner", [](Page& p) { p.banner = true; }, true, "Again"},
      {"a text between the ends changed", [](Page& p) { p.texts[1].second = "Earth"; }, false, ""},
      {"the anchor's text changed before its offset", [](Page& p) { p.texts[0].second = "Jello"; }, false, ""},
      {"a text added between the ends", [](Page& p) { p.texts.insert(p.texts.begin() + 1, {"new", "New"}); }, false,
       ""},
      {"the key paths moved and two copies could be the moved one",
       [](Page& p) {
         p.banner = true;
         p.copies = 2;
       },
       false, ""},
  };
  for (const Case& c : cases) {
    PageWindow p;
    select_a_to_c(p);
    p.recommit(c.change);
    const window_state::SelectionState& s = p.state();

    ASSERT_EQ(s.anchor_key.has_value(), c.kept) << c.name;
    if (!c.kept) continue;
    EXPECT_EQ(*s.anchor_key, p.path("a")) << c.name;
    ASSERT_TRUE(s.focus.has_value()) << c.name;
    EXPECT_EQ(s.focus->key, p.path("c")) << c.name;
    EXPECT_EQ(s.focus->text, c.focus_text) << c.name;
  }
}

TEST(SelectionUpkeep, ASelectionInsideOneTextSurvivesUntilItsTextChanges) {
  PageWindow p;
  window_state::SelectionState& s = p.state();
  s.anchor_key = p.path("lone");
  s.anchor_text = "Lone";
  s.anchor_offset = 1;
  s.focus_offset = 3;
  p.recommit([](Page&) {});
  EXPECT_EQ(s.anchor_key, p.path("lone"));
  p.recommit([](Page& pg) { pg.lone = "Gone"; });
  EXPECT_FALSE(s.anchor_key.has_value());
}

// A single candidate is the moved text; two equal ones are not told apart.
TEST(SelectionUpkeep, RebindsOnlyToTheOneTextOfTheSameScopeThatHoldsTheStoredText) {
  const commit::FlatList nodes = [] {
    commit::FlatList l;
    const auto add = [&](std::string path, std::optional<std::uint32_t> parent, std::optional<std::string> text) {
      commit::FlatNode n;
      n.key_path = std::move(path);
      n.parent = parent;
      if (text) {
        el::TextBody body(*text);
        body.selectable = 1;
        n.text = el::Rc<el::TextBody>::make(std::move(body));
      }
      l.push_back(std::move(n));
    };
    add("app", std::nullopt, std::nullopt);
    add("app/#1/doc/a", 0, "Hello there");
    add("app/#2/doc/a", 0, "Hello here");
    add("app/#3/doc/b", 0, "Hello there");
    return l;
  }();
  const input::HitView v{.nodes = nodes};
  struct Case {
    const char* name;
    std::string stored;
    std::uint64_t bound;
    std::optional<std::uint32_t> found;
  };
  const Case cases[] = {
      {"the text up to the bound tells them apart", "Hello there", 7, 1},
      {"both agree up to the bound", "Hello there", 5, std::nullopt},
      {"no text agrees", "Howdy", 2, std::nullopt},
      {"a bound past the stored text", "Hello th", 20, std::nullopt},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(rebind_candidate(v, "app/#0/doc/a", c.stored, c.bound), c.found) << c.name;
  }
}

// The notices the window's service gives after each step, told again from the same
// selection with nothing notified yet, against the notices of a look at every node.
TEST(SelectionNotices, TheKeptListenersTellWhatALookAtEveryNodeTells) {
  struct Step {
    const char* name;
    std::function<void(PageWindow&)> act;
    std::size_t notices;  // events of the told-again update
  };
  const auto recommit = [](std::function<void(Page&)> change) {
    return [change = std::move(change)](PageWindow& p) { p.recommit(change); };
  };
  const Step steps[] = {
      {"a selection across the scope", [](PageWindow& p) { select_a_to_c(p), p.frame(0.016); }, 1},
      {"extended without a commit",
       [](PageWindow& p) {
         p.state().focus_offset = 4;
         p.frame(0.016);
       },
       1},
      {"a commit that changed nothing", recommit([](Page&) {}), 1},
      // The selection stays in the first scope: the second's listener hears nothing.
      {"a second scope: its listener appears", recommit([](Page& pg) { pg.copies = 2; }), 1},
      {"one scope again", recommit([](Page& pg) { pg.copies = 1; }), 1},
      {"every key path moved by a banner", recommit([](Page& pg) { pg.banner = true; }), 1},
      {"a text between the ends changed", recommit([](Page& pg) { pg.texts[1].second = "Earth"; }), 0},
  };
  PageWindow p;
  for (const Step& s : steps) {
    s.act(p);
    window_state::WindowState& rt = p.window();
    rt.selection.last_seen.reset();
    rt.selection.notified.clear();
    window_state::Selection looked = rt.selection;
    const std::vector<std::uint32_t> every = runtime::nodes_of_kind(rt.nodes, listens);
    ASSERT_FALSE(every.empty()) << s.name;
    const std::vector<runtime::InputEvent> kept = rt.services.selection->selectable_update(rt);
    const std::vector<runtime::InputEvent> full =
        update(input::hit_view(rt), looked, rt.commit_generation, [&] { return std::span(every); });
    ASSERT_EQ(kept.size(), s.notices) << s.name;
    ASSERT_EQ(full.size(), kept.size()) << s.name;
    for (std::size_t e = 0; e < kept.size(); ++e) {
      EXPECT_EQ(kept[e].key, full[e].key) << s.name;
      const auto* a = dynamic_cast<const window_state::ChangePayload*>(kept[e].payload.get());
      const auto* b = dynamic_cast<const window_state::ChangePayload*>(full[e].payload.get());
      ASSERT_TRUE(a && b) << s.name;
      ASSERT_TRUE(a->change.selection && b->change.selection) << s.name;
      EXPECT_EQ(a->change.selection->text, b->change.selection->text) << s.name;
    }
    ASSERT_EQ(rt.selection.notified.size(), looked.notified.size()) << s.name;
    for (std::size_t e = 0; e < looked.notified.size(); ++e) {
      EXPECT_EQ(rt.selection.notified[e].first, looked.notified[e].first) << s.name;
    }
  }
}

}  // namespace
}  // namespace kelp::selection

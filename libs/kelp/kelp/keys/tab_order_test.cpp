/*
 * Checks how Tab, page steps and typed letters choose the next element. Each test builds a key
 * tree by hand, calls the focus functions on its state and compares the resulting keys or indices.
 * The Tab and type-ahead tests keep one tree through all their steps, so each step starts from the
 * focus or typed buffer the one before it left, and the order of their rows matters.
 */
#include "kelp/el/el.h"
#include "kelp/el/visual.h"
#include "kelp/keys/tab_order.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kelp/commit/flat_node.h"
#include "kelp/keys/dispatch.h"
#include "kelp/keys/testing/key_tree.h"

namespace kelp::keys {
namespace {

using el::NamedKey;
using testing::KeyTree;

// Gives each node's own key, so an item focused as "group/i2" is listed as "i2".
std::vector<std::string> paths(const window_state::WindowState& rt, const std::vector<std::uint32_t>& order) {
  std::vector<std::string> out;
  for (const std::uint32_t i : order) out.emplace_back(*rt.nodes[i].key);
  return out;
}

// In the first row the positive indices come sorted by value, 1 before 3, then the two zeros in
// the order they were added, and -1 is left out. A composite gives a single stop: its focused
// item, else its current item, else its first.
TEST(TabOrder, PositiveIndicesFirstThenDocumentOrderOneStopPerComposite) {
  struct Case {
    const char* name;
    std::function<void(KeyTree&)> build;
    std::optional<std::string> focus;
    bool drop_composite_items;
    std::vector<std::string> want;
  };
  // Five items in a composite between two plain stops, so a wrong number of stops from the group
  // shows between "before" and "after".
  const auto five_item = [](std::string_view role, std::optional<int> current) {
    // Captures by value, because the returned builder runs after this call has ended.
    return [role, current](KeyTree& t) {
      t.add(std::nullopt, "before", testing::focusable);
      const std::uint32_t c = t.add(std::nullopt, "group", testing::composite(role));
      for (int i = 0; i < 5; ++i) {
        t.add(c, "i" + std::to_string(i), [&](commit::FlatNode& n) {
          testing::focusable(n);
          // An empty `current` equals no index, so then no item is marked.
          if (current == i) n.interaction.make_mut().current_item = 1;
        });
      }
      t.add(std::nullopt, "after", testing::focusable);
    };
  };
  const std::vector<Case> cases = {
      {"tab indices 3, 0, 1, 0, -1",
       [](KeyTree& t) {
         for (const auto& [k, ti] : std::vector<std::pair<std::string, int>>{
                  {"b3", 3}, {"b0a", 0}, {"b1", 1}, {"b0b", 0}, {"bneg", -1}}) {
           t.add(std::nullopt, k, testing::with_tab_index(ti));
         }
       },
       std::nullopt, false, {"b1", "b3", "b0a", "b0b"}},
      {"a list without a current item gives its first item", five_item("list", std::nullopt), std::nullopt, false,
       {"before", "i0", "after"}},
      {"the focused item is the list's stop", five_item("list", std::nullopt), "group/i2", false,
       {"before", "i2", "after"}},
      {"a radio group's current item is its stop", five_item("radiogroup", 1), std::nullopt, false,
       {"before", "i1", "after"}},
      {"a focused radio wins over the current one", five_item("radiogroup", 1), "group/i3", false,
       {"before", "i3", "after"}},
      {"without keep switches only list-like stops stay", five_item("listbox", std::nullopt), std::nullopt, true,
       {"i0"}},
      {"a menu's stop drops out without keep switches", five_item("menu", std::nullopt), std::nullopt, true, {}},
  };
  for (const Case& c : cases) {
    KeyTree t;
    c.build(t);
    t.state().focused_key = c.focus;
    std::vector<std::uint32_t> order = focus::tab_order(t.state());
    // Filters the finished order in place. The plain stops "before" and "after" drop out too, so
    // the listbox row keeps only "i0" and the menu row nothing.
    if (c.drop_composite_items) focus::drop_composite_items(order, t.state());
    EXPECT_EQ(paths(t.state(), order), c.want) << c.name;
  }
}

// The text takes three Tab presses, one for each link, before the focus reaches "b". Backwards it
// is entered at its last link, 2, and then goes to 1.
TEST(TabOrder, TabAndShiftTabWrapAndVisitTheLinksOfAText) {
  struct Step {
    bool shift;
    std::string focus_after;
    std::optional<std::uint32_t> link_after;
  };
  KeyTree t;
  t.add(std::nullopt, "a", testing::focusable);
  t.add(std::nullopt, "text", [](commit::FlatNode& n) {
    testing::focusable(n);
    el::TextBody body;
    // Three default links are enough, as only their number matters here.
    body.links.resize(3);
    n.text = el::Rc<el::TextBody>::make(std::move(body));
  });
  t.add(std::nullopt, "b", testing::focusable);
  const std::vector<Step> steps = {
      {false, "a", std::nullopt},  // no focus: the first stop
      {false, "text", 0},          {false, "text", 1}, {false, "text", 2}, {false, "b", std::nullopt},
      {false, "a", std::nullopt},  // wraps
      {true, "b", std::nullopt},   {true, "text", 2},  {true, "text", 1},
  };
  for (const Step& s : steps) {
    // Worked out before the dispatch changes the focus. Stepping between links of the same text
    // keeps the focused key, so no reveal is expected then.
    const bool moves = t.state().focused_key != s.focus_after;
    el::Tx tx;
    EXPECT_TRUE(focus::dispatch_key(t.state(), testing::key(NamedKey::Tab, s.shift), false, tx));
    EXPECT_EQ(t.state().focused_key, s.focus_after);
    EXPECT_EQ(t.state().key_state.focus.focused_link, s.link_after) << s.focus_after;
    EXPECT_TRUE(t.state().key_state.focus.focus_visible);
    EXPECT_EQ(tx.reveals.size(), moves ? 1u : 0u) << s.focus_after;
  }
  // With no stops at all, Tab must report that it was not handled.
  KeyTree none;
  el::Tx tx;
  EXPECT_FALSE(focus::dispatch_key(none.state(), testing::key(NamedKey::Tab), false, tx));
}

// The container is 100 high, so five rows of 20 fit and a page step moves by four: 0 to 4, or 10
// to 6. Near the ends it stops at the first or last row, as from 18 to 19.
TEST(TabOrder, PageStepMovesByTheScrollContainersHeight) {
  struct Case {
    float row_height;
    std::size_t from;
    bool forward;
    std::size_t want;
  };
  const std::vector<Case> cases = {
      {20, 0, true, 4}, {20, 10, false, 6}, {20, 18, true, 19}, {20, 2, false, 0},
      {150, 3, true, 4}, {150, 3, false, 2},  // a row taller than the page moves by one
  };
  for (const Case& c : cases) {
    KeyTree t;
    const std::uint32_t scroller = t.add(std::nullopt, "scroll", [](commit::FlatNode& n) {
      commit::visual_mut(n).scroll_kind = el::ScrollKind::Plain;
      n.rect = {0, 0, 100, 100};
    });
    std::vector<std::uint32_t> items;
    for (int i = 0; i < 20; ++i) {
      items.push_back(t.add(scroller, "r" + std::to_string(i), [&](commit::FlatNode& n) {
        n.rect = {0, c.row_height * static_cast<float>(i), 100, c.row_height * static_cast<float>(i + 1)};
      }));
    }
    EXPECT_EQ(focus::page_step(t.state(), items, c.from, c.forward), c.want) << c.row_height << " " << c.from;
  }
}

// Rows are typed one after another into the same buffer. At 12.25 the last letter is 1.25 s old,
// so "B" starts afresh and moves on from Banana to Blueberry. The next "l" makes "bl", and 13.5 is
// exactly 1.0 s after 12.5, which still extends it to "blu". Both times are exact in binary, so
// the limit itself is tested without rounding.
TEST(TabOrder, TypeAheadStepsThroughRepeatedLettersAndSearchesWordsFromTheTop) {
  struct Typed {
    double at;
    const char* text;
    std::optional<std::size_t> want;
  };
  const std::vector<Typed> typed = {
      {10.0, "b", 1}, {10.5, "b", 2}, {11.0, "b", 1},  // Banana, Blueberry, wraps to Banana
      {12.25, "B", 2},                                 // after a pause: "b" again, from the current item
      {12.5, "l", 2},                                  // "bl" searches from the top
      {13.5, "u", 2},                                  // exactly 1.0 s later the buffer is kept: "blu"
      {14.75, "c", 3},                                 // more than 1.0 s later it starts afresh
      {14.8, "x", std::nullopt},
  };
  KeyTree t;
  std::vector<std::uint32_t> items;
  for (const char* label : {"Avocado", "Banana", "Blueberry", "Cherry"}) {
    items.push_back(t.add(std::nullopt, label, testing::labelled(label)));
  }
  // Position of the current item, fed back into the next call; a miss leaves it where it was.
  std::size_t at = 0;
  for (const Typed& s : typed) {
    // The test sets the clock itself, so the pauses do not depend on real time.
    t.state().clock = s.at;
    const std::optional<std::size_t> found = focus::type_ahead(t.state(), items, at, s.text);
    EXPECT_EQ(found, s.want) << s.at << " " << s.text;
    if (found) at = *found;
  }
}

}  // namespace
}  // namespace kelp::keys

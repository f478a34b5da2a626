/*
 * Table tests for the selection code, run on small hand-built node lists instead of a real commit.
 * Most tests build a selection with `spanning`, view the list through `Nodes::view` and compare
 * resolved ranges, copied text or emitted events with literal values. Nodes are named by their
 * index in the list and offsets count bytes of the node's text. The change detection and notice
 * tests depend on call order: they carry one selection state through several calls, so an earlier
 * call sets the baseline that a later one is judged by.
 */
#include <gtest/gtest.h>

#include "kelp/runtime/index/kept_nodes.h"
#include "kelp/selection/copy_text.h"
#include "kelp/selection/key_scope.h"
#include "kelp/selection/notices.h"
#include "kelp/selection/select_all.h"
#include "kelp/selection/selectable.h"
#include "kelp/selection/settle.h"
#include "kelp/selection/testing/doc.h"
#include "kelp/selection/text_at.h"
#include "kelp/selection/upkeep.h"

namespace kelp::selection {
namespace {

using testing::NodeSpec;
using testing::Nodes;

// A scope holding four texts (the third hidden) and a text outside any scope.
//   0 root, 1 root/doc (scope), 2 doc/a "Hello", 3 doc/b "World", 4 doc/c hidden,
//   5 doc/d "Again", 6 root/lone "Lone"
std::vector<NodeSpec> page() {
  // Each `parent` is an index into this same list, and the expected ranges further down name nodes
  // by these indices too. Inserting an entry in the middle would shift both, so a test that needs
  // more nodes appends them, starting at index 7.
  return {{.key = "root"},
          {.key = "root/doc", .parent = 0, .scope = true},
          {.key = "root/doc/a", .parent = 1, .text = "Hello", .rect = {0, 0, 50, 20}},
          {.key = "root/doc/b", .parent = 1, .text = "World", .rect = {0, 20, 50, 40}},
          {.key = "root/doc/c", .parent = 1, .text = "Gone", .rect = {0, 40, 50, 60}, .hidden = true},
          {.key = "root/doc/d", .parent = 1, .text = "Again", .rect = {0, 60, 50, 80}},
          {.key = "root/lone", .parent = 0, .text = "Lone", .rect = {0, 90, 50, 110}}};
}

// Fills in the ends by hand and leaves every other field at its default, so no content hash or
// remembered scope exists until `settle` runs. Without `focus` both offsets count in the anchor's
// text; with it, `f` counts in the focus text.
window_state::SelectionState spanning(std::string anchor, std::string anchor_text, std::uint64_t a,
                        std::optional<std::pair<std::string, std::string>> focus, std::uint64_t f) {
  window_state::SelectionState s;
  s.anchor_key = std::move(anchor);
  s.anchor_text = std::move(anchor_text);
  s.anchor_offset = a;
  s.focus_offset = f;
  if (focus) s.focus = window_state::FocusEnd{.key = focus->first, .text = focus->second};
  return s;
}

TEST(SelectedRanges, ResolveEndsAgainstTheCurrentTexts) {
  struct Case {
    const char* name;
    window_state::SelectionState s;
    std::vector<SelectedRange> ranges;
    bool backward;
  };
  const std::pair<std::string, std::string> to_d{"root/doc/d", "Again"}, to_a{"root/doc/a", "Hello"};
  // Ranges read as node, start, end and come out in document order whichever way the drag went.
  // From byte 2 of "Hello" to byte 3 of "Again" gives the tail {2, 2, 5}, all of "World" as {3, 0,
  // 5} and the head {5, 0, 3}. An offset of 9 in a five byte text is not clamped: the whole
  // selection resolves to nothing. A stored text only has to agree with the current one up to the
  // offsets, so "Hel" with ends 1 and 3 still fits "Hello", while "Jello" differs at byte 0 and
  // does not.
  const Case cases[] = {
      {"inside one text", spanning("root/doc/a", "Hello", 1, {}, 4), {{2, 1, 4}}, false},
      {"inside one text, backwards", spanning("root/doc/a", "Hello", 4, {}, 1), {{2, 1, 4}}, true},
      {"collapsed", spanning("root/doc/a", "Hello", 3, {}, 3), {}, false},
      {"past the text's end", spanning("root/doc/a", "Hello", 1, {}, 9), {}, false},
      {"across texts, the hidden one skipped", spanning("root/doc/a", "Hello", 2, to_d, 3),
       {{2, 2, 5}, {3, 0, 5}, {5, 0, 3}}, false},
      {"across texts, dragged upwards", spanning("root/doc/d", "Again", 3, to_a, 2),
       {{2, 2, 5}, {3, 0, 5}, {5, 0, 3}}, true},
      {"the anchor's text changed before its offset", spanning("root/doc/a", "Jello", 1, {}, 4), {}, false},
      {"text appended after the ends", spanning("root/doc/a", "Hel", 1, {}, 3), {{2, 1, 3}}, false},
      {"across texts without a scope", spanning("root/lone", "Lone", 0, to_a, 2), {}, false},
  };
  const Nodes n(page());
  const input::HitView v = n.view();
  for (const Case& c : cases) {
    EXPECT_EQ(selected_ranges({v, c.s}), c.ranges) << c.name;
    // A selection that resolves to no ranges is expected to report false here, so direction needs
    // no separate check for the unresolved cases.
    EXPECT_EQ(is_backward({v, c.s}), c.backward) << c.name;
  }
}

TEST(WordBounds, CharacterWordAndLine) {
  struct Case {
    const char* text;
    std::uint64_t offset;
    window_state::Granularity unit;
    window_state::ByteRange range;
  };
  // An offset between two units belongs to the one that starts there: byte 5 of "hello world"
  // gives the space, {5, 6}. The end of the text has no unit after it, so offset 11 falls back to
  // the last word, {6, 11}. A line range includes its closing line feed, which is why the first
  // line of "one\ntwo" ends at 4 and not 3, while the last line stops at the text's length, 7.
  const Case cases[] = {
      {"hello world", 2, window_state::Granularity::word, {0, 5}},
      {"hello world", 5, window_state::Granularity::word, {5, 6}},
      {"hello world", 11, window_state::Granularity::word, {6, 11}},
      {"one\ntwo", 3, window_state::Granularity::word, {0, 3}},    // on the line feed: the word before it
      {"a\n\nb", 2, window_state::Granularity::word, {2, 3}},      // an empty line: its line feed
      {"one\ntwo", 5, window_state::Granularity::line, {4, 7}},
      {"one\ntwo", 1, window_state::Granularity::line, {0, 4}},
      {"h\u00e9llo", 2, window_state::Granularity::character, {1, 1}},  // inside "é": back to its start
      {"", 0, window_state::Granularity::word, {0, 0}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(word_bounds(c.text, c.offset, c.unit), c.range) << c.text << " @" << c.offset;
  }
}

TEST(KeyScope, SameElementAcrossIndexChanges) {
  struct Case {
    const char* a;
    const char* b;
    bool same;
  };
  // An index segment such as #1 may differ when a named segment follows it, as b does in the first
  // case. Indices after the last name must agree, so #2 and #3 under a/b are different elements. A
  // path made of indices alone has no name to hold on to and does not match even itself.
  const Case cases[] = {{"a/#1/b/#2", "a/#5/b/#2", true},
                        {"a/b/#2", "a/b/#3", false},
                        {"list/row7/#0/#2", "list/row7/#0/#2", true},
                        {"#1/#2", "#1/#2", false},
                        {"a/b", "a/c", false}};
  for (const Case& c : cases) EXPECT_EQ(key_path::same_scope(c.a, c.b), c.same) << c.a << " " << c.b;
  // The number is how many leading bytes must agree, and it has to be a character boundary inside
  // the text. "abX" and "abY" agree on 2 bytes although the third differs; a count of 3 is refused
  // for the two byte "ab" even though both strings are equal.
  EXPECT_TRUE(key_path::starts_with_at_char("abc", "abcdef", 0));
  EXPECT_TRUE(key_path::starts_with_at_char("abX", "abY", 2));
  EXPECT_FALSE(key_path::starts_with_at_char("h\u00e9", "h\u00e9", 2));  // inside "é"
  EXPECT_FALSE(key_path::starts_with_at_char("ab", "ab", 3));
  EXPECT_TRUE(key_path::has_segment("a//b", ""));
  EXPECT_FALSE(key_path::has_segment("a/b", "c"));
}

TEST(SelectAll, TakesTheScopeTheTextOrTheWindowsOneScope) {
  struct Case {
    const char* name;
    std::vector<NodeSpec> nodes;
    std::optional<std::string> anchor;
    std::optional<std::string> selected;  // the logged key
    std::vector<SelectedRange> ranges;
  };
  // Each scope holds one text, so the last case can cut the list after index 2 and be left with a
  // single scope without renumbering any parent.
  const std::vector<NodeSpec> two_scopes = {{.key = "r"},
                                            {.key = "r/x", .parent = 0, .scope = true},
                                            {.key = "r/x/t", .parent = 1, .text = "one"},
                                            {.key = "r/y", .parent = 0, .scope = true},
                                            {.key = "r/y/t", .parent = 3, .text = "two"}};
  const Case cases[] = {
      {"the anchor's scope", page(), "root/doc/b", "root/doc", {{2, 0, 5}, {3, 0, 5}, {5, 0, 5}}},
      {"the anchor's own text without a scope", page(), "root/lone", "root/lone", {{6, 0, 4}}},
      {"nothing selected, two scopes", two_scopes, {}, {}, {}},
      {"nothing selected, one scope", {two_scopes[0], two_scopes[1], two_scopes[2]}, {}, "r/x", {{2, 0, 3}}},
  };
  for (const Case& c : cases) {
    const Nodes n(c.nodes);
    const input::HitView v = n.view();
    window_state::SelectionState s;
    if (c.anchor) {
      // The anchor key must exist in the case's nodes, since the lookup is dereferenced unchecked.
      // The starting selection covers just bytes 1 to 2, so an expected range that begins at 0
      // shows that the selection really grew.
      const std::uint32_t i = *find_node(v, *c.anchor);
      s = spanning(*c.anchor, std::string(node_text(v, i)), 1, {}, 2);
    }
    // `select_all` changes `s` in place, so the ranges on the next line are read from its result.
    // This order has to stay.
    EXPECT_EQ(select_all(v, s), c.selected) << c.name;
    EXPECT_EQ(selected_ranges({v, s}), c.ranges) << c.name;
  }
}

TEST(SelectAll, WithNothingSelectedReturnsToTheRememberedScope) {
  std::vector<NodeSpec> specs = page();
  specs.push_back({.key = "root/other", .parent = 0, .scope = true});
  specs.push_back({.key = "root/other/t", .parent = 7, .text = "elsewhere"});
  const Nodes n(specs);
  const input::HitView v = n.view();
  // The second scope makes the choice ambiguous, which by itself would select nothing, as the test
  // above expects for two scopes. `settle` stores the anchor's scope, root/doc, and the test
  // relies on `clear` leaving that memory in place while it removes the ends.
  window_state::SelectionState s = spanning("root/doc/b", "World", 0, {}, 2);
  settle(v, s);
  s.clear();
  EXPECT_EQ(select_all(v, s), "root/doc");
}

// The copied text: side by side joined by a tab, stacked by one line break,
// and no second break after a text that ends with one.
TEST(CopyText, JoinsTextsByWhereTheyStand) {
  const Nodes n({{.key = "r", .scope = true},
                 {.key = "r/a", .parent = 0, .text = "left", .rect = {0, 0, 40, 20}},
                 {.key = "r/b", .parent = 0, .text = "right", .rect = {50, 0, 90, 20}},
                 {.key = "r/c", .parent = 0, .text = "below\n", .rect = {0, 20, 40, 40}},
                 {.key = "r/d", .parent = 0, .text = "last", .rect = {0, 40, 40, 60}}});
  const input::HitView v = n.view();
  // The first two rectangles share the rows 0 to 20, so they count as side by side; the others
  // start at 20 and 40 and count as stacked. The third range ends at 6 because the line feed in
  // "below\n" is selected as well.
  const SelectedRange all[] = {{1, 0, 4}, {2, 0, 5}, {3, 0, 6}, {4, 0, 4}};
  EXPECT_EQ(ranges_text(v, all), "left\tright\nbelow\nlast");
}

TEST(CopyText, ACopyHandlerSeesEveryTextOfItsScopeAndMayReplaceTheText) {
  struct Case {
    const char* name;
    std::optional<std::string> answer;
    std::optional<std::string> copied;
  };
  // An answer of `nullopt` keeps the joined text, and any string that is returned takes its place.
  // The joined text is "Hello" from byte 2 and "World" up to byte 3, stacked, hence "llo\nWor".
  const Case cases[] = {{"keeps the joined text", std::nullopt, "llo\nWor"},
                        {"replaces it", "rows", "rows"},
                        {"replaces it by nothing", "", ""}};
  for (const Case& c : cases) {
    Nodes n(page());
    // The handler keeps its own reference to the list and its own copy of the case, so it depends
    // on no loop local by reference. The test reads the pieces back through the other reference.
    auto seen = std::make_shared<std::vector<el::SelectedPiece>>();
    el::Handlers h;
    h.on_copy = el::SharedFn<std::optional<std::string>(const el::SelectedText&)>([seen, c](const el::SelectedText& t) {
      *seen = t.pieces;
      return c.answer;
    });
    n.nodes[1].handlers = el::Rc<el::Handlers>::make(std::move(h));
    const window_state::SelectionState s = spanning("root/doc/a", "Hello", 2, std::pair<std::string, std::string>{"root/doc/b", "World"}, 3);
    EXPECT_EQ(selection_text(n.view(), s), c.copied) << c.name;
    // Three pieces, not four: the hidden text at index 4 is left out, while the unselected "Again"
    // is still reported. The count is asserted because the lines below index up to 2. Key paths
    // are relative to the scope, so root/doc/a arrives as a.
    ASSERT_EQ(seen->size(), 3u) << c.name;
    EXPECT_EQ((*seen)[0].key_path, "a");
    EXPECT_EQ((*seen)[0].text, "llo");
    EXPECT_EQ((*seen)[2].key_path, "d");  // unselected: an empty range
    EXPECT_EQ((*seen)[2].end, 0u);
  }
}

// The choice for selections across commits: kept while the ends' texts and
// everything between them are unchanged, dropped when the content between changed.
TEST(ChangeDetection, DropsTheSelectionWhenTextsBetweenItsEndsChange) {
  struct Case {
    const char* name;
    std::function<void(commit::FlatList&)> change;
    bool kept;
  };
  // The selection runs from byte 2 of "Hello" to byte 3 of "Again". "Earth" is as long as "World",
  // so a length check would miss that change and the hash must catch it. "Again!" still agrees on
  // its first 3 bytes, whereas "Jello" breaks the 2 bytes in front of the anchor.
  const Case cases[] = {
      {"nothing changed", [](commit::FlatList&) {}, true},
      {"a text between the ends changed", [](commit::FlatList& l) { l[3].text.make_mut().replace_text("Earth"); }, false},
      {"text appended after the focus", [](commit::FlatList& l) { l[5].text.make_mut().replace_text("Again!"); }, true},
      {"the anchor text changed before its offset", [](commit::FlatList& l) { l[2].text.make_mut().replace_text("Jello"); },
       false},
      {"a text between the ends hidden", [](commit::FlatList& l) { l[3].hidden = true; }, false},
  };
  for (const Case& c : cases) {
    Nodes n(page());
    window_state::Selection sel;
    // A reference into `sel`, so what is assigned and settled here is what `after_commit` reads.
    window_state::SelectionState& s = sel.state;
    s = spanning("root/doc/a", "Hello", 2, std::pair<std::string, std::string>{"root/doc/d", "Again"}, 3);
    // Settling has to come before the change, as it records the hash that `after_commit` compares
    // with. A hash of 0 would mean there was nothing to compare, and the cases about the text in
    // between would prove nothing.
    settle(n.view(), s);
    EXPECT_NE(s.content_hash, 0u);
    c.change(n.nodes);
    // `after_commit` reports a drop, the opposite of `kept`, and a drop also clears the anchor
    // key.
    EXPECT_EQ(after_commit(n.view(), sel), !c.kept) << c.name;
    EXPECT_EQ(s.anchor_key.has_value(), c.kept) << c.name;
  }
}

TEST(ChangeDetection, AdjacentTextsHaveNothingBetweenThem) {
  const Nodes n(page());
  // Nodes 2 and 3 have no text between them, which gives the reserved value 0. Between 2 and 5
  // lies "World", so the hash must differ from 0.
  EXPECT_EQ(content_hash(n.view(), {2}, {3}), 0u);
  EXPECT_NE(content_hash(n.view(), {2}, {5}), 0u);
}

TEST(Notices, ElementsHearWhenTheSelectionEntersChangesAndLeaves) {
  Nodes n(page());
  el::Handlers h;
  // The handler does nothing because the test looks at the returned events. It is there so that
  // root/doc counts as a listener.
  h.on_selection_change = el::SharedFn<void(el::HS, const el::SelectionChange&, el::Tx&)>(
      [](el::HS, const el::SelectionChange&, el::Tx&) {});
  n.nodes[1].handlers = el::Rc<el::Handlers>::make(std::move(h));
  window_state::Selection sel;
  struct Step {
    const char* name;
    std::function<void(window_state::SelectionState&)> act;
    std::uint64_t generation;
    std::optional<bool> had;  // none: no event
    bool with_value;
  };
  // The steps share one `sel` and build on the notices recorded by the steps before, so their
  // order matters. `had` tells whether the element was already told of a selection: false on
  // entry, true when the focus moves from 2 to 4 and when the selection is cleared. Raising the
  // generation from 1 to 2 without a change must produce no event.
  const Step steps[] = {
      {"selected inside", [](window_state::SelectionState& s) { s = spanning("root/doc/a", "Hello", 0, {}, 2); }, 1, false, true},
      {"extended", [](window_state::SelectionState& s) { s.focus_offset = 4; }, 1, true, true},
      {"nothing changed", [](window_state::SelectionState&) {}, 1, std::nullopt, false},
      {"a commit that changed nothing", [](window_state::SelectionState&) {}, 2, std::nullopt, false},
      {"cleared", [](window_state::SelectionState& s) { s.clear(); }, 2, true, false},
      {"still cleared", [](window_state::SelectionState&) {}, 3, std::nullopt, false},
  };
  for (const Step& st : steps) {
    st.act(sel.state);
    // The callback hands out a span over this vector, so the vector has to live until `update`
    // returns.
    const std::vector<std::uint32_t> listening = runtime::nodes_of_kind(n.nodes, listens);
    std::vector<runtime::InputEvent> events =
        update(n.view(), sel, st.generation, [&] { return std::span(listening); });
    if (!st.had) {
      EXPECT_TRUE(events.empty()) << st.name;
      continue;
    }
    ASSERT_EQ(events.size(), 1u) << st.name;
    EXPECT_EQ(events[0].key, "root/doc");
    const auto* p = dynamic_cast<const window_state::ChangePayload*>(events[0].payload.get());
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->change.had_selection, *st.had) << st.name;
    EXPECT_EQ(p->change.selection != nullptr, st.with_value) << st.name;
  }
}

}  // namespace
}  // namespace kelp::selection

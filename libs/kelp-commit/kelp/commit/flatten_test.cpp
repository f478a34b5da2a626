#include "kelp/commit/flatten.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <set>
#include <thread>

#include "kelp/commit/flat_node.h"
#include "kelp/commit/key_path.h"
#include "kelp/commit/memo/memo_table.h"
#include "kelp/commit/memo_equal.h"
#include "kelp/commit/node_context.h"
#include "kelp/commit/node_paint.h"
#include "kelp/commit/node_text.h"
#include "kelp/commit/retained.h"
#include "kelp/text/icon.h"

namespace kelp::commit {
namespace {

using el::El;

// One window's commits: flatten against the retained list, then install.
struct Window {
  Retained retained;
  const FlatList& commit(El root) {
    install(retained, flatten_root(retained, El::group().key("kelp-frame").child(std::move(root)), 1.0f, {}));
    return retained.list;
  }
  const FlatNode& at(std::string_view path) const {
    for (const FlatNode& n : retained.list) {
      if (n.key_path == path) return n;
    }
    ADD_FAILURE() << "no node " << path;
    static const FlatNode none;
    return none;
  }
};

el::Rc<el::SharedChildren> shared(std::vector<El> items) {
  return el::Rc<el::SharedChildren>::make(el::SharedChildren{.items = std::move(items)});
}

TEST(Flatten, KeyPathsFollowKeysAndSiblingIndexes) {
  Window w;
  const FlatList& list = w.commit(El::group()
                                      .key("sidebar")
                                      .shared_children(shared({El::group(), El::group().key("s")}))
                                      .child(El::group())
                                      .child(El::group().child(El::group())));
  std::vector<std::string> paths;
  for (const FlatNode& n : list) paths.push_back(n.key_path);
  EXPECT_EQ(paths, (std::vector<std::string>{"kelp-frame", "kelp-frame/sidebar", "kelp-frame/sidebar/#0",
                                             "kelp-frame/sidebar/s", "kelp-frame/sidebar/#2", "kelp-frame/sidebar/#3",
                                             "kelp-frame/sidebar/#3/#0"}));
  EXPECT_EQ(list[3].parent, 1u);
  EXPECT_EQ(list[6].parent, 5u);
  EXPECT_FALSE(list[0].parent);
}

// A segment appended to the path buffer, also where the buffer has to grow for it.
TEST(Flatten, KeyPathSegmentsAppendToTheBuffer) {
  struct Case {
    std::string path;
    std::optional<std::string> key;
    std::uint64_t index;
    std::string expected;
  };
  const std::string long_key(40, 'k');
  const std::vector<Case> cases = {
      {"", "kelp-frame", 0, "kelp-frame"},
      {"kelp-frame", "sidebar", 3, "kelp-frame/sidebar"},
      {"kelp-frame", "", 0, "kelp-frame/"},
      {"", "", 0, ""},
      {"kelp-frame/a", std::nullopt, 12, "kelp-frame/a/#12"},
      {"", std::nullopt, 0, "#0"},
      {"kelp-frame", long_key, 0, "kelp-frame/" + long_key},
  };
  for (const Case& c : cases) {
    std::string buffer = c.path;
    buffer.shrink_to_fit();  // full: the longer segments make it grow
    key_path::push(buffer, c.key, c.index);
    EXPECT_EQ(buffer, c.expected) << c.path << " + " << c.key.value_or("(none)");
    EXPECT_EQ(key_path::join(c.path, c.key, c.index), c.expected);
  }
}

// The segment is copied in words and halves by its length: every length up to past the
// longest copied so, and every digit count of an index, against plain concatenation.
TEST(Flatten, KeyPathSegmentsOfEveryLengthMatchConcatenation) {
  const auto joined = [](const std::string& parent, const std::string& segment) {
    return parent.empty() ? segment : parent + "/" + segment;
  };
  for (const std::string parent : {"", "kelp-frame", "kelp-frame/a-longer-parent-path"}) {
    for (std::size_t n = 0; n <= 40; ++n) {
      std::string key;
      for (std::size_t i = 0; i < n; ++i) key.push_back(static_cast<char>('a' + i % 26));
      std::string buffer = parent;
      key_path::push(buffer, key, 0);
      EXPECT_EQ(buffer, joined(parent, key)) << parent << " + key of " << n;
    }
    for (const std::uint64_t index : {std::uint64_t{0}, std::uint64_t{7}, std::uint64_t{10}, std::uint64_t{99},
                                      std::uint64_t{12345}, std::numeric_limits<std::uint64_t>::max()}) {
      std::string buffer = parent;
      key_path::push(buffer, std::nullopt, index);
      EXPECT_EQ(buffer, joined(parent, "#" + std::to_string(index))) << parent << " + index " << index;
    }
  }
}

// A path is matched against a parent and a segment without being made: exactly the
// path the push makes answers yes, and a change anywhere, in the parent, the separator or
// the segment, or a path one byte longer or shorter, answers no.
TEST(Flatten, APathMatchesAParentAndSegmentOnlyAsPushed) {
  struct Case {
    std::string parent;
    std::optional<std::string> key;
    std::uint64_t index;
  };
  const std::vector<Case> cases = {
      {"", "kelp-frame", 0},    {"kelp-frame", "sidebar", 3},
      {"kelp-frame", "", 0},    {"kelp-frame/a", std::nullopt, 12},
      {"", std::nullopt, 0},    {"kelp-frame/s17/r3", std::nullopt, 0},
      {"kelp-frame", "r42", 0}, {"kelp-frame/a-longer-parent-path", std::string(40, 'k'), 0},
  };
  for (const Case& c : cases) {
    const key_path::Segment segment(c.key, c.index);
    const std::string pushed = key_path::join(c.parent, c.key, c.index);
    EXPECT_TRUE(key_path::is_pushed(pushed, c.parent, segment.view())) << pushed;
    for (std::size_t at = 0; at < pushed.size(); ++at) {
      std::string changed = pushed;
      changed[at] = changed[at] == 'x' ? 'y' : 'x';
      EXPECT_FALSE(key_path::is_pushed(changed, c.parent, segment.view())) << changed << " at " << at;
    }
    EXPECT_FALSE(key_path::is_pushed(pushed + "0", c.parent, segment.view())) << pushed;
    if (!pushed.empty()) {
      EXPECT_FALSE(key_path::is_pushed(pushed.substr(0, pushed.size() - 1), c.parent, segment.view())) << pushed;
    }
  }
}

// Two elements hold one shared list: each flattens its entries without taking anything
// from them, so both get whole nodes, the entries keep their parts, and the text records
// are shared rather than copied.
TEST(Flatten, EntriesOfASharedListAreBorrowedWhole) {
  const el::Color blue{0, 0, 1, 1};
  const el::Rc<el::SharedChildren> list =
      shared({El::text("hello").key("t"), El::group().key("g").background(blue).child(El::text("inner"))});
  Window w;
  w.commit(El::group()
               .child(El::group().key("a").shared_children(list))
               .child(El::group().key("b").shared_children(list).child(El::group().key("own"))));
  const El& text = list->items[0];
  const El& group = list->items[1];
  EXPECT_EQ(text.key(), "t");
  EXPECT_EQ(group.key(), "g");
  ASSERT_EQ(group.children().size(), 1u);
  EXPECT_EQ(group.paint().background, blue);
  for (const char* holder : {"kelp-frame/#0/a", "kelp-frame/#0/b"}) {
    const std::string at(holder);
    EXPECT_TRUE(w.at(at + "/t").text.same_record(text.text_record())) << holder;
    EXPECT_EQ(w.at(at + "/t").key, "t") << holder;
    EXPECT_EQ(paint_of(w.at(at + "/g")).background, blue) << holder;
    EXPECT_TRUE(w.at(at + "/g/#0").text.same_record(group.children()[0].text_record())) << holder;
  }
  EXPECT_EQ(w.at("kelp-frame/#0/b/own").parent, std::optional<std::uint32_t>(6));
}

TEST(Flatten, IdsStayWithTheirKeyPathsAcrossCommits) {
  Window w;
  const auto view = [](bool inserted) {
    El col = El::column();
    if (inserted) col = std::move(col).child(El::group().key("new")).child(El::group());
    return std::move(col).child(El::group().key("kept")).child(El::text("unkeyed"));
  };
  w.commit(view(false));
  const NodeId root = w.at("kelp-frame/#0").id;
  const NodeId kept = w.at("kelp-frame/#0/kept").id;
  const NodeId unkeyed = w.at("kelp-frame/#0/#1").id;

  w.commit(view(false));
  EXPECT_EQ(w.at("kelp-frame/#0").id, root);
  EXPECT_EQ(w.at("kelp-frame/#0/kept").id, kept);
  EXPECT_EQ(w.at("kelp-frame/#0/#1").id, unkeyed);

  // Two siblings inserted in front: the keyed node keeps its id, the unkeyed
  // one is now "#3", a new path with a new id.
  w.commit(view(true));
  EXPECT_EQ(w.at("kelp-frame/#0/kept").id, kept);
  EXPECT_NE(w.at("kelp-frame/#0/#3").id, unkeyed);
  // The sibling now at "#1" got the id that path was given first.
  EXPECT_EQ(w.at("kelp-frame/#0/#1").id, unkeyed);

  std::set<NodeId> ids;
  for (const FlatNode& n : w.retained.list) ids.insert(n.id);
  EXPECT_EQ(ids.size(), w.retained.list.size());
}

TEST(Flatten, TakingOverAPreviousNodeReusesItsPathString) {
  Window w;
  // A path longer than any in-place string, so its buffer is on the heap.
  const std::string key = "a-key-long-enough-for-the-heap";
  w.commit(El::group().key(key));
  const char* before = w.at("kelp-frame/" + key).key_path.data();
  w.commit(El::group().key(key));
  EXPECT_EQ(w.at("kelp-frame/" + key).key_path.data(), before);
}

// A node that takes over one with its own key shares that node's key block; one whose
// path matches a node with another key, or none, holds its own key. A key may hold "/",
// so equal paths do not make equal keys.
TEST(Flatten, ANodeTakingOverOneWithItsKeySharesItsKeyBlock) {
  struct Case {
    const char* name;
    El first;
    El next;
    std::string path;
    std::optional<std::string> key;
    bool shared;
  };
  Case cases[] = {
      {"the same key", El::group().key("a"), El::group().key("a"), "kelp-frame/a", "a", true},
      {"a key with a slash, where a child had the last part",
       El::group().key("x").child(El::group().key("a").child(El::group().key("b"))),
       El::group().key("x").child(El::group().key("a/b")), "kelp-frame/x/a/b", "a/b", false},
      {"a key that reads as a sibling index", El::group(), El::group().key("#0"), "kelp-frame/#0", "#0", false},
      {"no key where the previous node had one", El::group().key("#0"), El::group(), "kelp-frame/#0", std::nullopt,
       false},
  };
  for (Case& c : cases) {
    Window w;
    w.commit(std::move(c.first));
    const OwnKey before = w.at(c.path).key;
    const NodeId id = w.at(c.path).id;
    w.commit(std::move(c.next));
    const FlatNode& n = w.at(c.path);
    EXPECT_EQ(n.id, id) << c.name;  // taken over
    EXPECT_EQ(n.key, c.key) << c.name;
    EXPECT_EQ(n.key && n.key.block_address() == before.block_address(), c.shared) << c.name;
  }
}

// One row of the trees below: an optional key, a text, a background and a width.
struct RowSpec {
  std::optional<std::string> key;
  std::string text;
  float shade = 0.1f;
  float width = 40;
};

El rows_view(const std::vector<RowSpec>& rows) {
  El column = El::column().key("rows").gap(2);
  for (const RowSpec& r : rows) {
    El row = El::group().height(24).background({r.shade, r.shade, r.shade, 1}).child(El::text(r.text).width(r.width));
    if (r.key) row = std::move(row).key(*r.key);
    column = std::move(column).child(std::move(row));
  }
  return El::group().key("kelp-frame").child(std::move(column));
}

// What a flatten made, read back: the list and the layout records it marked dirty.
struct Made {
  Flattened flattened;
  std::vector<std::uint32_t> dirty;
};

Made flatten_rows(Retained& r, const std::vector<RowSpec>& rows) {
  Flattened f = flatten_root(r, rows_view(rows), 1.0f, {});
  std::vector<std::uint32_t> dirty = r.store.dirty();
  std::ranges::sort(dirty);
  return {.flattened = std::move(f), .dirty = std::move(dirty)};
}

// A flatten against the window's previous list takes nodes over (by position where the
// path is the one at the cursor, else through the id) and shares their records; what it
// makes must not depend on that. The second tree of each pair is flattened against a
// window that committed the first, against a twin whose previous nodes may not be taken
// over, and into an empty window: every node agrees with the empty window's in all but
// its id and layout slot, and with the twin's in its id, its layout slot and the layout
// records marked dirty.
TEST(Flatten, TakingNodesOverChangesNothingTheFlattenMakes) {
  const std::vector<RowSpec> base = {{"a", "alpha"}, {"b", "beta"}, {std::nullopt, "gamma"}, {"d", "delta"}};
  struct Case {
    const char* name;
    std::vector<RowSpec> next;
  };
  const Case cases[] = {
      {"unchanged", base},
      {"one text changed", {{"a", "alpha"}, {"b", "BETA"}, {std::nullopt, "gamma"}, {"d", "delta"}}},
      {"keyed insert", {{"a", "alpha"}, {"new", "new"}, {"b", "beta"}, {std::nullopt, "gamma"}, {"d", "delta"}}},
      {"keyed remove", {{"a", "alpha"}, {std::nullopt, "gamma"}, {"d", "delta"}}},
      {"keyed move", {{"d", "delta"}, {"a", "alpha"}, {"b", "beta"}, {std::nullopt, "gamma"}}},
      {"unkeyed insert in front",
       {{std::nullopt, "front"}, {"a", "alpha"}, {"b", "beta"}, {std::nullopt, "gamma"}, {"d", "delta"}}},
      {"style change", {{"a", "alpha"}, {"b", "beta", 0.1f, 60}, {std::nullopt, "gamma"}, {"d", "delta"}}},
      {"paint change", {{"a", "alpha"}, {"b", "beta", 0.7f}, {std::nullopt, "gamma"}, {"d", "delta"}}},
      // Paths a keyed and an unkeyed node share, and keys holding the separator.
      {"a key that reads as the index", {{"a", "alpha"}, {"b", "beta"}, {"#2", "gamma"}, {"d", "delta"}}},
      {"keys holding the separator", {{"a/b", "alpha"}, {"b", "beta"}, {std::nullopt, "gamma"}, {"a", "delta"}}},
  };
  for (const Case& c : cases) {
    Retained taking;
    Retained twin;
    for (Retained* r : {&taking, &twin}) install(*r, flatten_rows(*r, base).flattened);
    twin.memo_table->position_limit = 0;  // no previous node is matched, by position or by id
    Retained empty;
    const Made taken = flatten_rows(taking, c.next);
    const Made untaken = flatten_rows(twin, c.next);
    const Made fresh = flatten_rows(empty, c.next);
    const FlatList& list = taken.flattened.list;
    ASSERT_EQ(list.size(), fresh.flattened.list.size()) << c.name;
    ASSERT_EQ(list.size(), untaken.flattened.list.size()) << c.name;
    EXPECT_FALSE(taken.flattened.pairs.empty()) << c.name;
    EXPECT_TRUE(untaken.flattened.pairs.empty()) << c.name;
    EXPECT_EQ(taken.dirty, untaken.dirty) << c.name;
    for (std::size_t i = 0; i < list.size(); ++i) {
      const FlatNode& n = list[i];
      const FlatNode& f = fresh.flattened.list[i];
      const FlatNode& u = untaken.flattened.list[i];
      const std::string where = std::string(c.name) + ", " + n.key_path;
      EXPECT_EQ(n.id, u.id) << where;
      EXPECT_EQ(n.layout_slot, u.layout_slot) << where;
      EXPECT_EQ(n.key_path, f.key_path) << where;
      EXPECT_EQ(n.key, f.key) << where;
      EXPECT_EQ(n.parent, f.parent) << where;
      EXPECT_EQ(n.role, f.role) << where;
      EXPECT_EQ(n.text ? n.text->text : "", f.text ? f.text->text : "") << where;
      EXPECT_EQ(paint_of(n).background, paint_of(f).background) << where;
      EXPECT_EQ(bool(n.props), bool(f.props)) << where;
      EXPECT_EQ(bool(n.visual), bool(f.visual)) << where;
      EXPECT_TRUE(taking.store.node(n.layout_slot).style.equals(empty.store.node(f.layout_slot).style)) << where;
      EXPECT_EQ(taking.store.node(n.layout_slot).child_count(), empty.store.node(f.layout_slot).child_count()) << where;
    }
  }
}

TEST(Flatten, ANodeWithAnEditStateKeepsItsIdButIsNeverTakenOver) {
  Window w;
  const auto view = [] { return El::text_input(el::EditState{}, el::TextStyle{}).key("field"); };
  w.commit(view());
  const NodeId id = w.at("kelp-frame/field").id;
  Retained& r = w.retained;
  const Flattened f = flatten_root(r, El::group().key("kelp-frame").child(view()), 1.0f, {});
  EXPECT_EQ(f.list[1].id, id);
  EXPECT_EQ(f.pairs, (std::vector<std::pair<std::uint32_t, std::uint32_t>>{{0, 0}}));
  EXPECT_EQ(r.list[1].key_path, "kelp-frame/field");  // not taken
}

TEST(Flatten, AnEmptyKeyPathNeverTakesAPreviousNodeOver) {
  Retained r;
  install(r, flatten_root(r, El::group().key(""), 1.0f, {}));
  const NodeId id = r.list[0].id;
  const Flattened f = flatten_root(r, El::group().key(""), 1.0f, {});
  EXPECT_EQ(f.list[0].id, id);
  EXPECT_TRUE(f.pairs.empty());
}

TEST(Flatten, PresenceModesAndInheritedFlags) {
  struct Case {
    PresenceMode received;
    bool presence;
    bool anchored;
    PresenceMode mode;
  };
  constexpr PresenceMode own = PresenceMode::own, with_row = PresenceMode::with_row, as_row = PresenceMode::as_row;
  const Case cases[] = {{own, false, false, own},        {with_row, true, false, as_row}, {with_row, false, false, with_row},
                        {as_row, true, false, as_row},   {as_row, false, true, own},      {with_row, true, true, own},
                        {with_row, false, true, with_row}};
  for (const Case& c : cases) {
    Retained r;
    El e = El::group().key("x");
    if (c.presence) e = std::move(e).presence({});
    if (c.anchored) e = std::move(e).anchored({.key = "elsewhere"});
    FlattenContext cx{.previous = r.list, .id_map = r.id_map, .path_map = r.path_map, .id_counter = r.next_id};
    FlatList list;
    std::string path;
    r.store.begin_commit();
    flatten(std::move(e), FlattenArgs{.presence_mode = c.received}, path, r.store, list, cx);
    EXPECT_EQ(list[0].presence_mode, c.mode) << int(c.received) << c.presence << c.anchored;
  }

  Window w;
  w.commit(El::group().key("outer").inert().instant().child(El::group().key("inner").child(El::group().key("leaf"))));
  EXPECT_TRUE(w.at("kelp-frame/outer/inner/leaf").inert);
  EXPECT_TRUE(w.at("kelp-frame/outer/inner/leaf").instant);
  EXPECT_FALSE(w.at("kelp-frame").inert);
}

// Every attribute the node copies from its element reaches it, in the commit that makes
// the node and in the next, which takes the previous node over; a sibling without the
// attribute keeps the node's default.
TEST(Flatten, EachAttributeOfTheElementReachesItsNode) {
  struct Case {
    const char* name;
    El (*set)(El);
    bool (*holds)(const FlatNode&);
  };
  const Case cases[] = {
      {"role", [](El e) { return std::move(e).role("list"); }, [](const FlatNode& n) { return n.role == "list"; }},
      {"spring", [](El e) { return std::move(e).spring(0.5f, 0.25f); },
       [](const FlatNode& n) { return n.spring_duration == 0.5f && n.spring_bounce == 0.25f; }},
      {"scale", [](El e) { return std::move(e).scale(0.5f); }, [](const FlatNode& n) { return n.scale == 0.5f; }},
      {"loop rate", [](El e) { return std::move(e).loop_rate(2.0f); },
       [](const FlatNode& n) { return n.loop_rate == 2.0f; }},
      {"hidden", [](El e) { return std::move(e).hidden(); }, [](const FlatNode& n) { return n.hidden; }},
      {"selection scope", [](El e) { return std::move(e).selection_scope(); },
       [](const FlatNode& n) { return n.selection_scope; }},
      {"ime target", [](El e) { return std::move(e).ime_target(); }, [](const FlatNode& n) { return n.ime_target; }},
      {"quiet entry",
       [](El e) {
         e.flags_mut().quiet_entry = true;
         return e;
       },
       [](const FlatNode& n) { return n.quiet_entry; }},
      {"streaming",
       [](El e) {
         e.flags_mut().streaming = true;
         return e;
       },
       [](const FlatNode& n) { return n.streaming; }},
      {"growth hold",
       [](El e) {
         e.flags_mut().growth_hold = true;
         return e;
       },
       [](const FlatNode& n) { return n.growth_hold; }},
      {"secondary mark",
       [](El e) {
         e.flags_mut().secondary_mark = true;
         return e;
       },
       [](const FlatNode& n) { return n.secondary_mark; }},
      {"marks",
       [](El e) {
         e.flags_mut().mark = 1;
         e.flags_mut().mark_b = 3;
         return e;
       },
       [](const FlatNode& n) { return n.mark == 1 && n.mark_b == 3; }},
  };
  for (const Case& c : cases) {
    Retained r;
    for (std::size_t commit = 0; commit < 2; ++commit) {
      Flattened f = flatten_root(
          r, El::group().key("kelp-frame").child(c.set(El::group().key("x"))).child(El::group().key("plain")), 1.0f,
          {});
      ASSERT_EQ(f.list.size(), 3u) << c.name;
      EXPECT_EQ(f.pairs.size(), commit == 0 ? 0u : 3u) << c.name << ": the second commit takes every node over";
      const FlatNode& x = f.list[1];
      EXPECT_EQ(x.key_path, "kelp-frame/x") << c.name;
      EXPECT_EQ(x.key, "x") << c.name;
      EXPECT_TRUE(c.holds(x)) << c.name << ", commit " << commit;
      EXPECT_FALSE(c.holds(f.list[2])) << c.name << ", commit " << commit;
      install(r, std::move(f));
    }
  }
}

// What lies inside a row of a following stack moves with that row: as part of it, or as a
// row of the stack itself when the row has presence. Under a stack that does not follow,
// everything moves on its own.
TEST(Flatten, WhatLiesInsideARowOfAFollowingStackMovesWithTheRow) {
  struct Case {
    bool stack_follows;
    bool row_presence;
    PresenceMode inside_mode;
  };
  const Case cases[] = {{true, false, PresenceMode::with_row},
                        {true, true, PresenceMode::as_row},
                        {false, false, PresenceMode::own},
                        {false, true, PresenceMode::own}};
  for (const Case& c : cases) {
    El row = El::group().key("row");
    if (c.row_presence) row = std::move(row).presence({});
    El stack = El::column().key("stack");
    if (c.stack_follows) stack = std::move(stack).follow({});
    Window w;
    w.commit(std::move(stack).child(std::move(row).child(El::group().key("inside"))));
    const std::string where = std::to_string(c.stack_follows) + std::to_string(c.row_presence);
    EXPECT_EQ(w.at("kelp-frame/stack").presence_mode, PresenceMode::own) << where;
    EXPECT_EQ(w.at("kelp-frame/stack/row").presence_mode, PresenceMode::own) << where;
    EXPECT_EQ(w.at("kelp-frame/stack/row/inside").presence_mode, c.inside_mode) << where;
  }
}

TEST(Flatten, LayoutBordersAreSnappedToDevicePixels) {
  struct Case {
    float width, scale, points;
  };
  for (const Case& c : {Case{0.3f, 2, 0.5f}, Case{1.49f, 2, 1.0f}, Case{1.495f, 2, 1.5f}, Case{0, 2, 0}}) {
    Retained r;
    install(r, flatten_root(r, El::group().border(c.width, {}).border_in_layout(), c.scale, {}));
    const auto full = r.store.node(r.list[0].layout_slot).style.expand();
    EXPECT_FLOAT_EQ(full.border.left.value, c.points) << c.width;
    EXPECT_FLOAT_EQ(full.border.top.value, c.points) << c.width;
  }
}

TEST(Flatten, HorizontalScrollViewportsLayTheirContentOutInARow) {
  struct Case {
    el::ScrollAxes axes;
    int children;
    bool row;
    box_layout::Unit child_width;
    std::uint8_t child_align;  // 9: unset
    float child_shrink;
  };
  const Case cases[] = {
      {el::ScrollAxes::Horizontal, 1, true, box_layout::Unit::Content, 9, 0},
      {el::ScrollAxes::Both, 1, true, box_layout::Unit::Content, 3, 0},
      {el::ScrollAxes::Horizontal, 2, true, box_layout::Unit::Content, 9, 0},
      {el::ScrollAxes::Both, 2, false, box_layout::Unit::Content, 3, 0},
      {el::ScrollAxes::Vertical, 1, false, box_layout::Unit::Auto, 9, El::group().style().expand().flex_shrink},
  };
  for (const Case& c : cases) {
    El scroller = El::column().scroll(el::ScrollKind::Plain, c.axes);
    for (int i = 0; i < c.children; ++i) scroller = std::move(scroller).child(El::group());
    Retained r;
    install(r, flatten_root(r, std::move(scroller), 1.0f, {}));
    const auto outer = r.store.node(r.list[0].layout_slot).style.expand();
    const auto inner = r.store.node(r.list[1].layout_slot).style.expand();
    EXPECT_EQ(outer.flex_direction == box_layout::FlexDirection::Row, c.row) << int(c.axes) << c.children;
    EXPECT_EQ(inner.size.width.unit, c.child_width) << int(c.axes) << c.children;
    EXPECT_EQ(inner.align_self.keyword, c.child_align) << int(c.axes) << c.children;
    EXPECT_EQ(inner.flex_shrink, c.child_shrink) << int(c.axes) << c.children;
  }
}

TEST(Flatten, AnAnchoredNodeInheritsTheContextOfItsAnchor) {
  Retained r;
  FlatList list(2);
  list[0].key = "button";
  list[0].context = Rc<NodeContext>::make(NodeContext{.text_style = el::TextStyle{.size = 20}});
  list[1].context = Rc<NodeContext>::make(NodeContext{});
  EXPECT_TRUE(context_for_node(std::string("button"), 1, list).same_record(list[0].context));
  EXPECT_TRUE(context_for_node(std::nullopt, 1, list).same_record(list[1].context));
  EXPECT_TRUE(context_for_node(std::string("nothing"), 1, list).same_record(list[1].context));
  EXPECT_FALSE(context_for_node(std::nullopt, std::nullopt, list));
}

TEST(Flatten, NoVisualRecordForDefaultAttributesAndOneForAnAnchor) {
  Window w;
  w.commit(El::group().child(El::group().key("menu").anchored({.key = "button"})));
  EXPECT_FALSE(w.at("kelp-frame/#0").visual);
  ASSERT_TRUE(w.at("kelp-frame/#0/menu").visual);
  EXPECT_EQ(w.at("kelp-frame/#0/menu").anchor_key(), "button");
}

// Each attribute the visual record holds for the later phases reaches the node's record
// alone (every other attribute at its default), and a plain element gets no record.
TEST(Flatten, TheVisualRecordCarriesEachAttributeOfTheElement) {
  using Check = bool (*)(const el::VisualRecord&);
  struct Case {
    const char* name;
    El (*build)();
    Check holds;  // none: the node has no visual record
  };
  const Case cases[] = {
      {"plain", [] { return El::group(); }, nullptr},
      {"label", [] { return El::group().label("name"); }, [](const el::VisualRecord& v) { return v.label == "name"; }},
      {"further text", [] { return El::group().further_text(0, "more"); },
       [](const el::VisualRecord& v) { return v.second_text == "more"; }},
      {"disabled", [] { return El::group().element_flag(true); },
       [](const el::VisualRecord& v) { return v.access.disabled; }},
      {"spring", [] { return El::group().spring(0.5f, 0.25f); },
       [](const el::VisualRecord& v) {
         return v.spring_spec && v.spring_spec->duration == 0.5f && v.spring_spec->bounce == 0.25f && !v.matched_spring;
       }},
      {"growth", [] { return El::group().growth({.reveal_limit = 3}); },
       [](const el::VisualRecord& v) { return v.growth && v.growth->reveal_limit == 3; }},
      {"fill", [] { return El::group().width(7).fill(2); },
       [](const el::VisualRecord& v) { return v.pre_fill && v.pre_fill->weight == 2 && v.pre_fill->style.width == 7; }},
  };
  for (const Case& c : cases) {
    Window w;
    w.commit(El::column().child(c.build()));
    const FlatNode& n = w.at("kelp-frame/#0/#0");
    ASSERT_EQ(static_cast<bool>(n.visual), c.holds != nullptr) << c.name;
    if (c.holds) {
      EXPECT_TRUE(c.holds(*n.visual)) << c.name;
    }
  }
}

// Scene labels reach the descendants that set none of their own, whatever else they hold.
TEST(Flatten, SceneLabelsAreInheritedByDescendantsWithoutTheirOwn) {
  El labelled = El::group();
  labelled.visual_mut().inherited_scene_labels = {"scene", ""};
  El own = El::group().label("own labels");
  own.visual_mut().inherited_scene_labels = {"other", ""};
  Window w;
  w.commit(
      std::move(labelled).child(El::group().child(El::group().label("x"))).child(std::move(own).child(El::group())));
  const std::array<std::string_view, 2> scene{"scene", ""};
  const std::array<std::string_view, 2> other{"other", ""};
  ASSERT_TRUE(w.at("kelp-frame/#0/#0").visual);
  EXPECT_EQ(w.at("kelp-frame/#0/#0").visual->inherited_scene_labels, scene);
  ASSERT_TRUE(w.at("kelp-frame/#0/#0/#0").visual);
  EXPECT_EQ(w.at("kelp-frame/#0/#0/#0").visual->inherited_scene_labels, scene);
  EXPECT_EQ(w.at("kelp-frame/#0/#0/#0").visual->label, "x");
  ASSERT_TRUE(w.at("kelp-frame/#0/#1").visual);
  EXPECT_EQ(w.at("kelp-frame/#0/#1").visual->inherited_scene_labels, other);
  ASSERT_TRUE(w.at("kelp-frame/#0/#1/#0").visual);
  EXPECT_EQ(w.at("kelp-frame/#0/#1/#0").visual->inherited_scene_labels, other);
}

TEST(Flatten, APaintRecordOnlyForPropertiesAwayFromTheirDefaults) {
  struct Case {
    const char* name;
    El element;
    bool record;
  };
  Case cases[] = {
      {"plain group", El::group(), false},
      {"background", El::group().background({0, 0, 1, 1}), true},
      {"transparent", El::group().opacity(0), true},
      {"clip only", El::group().clip(), true},
  };
  for (Case& c : cases) {
    const el::PaintProps declared = c.element.paint();
    const Rc<el::PaintProps> own = c.element.paint_record();
    Window w;
    const FlatNode& n = w.commit(std::move(c.element))[1];
    EXPECT_EQ(static_cast<bool>(n.props), c.record) << c.name;
    EXPECT_TRUE(node_props_eq(paint_of(n), declared)) << c.name;
    // The element's own record goes into the node whole, not copied.
    EXPECT_EQ(n.props && n.props.same_record(own), c.record) << c.name;
  }
}

TEST(Flatten, ANodeTakingOverOneWithIdenticalPaintSharesItsRecord) {
  const el::Color blue{0, 0, 1, 1};
  const el::Color red{1, 0, 0, 1};
  struct Case {
    const char* name;
    El next;
    bool shared;
    el::Color background;
  };
  Case cases[] = {
      {"the same background", El::group().key("a").background(blue), true, blue},
      {"another background", El::group().key("a").background(red), false, red},
      {"another key", El::group().key("b").background(blue), false, blue},
  };
  for (Case& c : cases) {
    Window w;
    w.commit(El::group().key("a").background(blue));
    const Rc<el::PaintProps> first = w.at("kelp-frame/a").props;
    const std::string path = std::string("kelp-frame/") + *c.next.key();
    w.commit(std::move(c.next));
    EXPECT_EQ(w.at(path).props.same_record(first), c.shared) << c.name;
    EXPECT_EQ(paint_of(w.at(path)).background, c.background) << c.name;
    EXPECT_EQ(first->background, blue) << c.name;
  }
}

// Any property that differs, one bit of a float's sign included, makes a record of its
// own; the very same decoration record does not.
TEST(Flatten, AnyPaintPropertyThatDiffersGivesTheNodeARecordOfItsOwn) {
  using Change = void (*)(el::PaintProps&);
  struct Case {
    const char* name;
    Change change;
    bool shared;
  };
  const Case cases[] = {
      {"nothing", [](el::PaintProps&) {}, true},
      {"background", [](el::PaintProps& p) { p.background.a = 0.5f; }, false},
      {"border colour", [](el::PaintProps& p) { p.border_color.r = 1; }, false},
      {"second further colour", [](el::PaintProps& p) { p.further_colors[1].b = 1; }, false},
      {"last corner radius", [](el::PaintProps& p) { p.radii[3] = 4; }, false},
      {"border width", [](el::PaintProps& p) { p.border_width = 1; }, false},
      {"a decoration", [](el::PaintProps& p) { p.decoration = Rc<el::Decoration>::make(el::Decoration{}); }, false},
      {"opacity", [](el::PaintProps& p) { p.opacity = 0.5f; }, false},
      {"second factor", [](el::PaintProps& p) { p.factors[1] = 2; }, false},
      {"blur", [](el::PaintProps& p) { p.blur = 3; }, false},
      {"offset y", [](el::PaintProps& p) { p.offset[1] = 1; }, false},
      {"rotation of minus zero", [](el::PaintProps& p) { p.rotation = -0.0f; }, false},
      {"trailing", [](el::PaintProps& p) { p.trailing = 1; }, false},
  };
  const el::Color blue{0, 0, 1, 1};
  const auto element = [&](Change change) {
    El e = El::group().key("a").background(blue);
    change(e.paint_mut());
    return e;
  };
  for (const Case& c : cases) {
    Window w;
    w.commit(element([](el::PaintProps&) {}));
    const Rc<el::PaintProps> first = w.at("kelp-frame/a").props;
    El next = element(c.change);
    const el::PaintProps declared = next.paint();
    w.commit(std::move(next));
    EXPECT_EQ(w.at("kelp-frame/a").props.same_record(first), c.shared) << c.name;
    EXPECT_TRUE(node_props_eq(paint_of(w.at("kelp-frame/a")), declared)) << c.name;
  }
}

// An icon borrowed from a shared child list takes the window's colour in a copy of its
// paint record: the list's element, which other holders read, keeps its own record.
TEST(Flatten, ABorrowedIconIsTintedInACopyOfItsRecord) {
  static const text::IconSource kSquare{"<rect width=\"16\" height=\"16\"/>", 16};
  const el::Color ink{0.2f, 0.4f, 0.6f, 1};
  const el::Rc<el::SharedChildren> list = shared({El::icon(kSquare, 16).key("i")});
  const Rc<el::PaintProps> declared = list->items[0].paint_record();
  ASSERT_TRUE(declared && declared->decoration);
  const el::Color untinted = declared->decoration->icon_tint;
  Retained retained;
  install(retained, flatten_root(retained, El::group().key("kelp-frame").shared_children(list), 1.0f, ink));
  const FlatNode& node = retained.list.at(1);
  ASSERT_TRUE(node.props && node.props->decoration);
  EXPECT_EQ(node.props->decoration->icon_tint, ink);
  EXPECT_FALSE(node.props.same_record(declared));
  EXPECT_TRUE(list->items[0].paint_record().same_record(declared));
  EXPECT_EQ(declared->decoration->icon_tint, untinted);
}

// An icon that sets no tint of its own takes the window's foreground colour, in the
// steady commit that takes the previous node over as in the first; its own colour wins.
TEST(Flatten, AnIconTakesTheWindowColourInEveryCommit) {
  static const text::IconSource kSquare{"<rect width=\"16\" height=\"16\"/>", 16};
  const el::Color ink{0.2f, 0.4f, 0.6f, 1};
  const el::Color red{1, 0, 0, 1};
  struct Case {
    const char* name;
    bool own_colour;
    el::Color tint;
  };
  const Case cases[] = {{"no colour of its own", false, ink}, {"a colour of its own", true, red}};
  for (const Case& c : cases) {
    Retained retained;
    for (int commit = 0; commit < 2; ++commit) {
      El icon = El::icon(kSquare, 16).key("i");
      if (c.own_colour) icon = std::move(icon).color(red);
      install(retained, flatten_root(retained, El::group().key("kelp-frame").child(std::move(icon)), 1.0f, ink));
      const FlatNode& node = retained.list.at(1);
      ASSERT_EQ(node.key_path, "kelp-frame/i") << c.name;
      ASSERT_TRUE(node.props && node.props->decoration) << c.name;
      EXPECT_EQ(node.props->decoration->icon_tint, c.tint) << c.name << ", commit " << commit;
    }
  }
}

TEST(Flatten, ASecureTextIsMaskedInAPrivateCopy) {
  El e = El::text("hunter2");
  e.text_mut().secure = 1;
  const el::Rc<el::TextBody> held = e.text_record();
  Window w;
  w.commit(std::move(e));
  const FlatNode& n = w.at("kelp-frame/#0");
  EXPECT_EQ(held->text, "hunter2");
  EXPECT_EQ(n.text->text, el::kSecureMask);
  ASSERT_TRUE(w.retained.store.ids().contains(n.id));
}

// The flatten fills the spare list's storage, and the install hands the replaced list's
// storage to the spare, unless the spare holds the larger block already: the apply
// moves the replaced list's storage there before it installs.
TEST(Flatten, TheListsStorageIsKeptFromCommitToCommit) {
  struct Case {
    const char* name;
    bool apply_took_the_list;
  };
  const Case cases[] = {{"the install keeps the replaced list", false},
                        {"the apply moved the replaced list into the spare", true}};
  const auto view = [] {
    El col = El::column();
    for (int i = 0; i < 40; ++i) col = std::move(col).child(El::group());
    return El::group().key("kelp-frame").child(std::move(col));
  };
  for (const Case& c : cases) {
    Retained r;
    install(r, flatten_root(r, view(), 1.0f, {}));
    const FlatNode* const replaced_storage = r.list.data();
    Flattened next = flatten_root(r, view(), 1.0f, {});
    if (c.apply_took_the_list) r.spare = std::move(r.list);
    install(r, std::move(next));
    EXPECT_EQ(r.spare.data(), replaced_storage) << c.name;
    const Flattened third = flatten_root(r, view(), 1.0f, {});
    EXPECT_EQ(third.list.data(), replaced_storage) << c.name;
  }
}

// The child lists of the elements the flatten consumes go back to the thread's kept
// lists, and the next build of the view appends its children to them. On a thread of its
// own, whose kept lists start empty.
TEST(Flatten, TheChildListsItConsumesServeTheNextBuild) {
  const auto column = [] { return El::column().child(El::group()).child(El::group()).child(El::group()); };
  std::thread([&] {
    Retained r;
    El first = column();
    const El* const storage = first.children().data();
    const Flattened f = flatten_root(r, El::group().key("kelp-frame").child(std::move(first)), 1.0f, {});
    ASSERT_EQ(f.list.size(), 5u);
    const El next = column();
    EXPECT_EQ(next.children().data(), storage);
    EXPECT_EQ(next.children().size(), 3u);
  }).join();
}

TEST(FlattenDeathTest, ALiveTextWithStyledSpansStops) {
  El e = El::rich_text("live", {el::TextSpan{.start = 0, .end = 2}});
  e.text_mut().live_source = std::make_shared<runtime::live::Live<std::string>>();
  Window w;
  EXPECT_DEATH(w.commit(std::move(e)), "live_text requires plain single-line text; use truncate_fade for overflow");
}

}  // namespace
}  // namespace kelp::commit

// The text-field context menu: where it leaves the caret, which items it
// offers, and what its picks do to the field through the pop-up queue.
#include "kelp/el/el.h"
#include "kelp/el/visual.h"
#include "kelp/fields/field_menu.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "kelp/commit/flat_node.h"
#include "kelp/fields/field_scrolls.h"
#include "kelp/fields/testing/field_tree.h"
#include "kelp/keys/dispatch.h"
#include "kelp/text/layout.h"
#include "kelp/fields/cluster_at_point.h"
#include "kelp/text/positions.h"
#include "kelp/text/text_cx.h"

namespace kelp::field_menu {
namespace {

using fields::testing::FieldSetup;
using fields::testing::edit_of;
using fields::testing::field_tree;

// Eleven ASCII bytes, so a byte offset is also a character position: "hello" is 0 to 5, the space
// is byte 5 and "world" is 6 to 11. The offsets in the cases below rest on this.
constexpr std::string_view kText = "hello world";

// "id" per item, "-" after a disabled one, "*" after a checked one, "|" for a separator.
std::string summary(const window_state::PopupMenu& menu) {
  std::string out;
  for (const window_state::PopupItem& item : menu.items) {
    if (!out.empty()) out += ' ';
    // Any alternative other than MenuItem prints as a bar, so a new kind of item would read as a
    // separator here.
    if (const auto* m = std::get_if<window_state::MenuItem>(&item)) {
      // The disabled mark comes before the checked one: an item with both would read "id-*".
      out += m->id + (m->enabled ? "" : "-") + (m->checked ? "*" : "");
    } else {
      out += '|';
    }
  }
  return out;
}

// Shares one text context between its tests and gives each a tree whose field node carries a real
// layout, so a pointer can be hit-tested against glyph positions.
class FieldMenu : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { cx_ = new text::TextCx({}, "Inter", "Inter"); }
  static void TearDownTestSuite() {
    delete cx_;
    cx_ = nullptr;
  }
  static base::Rc<text::TextLayout> lay(std::string_view text) {
    // The request holds only a pointer to its style; being static, the style keeps a valid address
    // after this call returns.
    static const text::TextStyle style;
    text::LayoutRequest r;
    r.text = text;
    r.style = &style;
    return text::layout(*cx_, r);
  }
  // The field's text-space point just right of the caret before byte `offset`.
  static el::Point point_at(const text::TextLayout& l, std::uint32_t offset) {
    // The 0.1 lands in the left part of the character at `offset`, so choosing the nearest
    // boundary gives `offset` back. y = 1 lies in the first line.
    return {.x = text::caret_position(l, offset).x + 0.1f, .y = 1.0f};
  }
  // The tree with the field laid out, and a spell-check switch on the root when `setting` is given.
  static keys::testing::KeyTree tree(FieldSetup setup, el::EditState state, std::optional<bool> setting = {}) {
    keys::testing::KeyTree t = field_tree(setup, std::move(state));
    // Node 2 is the field. It gets the layout of kText even when `state` holds another text, so a
    // test that uses "ab" either passes no pointer or expects the menu to be refused.
    t.state().nodes[2].text_layout = lay(kText);
    // Three situations: without a value the root has no handler and the menu no switch; true or
    // false installs one that currently stands at that value.
    if (setting) {
      t.state().nodes[0].handlers.make_mut().on_spellcheck_change = el::SpellcheckSetting{
          .on = *setting, .handler = el::states::erase<void(bool, el::Tx&)>([](keys::testing::App& a, bool on, el::Tx&) {
            // Records the value asked for, not the current one: a switch that is on logs
            // "spellcheck off" when picked.
            a.calls.push_back(on ? "spellcheck on" : "spellcheck off");
          })};
    }
    return t;
  }
  static text::TextCx* cx_;
};
text::TextCx* FieldMenu::cx_ = nullptr;

TEST_F(FieldMenu, OpeningPlacesTheCaretAndOffersTheEditItems) {
  struct Case {
    const char* name;
    FieldSetup setup;
    el::EditState before;
    std::optional<std::uint32_t> pointer;  // the byte under the pointer; none: from the keyboard
    bool composing;
    std::optional<bool> setting;
    std::pair<std::uint32_t, std::uint32_t> after;  // anchor, caret
    std::string items;
  };
  // Only cut and copy depend on the selection; paste and select-all stay enabled in each of these
  // cases.
  const std::string edits = "cut copy paste select-all";
  const std::string no_edits = "cut- copy- paste select-all";
  // Both ends of a selection count as inside it: with 0 to 5 selected, byte 5 keeps the selection,
  // while byte 8 collapses it to {8, 8} and so disables cut and copy. The secure field keeps its
  // selection and still has both disabled.
  const std::vector<Case> cases = {
      {"a pointer inside a non-empty selection keeps it", {}, edit_of(std::string(kText), 0, 5), 2, false, {}, {0, 5},
       edits},
      {"a pointer on the selection's end keeps it", {}, edit_of(std::string(kText), 0, 5), 5, false, {}, {0, 5}, edits},
      {"a pointer outside the selection moves the caret there", {}, edit_of(std::string(kText), 0, 5), 8, false, {},
       {8, 8}, no_edits},
      {"a pointer over an empty selection moves the caret", {}, edit_of(std::string(kText), 3, 3), 7, false, {}, {7, 7},
       no_edits},
      {"a secure field's selection offers no cut or copy", {.secure = true, .spellcheck = true},
       edit_of(std::string(kText), 0, 5), std::nullopt, false, {}, {0, 5}, no_edits},
      {"opened from the keyboard the selection stays", {}, edit_of(std::string(kText), 2, 4), std::nullopt, false, {},
       {2, 4}, edits},
      {"during a composition the caret stays", {}, edit_of(std::string(kText), 3, 3), 8, true, {}, {3, 3}, no_edits},
      {"a spell-check switch that is on ends the menu, checked", {}, edit_of(std::string(kText), 3, 3), std::nullopt,
       false, true, {3, 3}, no_edits + " | spellcheck*"},
      {"a spell-check switch that is off ends the menu, unchecked", {}, edit_of(std::string(kText), 3, 3),
       std::nullopt, false, false, {3, 3}, no_edits + " | spellcheck"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    keys::testing::KeyTree t = tree(c.setup, c.before, c.setting);
    // A reference into the application, so the same name sets up the state before open() and reads
    // what open() made of it.
    el::EditState& field = fields::testing::app(t).field;
    if (c.composing) field.composition = el::Composition{.text = "ka"};
    const std::optional<el::Point> local =
        c.pointer ? std::optional(point_at(*t.state().nodes[2].text_layout, *c.pointer)) : std::nullopt;
    runtime::Tx tx;
    // Two separate positions: `local` is in the text's space and decides the caret, while 30 and
    // 70 only say where the menu is anchored.
    ASSERT_TRUE(open(t.state(), "app/field", local, tx, 30.0f, 70.0f));
    EXPECT_EQ(std::pair(field.anchor, field.caret), c.after);
    // Fatal on failure, because front() on an empty queue is undefined.
    ASSERT_EQ(t.state().popups.queue.size(), 1u);
    const window_state::PopupRequest& request = *t.state().popups.queue.front();
    EXPECT_EQ(summary(request.menu), c.items);
    const auto* anchor = std::get_if<window_state::PointAnchor>(&request.anchor);
    ASSERT_NE(anchor, nullptr);
    EXPECT_EQ(std::pair(anchor->x, anchor->y), std::pair(30.0f, 70.0f));
    ASSERT_TRUE(request.field_context.has_value());
    EXPECT_EQ(request.field_context->key, "app/field");
    // The context wants its range in ascending order, while an anchor may lie after its caret.
    // With no misspelled word the range is the selection left by open(), such as 0 to 5, or an
    // empty one such as 8 to 8.
    const std::pair<std::size_t, std::size_t> range{std::min(c.after.first, c.after.second),
                                                    std::max(c.after.first, c.after.second)};
    EXPECT_EQ(std::pair(request.field_context->word_start, request.field_context->word_end), range);
    EXPECT_FALSE(request.field_context->word.has_value());
    EXPECT_TRUE(tx.instant_flag);
    EXPECT_EQ(t.state().interaction_log.lines(), std::vector<std::string>{"field menu app/field"});
  }
}

// A single-line field drawn scrolled left: the press that opens the menu places the caret
// on the character drawn under the pointer.
TEST_F(FieldMenu, APointerInAScrolledFieldPlacesTheCaretWhereTheTextIsDrawn) {
  keys::testing::KeyTree t = tree({}, edit_of(std::string(kText), 3, 3));
  // Remembered scrolls are looked up through the state's own text context, not the fixture's, so
  // it must exist before the next steps.
  t.state().text_cx = std::make_unique<text::TextCx>(std::vector<std::vector<std::uint8_t>>{}, "Inter", "Inter");
  const text::TextLayout& l = *t.state().nodes[2].text_layout;
  const float scroll = text::caret_position(l, 6).x;  // "world" is drawn at the field's left edge
  fields::field_scrolls(t.state().text_cx.get())->remember("app/field", scroll);
  el::Point p = point_at(l, 8);
  // The layout knows nothing of the scroll. Byte 8 is drawn `scroll` further left, and open() has
  // to add that distance back; otherwise this point would fall near the start of "hello".
  p.x -= scroll;
  runtime::Tx tx;
  ASSERT_TRUE(open(t.state(), "app/field", p, tx, 30.0f, 70.0f));
  const el::EditState& field = fields::testing::app(t).field;
  EXPECT_EQ(std::pair(field.anchor, field.caret), std::pair(8u, 8u));
}

TEST_F(FieldMenu, AnUnfocusedFieldTakesTheFocusWithoutTheRing) {
  keys::testing::KeyTree t = tree({}, edit_of("ab", 0, 0));
  t.state().focused_key = "app/ok";
  // The ring is on and the focus is on the button beforehand, so the checks show that open()
  // changed both.
  t.state().key_state.focus.focus_visible = true;
  runtime::Tx tx;
  ASSERT_TRUE(open(t.state(), "app/field", std::nullopt, tx, 0, 0));
  EXPECT_EQ(t.state().focused_key, "app/field");
  EXPECT_FALSE(t.state().key_state.focus.focus_visible);
}

TEST_F(FieldMenu, OnlyALiveBoundFieldOpensAMenu) {
  struct Case {
    const char* name;
    std::string key;
    FieldSetup setup;
    bool hidden;
  };
  const std::vector<Case> cases = {
      {"no node has the key", "app/gone", {}, false},
      {"the node is not a bound field", "app/ok", {}, false},
      {"the field has no binding", "app/field", {.bound = false}, false},
      {"the field is hidden", "app/field", {}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    keys::testing::KeyTree t = tree(c.setup, edit_of("ab", 0, 2));
    t.state().nodes[2].hidden = c.hidden;
    // The focus starts elsewhere so that a focus moved ahead of the refusal would show.
    t.state().focused_key = "app/ok";
    runtime::Tx tx;
    // A refused open leaves no trace: no request in the queue, the focus and selection as they
    // were, and the transaction not marked instant.
    EXPECT_FALSE(open(t.state(), c.key, el::Point{1, 1}, tx, 0, 0));
    EXPECT_TRUE(t.state().popups.queue.empty());
    EXPECT_EQ(t.state().focused_key, "app/ok");
    EXPECT_EQ(std::pair(fields::testing::app(t).field.anchor, fields::testing::app(t).field.caret), std::pair(0u, 2u));
    EXPECT_FALSE(tx.instant_flag);
  }
}

TEST_F(FieldMenu, TheContextMenuKeyOpensItAtTheFieldsBottomLeft) {
  // The menu key and Shift+F10 are two spellings of one request, and both take the ordinary key
  // dispatch to the focused field.
  for (const el::KeyEvent& key : {el::KeyEvent{.key = el::NamedKey::ContextMenu},
                                 el::KeyEvent{.key = el::FunctionKey{10}, .shift = true}}) {
    keys::testing::KeyTree t = tree({}, edit_of(std::string(kText), 1, 3));
    runtime::Tx tx;
    EXPECT_TRUE(focus::dispatch_key(t.state(), key, false, tx));
    ASSERT_EQ(t.state().popups.queue.size(), 1u);
    const auto& anchor = std::get<window_state::PointAnchor>(t.state().popups.queue.front()->anchor);
    // A key has no pointer position, so the field's rectangle supplies the anchor: x0 is its left
    // edge and y1 its bottom. For the same reason the selection 1 to 3 is kept.
    const commit::Rect& r = t.state().nodes[2].rect;
    EXPECT_EQ(std::pair(anchor.x, anchor.y), std::pair(r.x0, r.y1));
    EXPECT_EQ(std::pair(fields::testing::app(t).field.anchor, fields::testing::app(t).field.caret), std::pair(1u, 3u));
  }
}

TEST_F(FieldMenu, PicksActOnTheField) {
  struct Case {
    const char* pick;
    std::string text;
    std::pair<std::uint32_t, std::uint32_t> after;
    std::optional<std::string> clipboard;
    bool paste;
    std::vector<std::string> calls;
  };
  // All rows start with "hello" selected. Cut removes bytes 0 to 5, which leaves " world" with the
  // caret at 0, and it is the only pick that runs the change handler; copy writes the same text
  // but edits nothing.
  const std::vector<Case> cases = {
      {"cut", " world", {0, 0}, "hello", false, {"change"}},
      {"copy", std::string(kText), {0, 5}, "hello", false, {}},
      {"select-all", std::string(kText), {0, 11}, std::nullopt, false, {}},
      {"paste", std::string(kText), {0, 5}, std::nullopt, true, {}},
      {"spellcheck", std::string(kText), {0, 5}, std::nullopt, false, {"spellcheck off"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.pick);
    keys::testing::KeyTree t = tree({}, edit_of(std::string(kText), 0, 5), true);
    runtime::Tx tx;
    // A pick takes three steps in this order: open() queues the request, open_menu() brings it up,
    // and apply_result() hands back the id picked from it.
    ASSERT_TRUE(open(t.state(), "app/field", std::nullopt, tx, 0, 0));
    ASSERT_TRUE(std::holds_alternative<window_state::OpenPopup>(popup::open_menu(t.state())));
    ASSERT_TRUE(popup::apply_result(t.state(), c.pick));
    const el::EditState& field = fields::testing::app(t).field;
    EXPECT_EQ(field.text, c.text);
    EXPECT_EQ(std::pair(field.anchor, field.caret), c.after);
    // Empty when the pick wrote nothing, which differs from having written an empty text.
    const std::optional<runtime::ClipboardContent>& written = t.state().clipboard.write;
    EXPECT_EQ(written ? std::optional(written->text) : std::nullopt, c.clipboard);
    // A paste asks the host to read the clipboard for the field.
    EXPECT_EQ(t.state().input.paste_request, c.paste ? std::optional(std::optional<std::string>("app/field")) : std::nullopt);
    EXPECT_EQ(t.calls(), c.calls);
  }
}

TEST_F(FieldMenu, AHiddenSecureFieldsBulletsMapBackToItsCharacters) {
  struct Case {
    const char* name;
    el::LineMode mode;  // single: a bullet per character, multi: a fixed mask
    std::string_view shown;
    std::uint32_t shown_offset;
    std::size_t offset;
  };
  // A bullet is three bytes in UTF-8, so shown offset 6 is the start of the third one. In the text
  // "aéb" the é takes two bytes, so the third character starts at byte 3 and the text ends at 4.
  // The fixed mask has four bullets for three characters, so a place inside it matches no
  // character and gives the end.
  const std::vector<Case> cases = {
      {"before the third bullet: before the third character", el::LineMode::Single, "\u2022\u2022\u2022", 6, 3},
      {"before the first bullet: the start", el::LineMode::Single, "\u2022\u2022\u2022", 0, 0},
      {"inside a fixed mask: the end", el::LineMode::Multi, "\u2022\u2022\u2022\u2022", 6, 4},
      {"before a fixed mask: the start", el::LineMode::Multi, "\u2022\u2022\u2022\u2022", 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The two-byte é makes character counts and byte offsets differ: returning the count of 2 in
    // place of byte 3 would fail the first case.
    el::EditState s = edit_of("a\u00e9b", 0, 0);
    s.set_secure(true);
    s.mode = c.mode;
    // Lays out the bullets, not the state's text, since the pointer hits what is drawn.
    const base::Rc<text::TextLayout> l = lay(c.shown);
    const el::Point p = point_at(*l, c.shown_offset);
    EXPECT_EQ(text::cluster_at_point(s, *l, c.mode == el::LineMode::Single, p.x, p.y, 1.0f), c.offset);
  }
}

TEST(FieldMenuItems, AMisspelledWordListsItsGuessesFirst) {
  struct Case {
    const char* name;
    std::vector<std::string> guesses;
    std::string items;
    std::vector<std::string> kept;
  };
  const std::string tail = "| learn-spelling | cut copy paste select-all";
  // The word is dropped before the limit applies: of a, teh, b, c, d, e, f the first five left are
  // a to e, and f falls off. The ids number the kept guesses without a gap. With none left, a
  // disabled placeholder takes their place.
  const std::vector<Case> cases = {
      {"no guesses", {}, "no-guesses- " + tail, {}},
      {"the word itself is never a guess", {"teh", "the"}, "suggestion-0 " + tail, {"the"}},
      {"at most five guesses, the word not counted", {"a", "teh", "b", "c", "d", "e", "f"},
       "suggestion-0 suggestion-1 suggestion-2 suggestion-3 suggestion-4 " + tail, {"a", "b", "c", "d", "e"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Menu m = build_items({.selection = true, .word = "teh", .guesses = c.guesses});
    EXPECT_EQ(summary(m.menu), c.items);
    // Picks are named by number, so the kept list has to hold the same guesses in the same order
    // as the items.
    EXPECT_EQ(m.guesses, c.kept);
  }
}

}  // namespace
}  // namespace kelp::field_menu

// Keys and pastes that reach a focused text field: the edit, then the change
// and submit handlers, the default button, leaving, the clipboard and the marks.
#include "kelp/el/el.h"
#include "kelp/el/visual.h"
#include "kelp/fields/route.h"

#include <gtest/gtest.h>

#include "kelp/commit/flat_node.h"
#include "kelp/fields/testing/field_tree.h"
#include "kelp/keys/dispatch.h"

namespace kelp::focus {
namespace {

using el::NamedKey;
using fields::testing::FieldSetup;
using fields::testing::edit_of;
using fields::testing::field_tree;

el::KeyEvent command(char32_t ch) { return {.key = el::CommandKey{ch}, .cmd = true}; }

// One key sent to a field, with everything it may affect: the text, the handlers, the clipboard,
// the focus and the log.
struct KeyCase {
  const char* name;
  FieldSetup setup;
  el::EditState before;
  el::KeyEvent key;
  bool repeat;
  // Whether the dispatch reports the key as used; the same value is expected of the state's
  // text_edit mark.
  bool taken;
  std::string text;  // the field's text after
  std::vector<std::string> calls;
  std::optional<std::string> clipboard;
  std::optional<std::string> html;
  std::optional<std::string> focused;  // after the key
  std::vector<std::string> log;
};

TEST(FieldRoute, KeysThroughTheDispatchEditTheFocusedField) {
  const FieldSetup plain{};
  // Offsets are bytes. Backspace over 1 to 4 of "hello" removes "ell" and leaves "ho". The cut
  // over 1 to 4 of "a<b>c" takes "<b>", which is text and not markup, so its HTML form escapes the
  // brackets. A held Enter or Escape is still taken, so it goes no further, but it neither submits
  // nor leaves.
  const std::vector<KeyCase> cases = {
      {"typing inserts at the caret and calls on_change once", plain, edit_of("hello", 5, 5),
       keys::testing::text("a"), false, true, "helloa", {"change"}, {}, {}, "app/field", {}},
      {"an arrow changes no text, so no on_change", plain, edit_of("hello", 5, 5), keys::testing::key(NamedKey::Left),
       false, true, "hello", {}, {}, {}, "app/field", {}},
      {"Backspace deletes the selection once", plain, edit_of("hello", 1, 4), keys::testing::key(NamedKey::Backspace),
       false, true, "ho", {"change"}, {}, {}, "app/field", {}},
      {"Enter submits a single-line field and logs it", plain, edit_of("hi", 2, 2), keys::testing::key(NamedKey::Enter),
       false, true, "hi", {"submit"}, {}, {}, "app/field", {"submit app/field"}},
      {"a held Enter never submits again", plain, edit_of("hi", 2, 2), keys::testing::key(NamedKey::Enter), true, true,
       "hi", {}, {}, {}, "app/field", {}},
      {"Enter without on_submit presses the default button", {.submit = false}, edit_of("hi", 2, 2),
       keys::testing::key(NamedKey::Enter), false, true, "hi", {"press ok"}, {}, {}, "app/field", {"default app/ok"}},
      {"Escape leaves the field", plain, edit_of("hi", 2, 2), keys::testing::key(NamedKey::Escape), false, true, "hi",
       {}, {}, {}, std::nullopt, {}},
      {"a held Escape keeps the field", plain, edit_of("hi", 2, 2), keys::testing::key(NamedKey::Escape), true, true,
       "hi", {}, {}, {}, "app/field", {}},
      {"cut in a rich field copies text and HTML before removing it", {.rich = true}, edit_of("a<b>c", 1, 4),
       command(U'x'), false, true, "ac", {"change"}, "<b>", "<p>&lt;b&gt;</p>", "app/field", {}},
      {"copy in a plain field gives plain text only", plain, edit_of("abc", 0, 2), command(U'c'), false, true, "abc", {},
       "ab", {}, "app/field", {}},
      {"copy in a secure field gives nothing", {.rich = true, .secure = true}, edit_of("pw", 0, 2), command(U'c'), false,
       true, "pw", {}, {}, {}, "app/field", {}},
      {"select all changes no text", plain, edit_of("abc", 1, 1), command(U'a'), false, true, "abc", {}, {}, {},
       "app/field", {}},
      {"a field without a binding lets the key go on", {.bound = false}, edit_of("abc", 3, 3), keys::testing::text("z"),
       false, false, "abc", {}, {}, {}, "app/field", {}},
  };
  for (const KeyCase& c : cases) {
    SCOPED_TRACE(c.name);
    keys::testing::KeyTree t = field_tree(c.setup, c.before);
    runtime::Tx tx;
    // Goes through the whole dispatch and not straight to the field, so that the default button
    // and the unbound field's refusal are covered too.
    EXPECT_EQ(dispatch_key(t.state(), c.key, c.repeat, tx), c.taken);
    EXPECT_EQ(fields::testing::app(t).field.text, c.text);
    EXPECT_EQ(t.calls(), c.calls);
    // The copied content travels on the transaction, which is why `tx` is read here and not the
    // state's clipboard.
    EXPECT_EQ(tx.clipboard ? std::optional(tx.clipboard->text) : std::nullopt, c.clipboard);
    EXPECT_EQ(tx.clipboard ? tx.clipboard->html : std::nullopt, c.html);
    EXPECT_EQ(t.state().focused_key, c.focused);
    EXPECT_EQ(t.state().interaction_log.lines(), c.log);
    // The mark follows the key being taken, not the text changing: an arrow or a held Enter sets
    // it as well.
    EXPECT_EQ(t.state().fields.text_edit, c.taken);
  }
}

TEST(FieldRoute, ACutWithoutAClipboardKeepsItsTextAndSaysTheCopyFailed) {
  keys::testing::KeyTree t = field_tree({}, edit_of("abc", 0, 2));
  // The cut has to ask this before it deletes, since text removed without a copy would be lost.
  t.state().clipboard.writable = [] { return false; };
  runtime::Tx tx;
  // The key counts as taken even though the cut did nothing.
  EXPECT_TRUE(dispatch_key(t.state(), command(U'x'), false, tx));
  EXPECT_EQ(fields::testing::app(t).field.text, "abc");
  EXPECT_TRUE(t.calls().empty()) << "nothing changed, so no on_change";
  EXPECT_EQ(t.state().interaction_log.lines(), std::vector<std::string>{"copy failed: no clipboard"});
  t.state().clipboard.writable = [] { return true; };
  runtime::Tx again;
  // The failed cut also left the selection 0 to 2 in place, so the same key now moves "ab" to the
  // clipboard and leaves "c".
  EXPECT_TRUE(dispatch_key(t.state(), command(U'x'), false, again));
  EXPECT_EQ(fields::testing::app(t).field.text, "c") << "with a clipboard the cut removes its text";
  EXPECT_EQ(again.clipboard ? again.clipboard->text : "", "ab");
}

TEST(FieldRoute, EditsTakeTheFieldsAnimationAndDeclaredSecurity) {
  struct Case {
    const char* name;
    FieldSetup setup;
    el::KeyEvent key;
    bool instant;
    bool secure_after;
    bool edited;
  };
  // Only an edit of the text takes the field's lack of animation: Enter in the same kind of field
  // submits, edits nothing and so stays animated. The last row starts from a state that is not
  // secure and uses an arrow, which shows that the declared flag is carried over even by a key
  // that changes no text.
  const std::vector<Case> cases = {
      {"an animated field's edit animates", {}, keys::testing::text("x"), false, false, true},
      {"a field without animation commits its edit at once", {.animate = false}, keys::testing::text("x"), true, false,
       true},
      {"a submit animates even in a field without animation", {.animate = false}, keys::testing::key(NamedKey::Enter),
       false, false, false},
      {"a field declared secure makes the application's state secure", {.secure = true},
       keys::testing::key(NamedKey::Left), false, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    keys::testing::KeyTree t = field_tree(c.setup, edit_of("ab", 2, 2));
    runtime::Tx tx;
    // Calls the field's route directly; fatal, because the checks below mean nothing if the key
    // was not taken.
    ASSERT_TRUE(key_to_field(t.state(), {.event = c.key}, tx));
    EXPECT_EQ(tx.instant_flag, c.instant);
    EXPECT_EQ(fields::testing::app(t).field.secure != 0, c.secure_after);
    EXPECT_EQ(fields::testing::app(t).field.edited != 0, c.edited);
  }
}

struct PasteCase {
  const char* name;
  FieldSetup setup;
  el::PasteRequest paste;
  bool handler_takes;
  std::string text;
  std::vector<std::string> calls;
};

TEST(FieldRoute, PastesReplaceTheSelectionByWhatTheFieldCanTake) {
  // The selection is 1 to 3 of "abcd", so "XY" replaces "bc" and gives "aXYd". With no text the
  // field can use, the selection is not deleted either, and the change handler stays silent.
  const std::vector<PasteCase> cases = {
      {"plain text replaces the selection", {}, {.text = "XY"}, false, "aXYd", {"change"}},
      {"HTML in a plain field falls back to its plain text", {}, {.text = "XY", .html = "<b>XY</b>"}, false, "aXYd",
       {"change"}},
      {"HTML in a secure rich field falls back to its plain text", {.rich = true, .secure = true},
       {.text = "XY", .html = "<b>XY</b>"}, false, "aXYd", {"change"}},
      {"an empty clipboard leaves the selection intact", {}, {}, false, "abcd", {}},
      {"HTML a plain field cannot take, without plain text, changes nothing", {}, {.html = "<img>"}, false, "abcd",
       {}},
      {"a paste handler that takes the paste leaves the text", {}, {.text = "XY"}, true, "abcd", {"paste handler"}},
  };
  for (const PasteCase& c : cases) {
    SCOPED_TRACE(c.name);
    keys::testing::KeyTree t = field_tree(c.setup, edit_of("abcd", 1, 3));
    const el::PasteHandler handler = el::states::erase<bool(const el::PasteRequest&, el::Tx&)>(
        [takes = c.handler_takes](keys::testing::App& a, const el::PasteRequest&, el::Tx&) {
          a.calls.push_back("paste handler");
          return takes;
        });
    runtime::Tx tx;
    // A null handler leaves the paste to the field; one that returns true ends it before any edit.
    // The answer is true even where nothing changed: it tells that a bound field had the focus,
    // not that text was inserted.
    EXPECT_TRUE(text_to_field(t.state(), c.paste, c.handler_takes ? &handler : nullptr, tx));
    EXPECT_EQ(fields::testing::app(t).field.text, c.text);
    EXPECT_EQ(t.calls(), c.calls);
    EXPECT_TRUE(t.state().fields.text_edit);
    // A paste replaces "bc" without copying it, so there is nothing to write to the clipboard.
    EXPECT_FALSE(tx.clipboard.has_value());
  }
}

TEST(FieldRoute, NothingIsTouchedWithoutAFocusedBoundField) {
  for (const bool focused : {false, true}) {
    // Each round lacks one of the two conditions: first the field is bound but has no focus, then
    // it has the focus but no binding.
    keys::testing::KeyTree t = field_tree({.bound = focused ? false : true}, edit_of("ab", 0, 2));
    if (!focused) t.state().focused_key.reset();
    runtime::Tx tx;
    EXPECT_FALSE(text_to_field(t.state(), {.text = "x"}, nullptr, tx));
    EXPECT_FALSE(key_to_field(t.state(), {.event = keys::testing::text("x")}, tx));
    // All of "ab" is selected, so an insertion that slipped through would have left just "x".
    EXPECT_EQ(fields::testing::app(t).field.text, "ab");
    EXPECT_FALSE(t.state().fields.text_edit);
  }
}

}  // namespace
}  // namespace kelp::focus

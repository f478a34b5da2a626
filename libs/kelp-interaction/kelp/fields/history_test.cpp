// Undo steps as keys make them: typing merges, everything else splits; undo
// and redo walk the steps, the limits trim the oldest, and a history that no
// longer matches the text is dropped rather than applied.
#include "kelp/fields/history.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kelp/fields/edit_ops.h"

namespace kelp::edit {
namespace {

el::KeyEvent type(std::string t) { return {.key = el::TextKey{std::move(t)}}; }
el::KeyEvent named(el::NamedKey k) { return {.key = k}; }
el::KeyEvent command(char32_t c, bool shift = false) { return {.key = el::CommandKey{c}, .shift = shift, .cmd = true}; }

// Undoes until nothing changes; the texts seen after each undo.
std::vector<std::string> undo_all(el::EditState& s) {
  std::vector<std::string> seen;
  while (undo(s)) seen.push_back(s.text);
  return seen;
}

TEST(UndoHistory, StepsAsKeysMakeThem) {
  struct Case {
    const char* name;
    std::vector<el::KeyEvent> keys;
    std::vector<std::string> after_undos;
  };
  const std::vector<Case> cases = {
      {"typing in a row is one step", {type("a"), type("b"), type("c")}, {""}},
      {"a caret move splits typing", {type("a"), type("b"), named(el::NamedKey::Left), type("c")}, {"ab", ""}},
      {"each backspace is a step",
       {type("a"), type("b"), type("c"), named(el::NamedKey::Backspace), named(el::NamedKey::Backspace),
        named(el::NamedKey::Backspace)},
       {"a", "ab", "abc", ""}},
      {"a line break ends the group", {type("a"), type("\n"), type("b")}, {"a\n", "a", ""}},
      {"selection alone records nothing", {type("ab"), command(U'a'), named(el::NamedKey::Right)}, {""}},
  };
  for (const Case& c : cases) {
    el::EditState s;
    for (const el::KeyEvent& k : c.keys) on_key(s, k);
    EXPECT_EQ(undo_all(s), c.after_undos) << c.name;
  }
}

TEST(UndoHistory, RedoWalksBackAndANewEditDropsIt) {
  el::EditState s;
  for (const char* t : {"a", " ", "b"}) on_key(s, type(t));
  on_key(s, named(el::NamedKey::Left));
  on_key(s, type("x"));  // "a xb"
  on_key(s, command(U'z'));
  EXPECT_EQ(s.text, "a b");
  on_key(s, command(U'z', true));
  EXPECT_EQ(s.text, "a xb");
  on_key(s, command(U'z'));
  on_key(s, command(U'z'));
  EXPECT_EQ(s.text, "");
  on_key(s, command(U'y'));
  EXPECT_EQ(s.text, "a b");
  on_key(s, type("c"));  // a new edit: nothing left to redo
  EXPECT_TRUE(s.history->redo_steps.empty());
  EXPECT_FALSE(redo(s));
}

TEST(UndoHistory, LimitsTrimTheOldestSteps) {
  el::EditState s;
  for (std::size_t i = 0; i <= kMaxUndoSteps; ++i) {
    on_key(s, type("a"));
    history_mut(s);  // a step per character
  }
  ASSERT_EQ(s.history->undo_steps.size(), kMaxUndoSteps);
  EXPECT_EQ(*s.history->undo_steps.front().before.text, "a");  // the first step went

  el::EditState big = el::EditState::from_text(std::string(kMaxUndoCost / 2 + 1, 'x'));
  on_key(big, type("y"));
  EXPECT_TRUE(big.history->undo_steps.empty());
  EXPECT_EQ(big.history->total_cost, 0u);
}

// A field whose content alone costs more than the history may hold can keep
// no step: an edit of it empties the history (earlier steps and redo steps
// too, as the limit would) and leaves nothing to undo.
TEST(UndoHistory, AFieldTooLargeForTheHistoryKeepsNoStep) {
  const std::string large(kMaxUndoCost + 1, 'x');
  const struct {
    const char* name;
    std::string grown;  // appended after one small step
    bool undone_first;  // the small step was undone, leaving a redo step
  } cases[] = {
      {"text over the limit", large, false},
      {"text over the limit, with a redo step", large, true},
      // 30,000 one-byte words, each marked: the marks' weight passes the limit.
      {"marks over the limit", std::string(60'000, ' '), false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    el::EditState s = el::EditState::from_text("ab");
    on_key(s, type("c"));
    if (c.undone_first) {
      ASSERT_TRUE(undo(s));
    }
    s.text += c.grown;
    if (c.grown[0] == ' ') {
      for (std::uint32_t at = 3; at + 1 < s.text.size(); at += 2) s.marks.push_back({el::MarkKind::Bold, {at, at + 1}, {}});
    }
    s.anchor = s.caret = static_cast<std::uint32_t>(s.text.size());
    s.after_edit();
    on_key(s, type("y"));
    EXPECT_EQ(s.text.back(), 'y');
    EXPECT_TRUE(s.history->undo_steps.empty());
    EXPECT_TRUE(s.history->redo_steps.empty());
    EXPECT_FALSE(undo(s));
    EXPECT_EQ(s.text.back(), 'y');
  }
}

TEST(UndoHistory, MismatchCompositionSecurityAndCopies) {
  {  // the text changed without a step: undo drops the history instead of applying it
    el::EditState s;
    on_key(s, type("a"));
    const std::shared_ptr<el::EditHistory> kept = s.history;
    s.reset_text("other");
    s.history = kept;  // a history whose newest step ends in another text
    EXPECT_FALSE(undo(s));
    EXPECT_EQ(s.text, "other");
    EXPECT_TRUE(s.history->undo_steps.empty());
  }
  {  // the first undo during composition only drops the composition
    el::EditState s;
    on_key(s, type("a"));
    s.composition = el::Composition{.text = "ka"};
    EXPECT_TRUE(undo(s));
    EXPECT_FALSE(s.composition.has_value());
    EXPECT_EQ(s.text, "a");
    EXPECT_TRUE(undo(s));
    EXPECT_EQ(s.text, "");
  }
  {  // a secure field keeps no steps
    el::EditState s;
    s.set_secure(true);
    on_key(s, type("a"));
    EXPECT_TRUE(s.history->undo_steps.empty());
    EXPECT_FALSE(undo(s));
    EXPECT_EQ(s.text, "a");
  }
  {  // two copies share a history until one of them changes it
    el::EditState s;
    on_key(s, type("a"));
    el::EditState copy = s;
    on_key(copy, named(el::NamedKey::Backspace));
    EXPECT_EQ(s.history->undo_steps.size(), 1u);
    EXPECT_EQ(copy.history->undo_steps.size(), 2u);
  }
}

}  // namespace
}  // namespace kelp::edit

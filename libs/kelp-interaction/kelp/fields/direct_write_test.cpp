// The application may write its field's state directly (its fields are public) between
// a keystroke and the frame that builds the field: the element built then holds the
// state in its synced form, exactly as a whole sync of the written state gives it,
// whether the write breaks that form or keeps it, and the next keystroke edits that form.
#include <gtest/gtest.h>

#include <tuple>
#include <vector>

#include "kelp/el/el.h"
#include "kelp/fields/edit_ops.h"

namespace kelp::edit {
namespace {

using el::BlockKind;
using el::MarkKind;

// "abX cd ef\ngh Anne ij\nkl mn\nop" once X is typed at 2: bold "cd", the touching links
// "e" and "f" with two targets, the pill "Anne", italic "mn"; line 1 a bullet item and
// line 2 its soft continuation.
el::EditState document() {
  el::EditState s = el::EditState::from_text("ab cd ef\ngh Anne ij\nkl mn\nop");
  s.mode = el::LineMode::Multi;
  s.rich = true;
  s.marks = {{MarkKind::Bold, {3, 5}, std::nullopt},
             {MarkKind::Link, {6, 7}, "L"},
             {MarkKind::Link, {7, 8}, "M"},
             {MarkKind::Pill, {12, 16}, "u:1"},
             {MarkKind::Italic, {23, 25}, std::nullopt}};
  s.line_kinds[1] = s.line_kinds[2] = el::block_entry({BlockKind::Bullet, 0});
  s.soft_breaks = {2};
  s.anchor = s.caret = 2;
  s.after_edit();
  return s;
}

using MarkRead = std::tuple<MarkKind, std::uint32_t, std::uint32_t, std::optional<std::string>>;

// What the sync decides of a state.
struct Form {
  std::string text;
  std::vector<MarkRead> marks;
  std::vector<std::uint16_t> line_kinds;
  std::vector<std::uint32_t> soft_breaks;
  std::uint32_t anchor = 0, caret = 0;
  bool operator==(const Form&) const = default;
};

Form form(const el::EditState& s) {
  Form f{
      .text = s.text, .line_kinds = s.line_kinds, .soft_breaks = s.soft_breaks, .anchor = s.anchor, .caret = s.caret};
  for (const el::Mark& m : s.marks) f.marks.emplace_back(m.kind, m.range.start, m.range.end, m.value);
  return f;
}

el::EditState synced_whole(el::EditState s) {
  s.synced.reset();
  s.after_edit();
  return s;
}

const el::KeyEvent kTypeX{.key = el::TextKey{"X"}};
const el::KeyEvent kTypeY{.key = el::TextKey{"Y"}};

TEST(DirectWrites, AWriteBetweenTheKeyAndTheFrameReachesTheFieldSynced) {
  struct Case {
    const char* name;
    void (*write)(el::EditState&);
    bool breaks_form;  // a whole sync of the written state changes it
  };
  const std::vector<Case> cases = {
      {"nothing", [](el::EditState&) {}, false},
      {"a letter replaced", [](el::EditState& s) { s.text[0] = 'A'; }, false},
      {"a mark's kind changed, still apart from its kind", [](el::EditState& s) { s.marks[4].kind = MarkKind::Bold; },
       false},
      {"a byte inside the pill becomes a line feed", [](el::EditState& s) { s.text[14] = '\n'; }, true},
      {"a mark moved after the links",
       [](el::EditState& s) {
         s.marks[0].range = {10, 12};
       },
       true},
      {"the italic line made code",
       [](el::EditState& s) {
         s.line_kinds[2] = el::block_entry({BlockKind::Code, 0});
       },
       true},
      {"the soft break moved to the first line", [](el::EditState& s) { s.soft_breaks[0] = 0; }, true},
      {"the caret moved into the pill", [](el::EditState& s) { s.anchor = s.caret = 15; }, true},
      {"a link takes the target of the link it touches", [](el::EditState& s) { *s.marks[2].value = "L"; }, true},
  };
  for (std::size_t i = 0; i < cases.size(); ++i) {
    const Case& c = cases[i];
    SCOPED_TRACE(c.name);
    el::EditState s = document();
    on_key(s, kTypeX);
    ASSERT_EQ(s.text.substr(0, 4), "abX ");
    ASSERT_EQ(s.synced, s.sync_stamp()) << "the keystroke leaves its stamp";
    c.write(s);
    const el::EditState whole = synced_whole(s);
    EXPECT_EQ(form(whole) != form(s), c.breaks_form);

    const el::El field = el::El::text_input(s, el::TextStyle{});
    const el::EditState& held = field.edit()->state;
    EXPECT_EQ(form(held), form(whole));
    EXPECT_EQ(held.synced, whole.synced);
    EXPECT_EQ(held.synced, held.sync_stamp());
    EXPECT_EQ(field.text_body()->text, whole.text);
    // The keystroke's stamp is taken as it is only when nothing was written.
    EXPECT_EQ(held.synced == s.synced, i == 0);

    // The next keystroke syncs the written state first.
    el::EditState next = whole;
    on_key(s, kTypeY);
    on_key(next, kTypeY);
    EXPECT_EQ(form(s), form(next));
    EXPECT_EQ(s.synced, next.synced);
  }
}

}  // namespace
}  // namespace kelp::edit

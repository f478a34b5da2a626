// Rich editing of a field's state: marks in their normal form, pills kept
// whole, blocks and soft breaks following edits, and the keys that format,
// indent, break and leave blocks.
#include "kelp/fields/rich_edit.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <tuple>

#include "kelp/fields/edit_ops.h"
#include "kelp/fields/history.h"

namespace kelp::edit {
namespace {

using el::BlockAttr;
using el::BlockKind;
using el::Mark;
using el::MarkKind;

// Builds the state most tests start from: a multi-line rich field that `after_edit` has already
// put in its normal form, so marks may be passed unsorted, overlapping or running past the text.
// The caret stays where `from_text` put it, at the end of the text. A test that needs another
// place sets it after this call, which leaves the marks synced and just the selection changed.
el::EditState rich_state(std::string text, std::vector<Mark> marks = {}, std::vector<BlockAttr> blocks = {}) {
  el::EditState s = el::EditState::from_text(text);
  s.mode = el::LineMode::Multi;
  s.rich = true;
  s.marks = std::move(marks);
  // `blocks` may name fewer lines than the text has, and the lines left out keep the entry
  // `from_text` gave them. The `max` lets the list grow but not shrink: at i = 0 a plain resize to
  // i + 1 would cut a three-line state down to one entry.
  for (std::size_t i = 0; i < blocks.size(); ++i) {
    s.line_kinds.resize(std::max(s.line_kinds.size(), i + 1));
    s.line_kinds[i] = el::block_entry(blocks[i]);
  }
  s.after_edit();
  return s;
}

// `a` and `b` are byte offsets of a half-open range. The value carries a link's target or a pill's
// id and stays empty for plain formatting such as bold.
Mark make_mark(MarkKind k, std::uint32_t a, std::uint32_t b, std::optional<std::string> v = std::nullopt) {
  return {k, {a, b}, std::move(v)};
}

// Writes the marks in their stored order as kind number, optional value and range, each followed
// by a space, so one string comparison checks order, kind, value and extent together. In the
// expected strings 0 is bold, 1 italic, 5 a link and 6 a pill: "5:A[0,2) " is a link to A over the
// first two bytes.
std::string marks_text(const std::vector<Mark>& marks) {
  std::string out;
  for (const Mark& m : marks) {
    out += std::to_string(static_cast<int>(m.kind)) + (m.value ? ":" + m.value->str() : "") + "[" +
           std::to_string(m.range.start) + "," + std::to_string(m.range.end) + ") ";
  }
  return out;
}

el::KeyEvent named_key(el::NamedKey k, bool shift = false) { return {.key = k, .shift = shift}; }
// Sends text as a text key, even a line feed. That differs from the Enter key: in a bullet item
// `typed("\n")` opens a paragraph line, while `NamedKey::Enter` adds another bullet.
el::KeyEvent typed(std::string t) { return {.key = el::TextKey{std::move(t)}}; }
// Sets both modifiers, so the tests get the shortcut whichever of the two the key handling takes
// as primary.
el::KeyEvent shortcut(char32_t c) { return {.key = el::CommandKey{c}, .cmd = true, .ctrl = true}; }

TEST(RichMarks, NormalFormMergesSplitsAndKeepsPillsApart) {
  struct Case {
    const char* name;
    std::string text;
    std::vector<Mark> marks;
    std::vector<BlockAttr> blocks;
    std::string want;
  };
  const std::vector<Case> cases = {
      {"touching bold marks merge", "abcdef", {make_mark(MarkKind::Bold, 0, 3), make_mark(MarkKind::Bold, 3, 6)}, {},
       "0[0,6) "},
      {"bold and italic stay apart", "abcdef", {make_mark(MarkKind::Bold, 0, 3), make_mark(MarkKind::Italic, 3, 6)}, {},
       "0[0,3) 1[3,6) "},
      {"a later link wins its overlap", "abcdefghij",
       {make_mark(MarkKind::Link, 0, 10, "A"), make_mark(MarkKind::Link, 2, 8, "B")}, {}, "5:A[0,2) 5:B[2,8) 5:A[8,10) "},
      {"touching pills with one value stay two", "abcd",
       {make_mark(MarkKind::Pill, 0, 2, "v"), make_mark(MarkKind::Pill, 2, 4, "v")}, {}, "6:v[0,2) 6:v[2,4) "},
      {"a pill over a line feed goes", "ab\ncd", {make_mark(MarkKind::Pill, 1, 4, "v")}, {}, ""},
      {"bold leaves a code line", "ab\ncd\nef", {make_mark(MarkKind::Bold, 0, 8)},
       {{BlockKind::Paragraph, 0}, {BlockKind::Code, 0}, {BlockKind::Paragraph, 0}}, "0[0,3) 0[6,8) "},
      {"a mark past the text is clipped", "abc", {make_mark(MarkKind::Italic, 1, 9)}, {}, "1[1,3) "},
  };
  for (const Case& c : cases) {
    const el::EditState s = rich_state(c.text, c.marks, c.blocks);
    EXPECT_EQ(marks_text(s.marks), c.want) << c.name;
  }
}

// A synced state changed in place, keeping every size, is synced again: the sync
// skips only a state that is still what the last one left.
TEST(RichMarks, SyncSeesChangesMadeInPlace) {
  struct Case {
    const char* name;
    // A plain function pointer, so the changes are lambdas without captures that edit the state
    // directly and leave its stamp as the last sync wrote it.
    void (*change)(el::EditState&);
    std::string want_marks;
    std::size_t want_lines;
    std::vector<std::uint32_t> want_soft;
    std::uint32_t want_caret;
  };
  // The form the fixture has after its first sync. The cases index into it: `marks[1]` is link x,
  // `marks[2]` is link y, and bytes 8 to 10 are the pill. So the feed written at byte 9 splits the
  // pill's line and removes the pill, while bold put over [3,8) in place of link x joins bold
  // [0,4) into [0,8).
  const std::string base = "0[0,4) 5:x[5,6) 5:y[6,8) 6:p[8,11) ";
  const std::vector<Case> cases = {
      {"a byte inside the pill becomes a line feed",
       [](el::EditState& s) { s.text[9] = '\n'; },
       "0[0,4) 5:x[5,6) 5:y[6,8) ",
       3,
       {1},
       0},
      {"a link becomes bold over the first bold mark",
       [](el::EditState& s) { s.marks[1] = make_mark(MarkKind::Bold, 3, 8); },
       "0[0,8) 5:y[6,8) 6:p[8,11) ",
       2,
       {1},
       0},
      {"a link takes its neighbour's target",
       [](el::EditState& s) { *s.marks[2].value = "x"; },
       "0[0,4) 5:x[5,8) 6:p[8,11) ",
       2,
       {1},
       0},
      {"a soft break moves to the first line", [](el::EditState& s) { s.soft_breaks[0] = 0; }, base, 2, {}, 0},
      {"the caret moves into the pill", [](el::EditState& s) { s.anchor = s.caret = 9; }, base, 2, {1}, 8},
  };
  for (const Case& c : cases) {
    el::EditState s =
        rich_state("bold abPILl\nl2", {make_mark(MarkKind::Bold, 0, 4), make_mark(MarkKind::Link, 5, 6, "x"),
                                       make_mark(MarkKind::Link, 6, 8, "y"), make_mark(MarkKind::Pill, 8, 11, "p")});
    s.soft_breaks = {1};
    // Puts the caret in front of every mark's inside before the first sync, so that a case which
    // leaves the caret alone must end with it at 0. The last case moves it to 9, in the pill
    // [8,11), and the sync takes it to the nearer edge, 8.
    s.anchor = s.caret = 0;
    s.after_edit();
    // The changes pick marks by index, so they mean what their names say only if the fixture has
    // this exact form first.
    ASSERT_EQ(marks_text(s.marks), base);
    c.change(s);
    s.after_edit();
    EXPECT_EQ(marks_text(s.marks), c.want_marks) << c.name;
    EXPECT_EQ(s.line_kinds.size(), c.want_lines) << c.name;
    EXPECT_EQ(s.soft_breaks, c.want_soft) << c.name;
    EXPECT_EQ(s.caret, c.want_caret) << c.name;
  }
}

// An edit moves every mark after its range by the change in length, cuts the marks it
// covers, and carries the lines' blocks and soft breaks with their lines; the text
// outside the range is kept byte for byte.
TEST(RichMarks, EditsMoveMarksAfterTheirRangeAndCutTheOnesTheyCover) {
  struct Case {
    const char* name;
    std::string text;
    std::vector<BlockAttr> blocks;
    std::vector<std::uint32_t> soft;
    std::uint32_t anchor, caret;
    el::KeyEvent key;
    std::string want_text, want_marks;
    std::vector<std::uint16_t> want_lines;
    std::vector<std::uint32_t> want_soft;
  };
  // Line kinds are compared in their packed form. A paragraph at level 0 packs to 0, which is why
  // plain lines read as 0 in the expected lists.
  const std::uint16_t bullet = el::block_entry({BlockKind::Bullet, 0});
  const std::vector<Case> cases = {
      {"typing before every mark", "ab cd ef gh", {}, {}, 1, 1, typed("X"), "aXb cd ef gh",
       "0[4,6) 5:L[7,9) 1[10,12) ", {0}, {}},
      {"typing at a bold run's end", "ab cd ef gh", {}, {}, 5, 5, typed("X"), "ab cdX ef gh",
       "0[3,6) 5:L[7,9) 1[10,12) ", {0}, {}},
      {"deleting inside a link", "ab cd ef gh", {}, {}, 6, 7, named_key(el::NamedKey::Backspace), "ab cd f gh",
       "0[3,5) 5:L[6,7) 1[8,10) ", {0}, {}},
      {"deleting across two marks", "ab cd ef gh", {}, {}, 4, 7, named_key(el::NamedKey::Delete), "ab cf gh",
       "0[3,4) 5:L[4,5) 1[6,8) ", {0}, {}},
      {"replacing a bold range", "ab cd ef gh", {}, {}, 3, 5, typed("Z"), "ab Z ef gh", "0[3,4) 5:L[5,7) 1[8,10) ",
       {0}, {}},
      {"a line feed in a list line", "ab cd ef gh", {{BlockKind::Bullet, 0}}, {}, 1, 1, typed("\n"),
       "a\nb cd ef gh", "0[4,6) 5:L[7,9) 1[10,12) ", {bullet, 0}, {}},
      {"joining lines moves the later soft break", "ab cd\nef\ngh", {}, {2}, 4, 7,
       named_key(el::NamedKey::Backspace), "ab cf\ngh", "0[3,4) 5:L[4,5) 1[6,8) ", {0, 0}, {1}},
      {"typing inside a bold run", "ab cd ef gh", {}, {}, 4, 4, typed("X"), "ab cXd ef gh", "0[3,6) 5:L[7,9) 1[10,12) ",
       {0}, {}},
      {"typing inside a link", "ab cd ef gh", {}, {}, 7, 7, typed("XY"), "ab cd eXYf gh",
       "0[3,5) 5:L[6,10) 1[11,13) ", {0}, {}},
      {"typing at a link's end", "ab cd ef gh", {}, {}, 8, 8, typed("X"), "ab cd efX gh", "0[3,5) 5:L[6,9) 1[10,12) ",
       {0}, {}},
      {"deleting inside a bold run", "ab cd ef gh", {}, {}, 5, 5, named_key(el::NamedKey::Backspace), "ab c ef gh",
       "0[3,4) 5:L[5,7) 1[8,10) ", {0}, {}},
      {"deleting a bold run's first character", "ab cd ef gh", {}, {}, 3, 4, named_key(el::NamedKey::Backspace),
       "ab d ef gh", "0[3,4) 5:L[5,7) 1[8,10) ", {0}, {}},
      {"deleting a whole link", "ab cd ef gh", {}, {}, 6, 8, named_key(el::NamedKey::Delete), "ab cd  gh",
       "0[3,5) 1[7,9) ", {0}, {}},
      {"deleting up to the next mark", "ab cd ef gh", {}, {}, 5, 9, named_key(el::NamedKey::Backspace), "ab cdgh",
       "0[3,5) 1[5,7) ", {0}, {}},
      {"typing inside a bold run on a soft line", "ab\ncd ef gh", {}, {1}, 4, 4, typed("X"), "ab\ncXd ef gh",
       "0[3,6) 5:L[7,9) 1[10,12) ", {0, 0}, {1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    el::EditState s = rich_state(
        c.text, {make_mark(MarkKind::Bold, 3, 5), make_mark(MarkKind::Link, 6, 8, "L"), make_mark(MarkKind::Italic, 9, 11)},
        c.blocks);
    s.soft_breaks = c.soft;
    s.after_edit();
    // The selection is set after the sync, so the key finds marks already in normal form and a
    // stamp that differs just by the selection. Typing outside every mark may then take the short
    // road through `splice_synced`, and the cases inside or at the edge of a mark cover the edits
    // that have to do more.
    s.anchor = c.anchor;
    s.caret = c.caret;
    on_key(s, c.key);
    EXPECT_EQ(s.text, c.want_text);
    EXPECT_EQ(marks_text(s.marks), c.want_marks);
    EXPECT_EQ(s.line_kinds, c.want_lines);
    EXPECT_EQ(s.soft_breaks, c.want_soft);
  }
}

// Whatever road an edit takes to its synced form (the whole sync, or none when it kept
// the form), the state it leaves is what syncing a copy from nothing gives, stamp and all.
TEST(RichMarks, AnEditLeavesWhatAWholeSyncGives) {
  // `keys` are sent one after another, so a case can check an edit that starts from what the
  // previous edit left, such as two letters typed into a bold run, or an undo followed by a redo.
  struct Case {
    const char* name;
    std::uint32_t anchor, caret;
    std::vector<el::KeyEvent> keys;
    bool secure = false;
  };
  const el::KeyEvent undo = shortcut(U'z');
  const el::KeyEvent redo = {.key = el::CommandKey{U'z'}, .shift = true, .cmd = true, .ctrl = true};
  const el::KeyEvent word_back = {.key = el::NamedKey::Backspace, .ctrl = true};
  // "ab cd ef\ngh Anne ij\nkl mn\nop", bold "cd" and "gh", link "ef", a pill "Anne" that
  // an underline covers too, italic "mn"; line 1 a bullet item, line 2 its soft
  // continuation, line 3 code.
  const std::vector<Case> cases = {
      {"typing between marks", 2, 2, {typed("X")}},
      {"typing a character of two bytes", 11, 11, {typed("\u00e9")}},
      {"typing before a pill", 12, 12, {typed("Y")}},
      {"typing a line feed in a list item", 10, 10, {typed("\n")}},
      {"typing a line feed on a soft line", 22, 22, {typed("\n")}},
      {"typing on a code line", 28, 28, {typed("Z")}},
      {"typing at a bold run's end", 5, 5, {typed("X")}},
      {"deleting the space after a bold run", 5, 6, {named_key(el::NamedKey::Backspace)}},
      {"deleting a line feed", 8, 9, {named_key(el::NamedKey::Delete)}},
      {"replacing a selection over a pill", 10, 15, {typed("W")}},
      {"typing inside a bold run", 4, 4, {typed("X"), typed("Y")}},
      {"typing inside a link", 7, 7, {typed("X")}},
      {"typing at a pill's end, where an underline ends too", 16, 16, {typed("X")}},
      {"typing inside an italic run on a soft line", 24, 24, {typed("X")}},
      {"typing with pending bold", 2, 2, {shortcut(U'b'), typed("X"), typed("Y")}},
      {"deleting inside a bold run", 5, 5, {named_key(el::NamedKey::Backspace)}},
      {"deleting a bold run's first character", 4, 4, {named_key(el::NamedKey::Backspace)}},
      {"deleting a bold word", 5, 5, {word_back}},
      {"deleting until two bold runs touch", 5, 9, {named_key(el::NamedKey::Delete)}},
      {"deleting a pill's last character", 16, 16, {named_key(el::NamedKey::Backspace)}},
      {"deleting across a pill", 11, 17, {named_key(el::NamedKey::Backspace)}},
      {"deleting the line feed before a soft line", 19, 19, {named_key(el::NamedKey::Delete)}},
      {"deleting on a code line", 28, 28, {named_key(el::NamedKey::Backspace)}},
      {"undoing typing inside a bold run", 4, 4, {typed("X"), named_key(el::NamedKey::Right), undo}},
      {"redoing a deletion across marks", 4, 7, {named_key(el::NamedKey::Delete), undo, redo}},
      {"typing in a secure field", 3, 3, {typed("X")}, true},
      {"deleting in a secure field", 3, 3, {named_key(el::NamedKey::Backspace)}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The text is 28 bytes long, with line feeds at 8, 19 and 25, so the lines start at 0, 9, 20
    // and 26. Some cases need a real repair after the text change: deleting [5,9) moves bold
    // [9,11) to [5,7), where it touches bold [3,5), and the two have to become one mark over
    // [3,7).
    el::EditState s = rich_state(
        "ab cd ef\ngh Anne ij\nkl mn\nop",
        {make_mark(MarkKind::Bold, 3, 5), make_mark(MarkKind::Link, 6, 8, "L"), make_mark(MarkKind::Bold, 9, 11),
         make_mark(MarkKind::Underline, 12, 16), make_mark(MarkKind::Pill, 12, 16, "u:1"),
         make_mark(MarkKind::Italic, 23, 25)},
        {{BlockKind::Paragraph, 0}, {BlockKind::Bullet, 0}, {BlockKind::Bullet, 0}, {BlockKind::Code, 0}});
    s.soft_breaks = {2};
    s.format_kinds = 0x7F;  // the formatting shortcuts are on
    if (c.secure) s.set_secure(true);
    s.after_edit();
    s.anchor = c.anchor;
    s.caret = c.caret;
    for (const el::KeyEvent& key : c.keys) on_key(s, key);
    // The copy is taken from the finished result, and dropping its stamp forces a whole sync. If
    // the edit left anything out of normal form, that sync changes the copy and the comparisons
    // fail. They hold only when the result is already a form that syncing leaves as it is.
    el::EditState scratch = s;
    scratch.synced.reset();
    scratch.after_edit();
    EXPECT_EQ(s.text, scratch.text);
    EXPECT_EQ(marks_text(s.marks), marks_text(scratch.marks));
    EXPECT_EQ(s.line_kinds, scratch.line_kinds);
    EXPECT_EQ(s.soft_breaks, scratch.soft_breaks);
    EXPECT_EQ(std::make_pair(s.anchor, s.caret), std::make_pair(scratch.anchor, scratch.caret));
    // The stamps must agree too, not just the contents, because the next `after_edit` decides by
    // the stamp what it may skip. The check below works the stamp out afresh from the state, so a
    // stored stamp that describes an earlier moment fails there.
    EXPECT_EQ(s.synced, scratch.synced);
    EXPECT_EQ(s.synced, s.sync_stamp());
  }
}

// The stamp lets a sync be skipped, or cut to the selection's half: after any change,
// whoever made it (an edit, the application in place, undo, an assignment), the state
// that `after_edit` leaves is what a whole sync of it gives, and its stamp is the one
// worked out afresh.
TEST(RichMarks, AStampNeverOutlivesAChange) {
  // Gathers the fields the sync depends on, as a yardstick for the stamp. The two are compared in
  // both directions below: a changed field must change the stamp, and an unchanged tuple must
  // leave it equal. A field that the sync starts to read has to be added both here and to the
  // stamp. The undo history is left out because the sync doesn't read it.
  const auto read_by_sync = [](const el::EditState& s) {
    return std::make_tuple(s.text, marks_text(s.marks), s.line_kinds, s.soft_breaks, s.secure, s.format_kinds,
                           s.block_kinds, s.anchor, s.caret, s.pending_marks, s.pending_anchor, s.pending_caret);
  };
  using Step = void (*)(el::EditState&);
  struct Case {
    const char* name;
    std::vector<Step> steps;
  };
  // A key edits through `on_key`, which syncs by itself, whereas the steps that write to fields
  // leave the state unsynced until the loop below calls `after_edit`.
  const Step type_x = [](el::EditState& s) { on_key(s, typed("X")); };
  const Step backspace = [](el::EditState& s) { on_key(s, named_key(el::NamedKey::Backspace)); };
  const Step undo = [](el::EditState& s) { on_key(s, shortcut(U'z')); };
  const Step redo = [](el::EditState& s) {
    on_key(s, {.key = el::CommandKey{U'z'}, .shift = true, .cmd = true, .ctrl = true});
  };
  // Offset 2 is the space between "ab" and bold "cd". Bold starts at 3, so text typed here
  // continues no mark and the edit stays clear of all of them.
  const Step caret_at_2 = [](el::EditState& s) { s.anchor = s.caret = 2; };
  // At a caret the bold shortcut leaves bold pending there.
  const Step bold_key = [](el::EditState& s) {
    s.format_kinds = 0x7F;
    on_key(s, shortcut(U'b'));
  };
  // "ab cd ef\ngh Anne ij\nkl mn\nop": bold "cd", link "ef", a pill "Anne" under an
  // underline, italic "mn"; line 1 a bullet item, line 2 its soft continuation.
  const std::vector<Case> cases = {
      {"typing", {caret_at_2, type_x, type_x}},
      {"deleting", {caret_at_2, backspace, backspace}},
      {"typing, undo and redo", {caret_at_2, type_x, undo, redo, undo}},
      {"the application adds a mark", {[](el::EditState& s) { s.marks.push_back(make_mark(MarkKind::Bold, 0, 2)); }}},
      {"the application removes a mark", {[](el::EditState& s) { s.marks.erase(s.marks.begin()); }}},
      {"the application adds a mark and removes another", {[](el::EditState& s) {
         // One mark goes and another comes, so the number of marks stays at five and a stamp built
         // on counts would miss the change. The new mark starts at 0 but is stored last, which
         // leaves the sync to sort it to the front as well.
         s.marks.erase(s.marks.begin());
         s.marks.push_back(make_mark(MarkKind::Italic, 0, 2));
       }}},
      {"the application moves a mark in place", {[](el::EditState& s) {
         // Bold now covers [2,8) and so lies over the whole link [6,8), with no change in the
         // number or order of the marks.
         s.marks[0].range = {2, 8};
       }}},
      {"the application makes a line code", {[](el::EditState& s) {
         s.line_kinds[0] = el::block_entry({BlockKind::Code, 0});
       }}},
      {"the application changes a mark's kind in place",
       {[](el::EditState& s) { s.marks[0].kind = MarkKind::Italic; }}},
      {"the application breaks the pill's line", {[](el::EditState& s) { s.text[14] = '\n'; }}},
      {"the application drops a soft break", {[](el::EditState& s) { s.soft_breaks.clear(); }}},
      {"the application narrows the kinds", {[](el::EditState& s) { s.format_kinds = 0x02; }}},
      {"the caret moves into the pill", {[](el::EditState& s) { s.anchor = s.caret = 14; }}},
      {"a selection ends inside the pill", {[](el::EditState& s) {
         s.anchor = 1;
         s.caret = 13;
       }}},
      {"pending bold, then the caret moves", {caret_at_2, bold_key, [](el::EditState& s) { s.caret = 1; }}},
      {"pending bold, then its line turns code",
       {caret_at_2, bold_key,
        [](el::EditState& s) {
          s.line_kinds[0] = el::block_entry({BlockKind::Code, 0});
        }}},
      {"pending bold at the caret, then typing", {caret_at_2, bold_key, type_x}},
      {"the state is assigned from another", {[](el::EditState& s) {
         el::EditState other = rich_state("ab\ncd", {make_mark(MarkKind::Italic, 0, 1)});
         // Moves the caret after `other` was synced, so its stamp no longer fits its selection
         // when it is assigned. The target must not take that stamp as proof that the assigned
         // state is in its synced form.
         other.anchor = other.caret = 4;
         s = other;
       }}},
      {"the state is assigned from an unsynced copy", {[](el::EditState& s) {
         el::EditState other = s;
         // The copy brings the stamp of the synced state along and then gains a mark that overlaps
         // others, so stamp and contents disagree at the moment of the assignment.
         other.marks.push_back(make_mark(MarkKind::Bold, 0, 9));
         s = other;
       }}},
      {"the field turns secure", {[](el::EditState& s) { s.set_secure(true); }, type_x, backspace}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    el::EditState s = rich_state(
        "ab cd ef\ngh Anne ij\nkl mn\nop",
        {make_mark(MarkKind::Bold, 3, 5), make_mark(MarkKind::Link, 6, 8, "L"), make_mark(MarkKind::Underline, 12, 16),
         make_mark(MarkKind::Pill, 12, 16, "u:1"), make_mark(MarkKind::Italic, 23, 25)},
        {{BlockKind::Paragraph, 0}, {BlockKind::Bullet, 0}, {BlockKind::Bullet, 0}});
    s.soft_breaks = {2};
    s.after_edit();
    // Each round ends with a sync, so `before` holds a synced state and its stamp at the start of
    // every step, the first included. The step index in the trace tells which step of a sequence
    // failed.
    for (std::size_t i = 0; i < c.steps.size(); ++i) {
      SCOPED_TRACE(i);
      const el::EditState before = s;
      c.steps[i](s);
      // What the sync reads tells two states apart exactly when their stamps differ.
      EXPECT_EQ(read_by_sync(s) == read_by_sync(before), s.sync_stamp() == before.synced);
      // This copy must be taken before `s` is synced. Both then start from the same changed state,
      // one with the old stamp that may shorten its sync and one without any stamp, and they have
      // to end alike.
      el::EditState whole = s;
      whole.synced.reset();
      whole.after_edit();
      s.after_edit();
      EXPECT_EQ(s.text, whole.text);
      EXPECT_EQ(marks_text(s.marks), marks_text(whole.marks));
      EXPECT_EQ(s.line_kinds, whole.line_kinds);
      EXPECT_EQ(s.soft_breaks, whole.soft_breaks);
      EXPECT_EQ(std::make_pair(s.anchor, s.caret), std::make_pair(whole.anchor, whole.caret));
      EXPECT_EQ(s.pending_marks, whole.pending_marks);
      EXPECT_EQ(s.synced, whole.synced);
      EXPECT_EQ(s.synced, s.sync_stamp());
    }
  }
}

TEST(RichMarks, TypingContinuesMarksAndPendingFormatting) {
  el::EditState s = rich_state("bold\nx", {make_mark(MarkKind::Bold, 0, 4)});
  s.anchor = s.caret = 4;
  on_key(s, typed("y"));
  EXPECT_EQ(marks_text(s.marks), "0[0,5) ") << "typing at the end of a bold run continues it";
  s.anchor = s.caret = 6;
  on_key(s, typed("z"));
  EXPECT_EQ(marks_text(s.marks), "0[0,5) ") << "a line start takes no marks";

  el::EditState p = rich_state("ab");
  // The bold shortcut acts only where `format_kinds` allows bold, so the kinds are opened up
  // before the first shortcut.
  p.format_kinds = 0x7F;
  p.anchor = p.caret = 2;
  on_key(p, shortcut(U'b'));
  on_key(p, typed("c"));
  EXPECT_EQ(marks_text(p.marks), "0[2,3) ") << "the shortcut at a caret formats the next typed text";
  // The caret is at 3, the end of bold [2,3), so this toggle leaves pending formatting without
  // bold. Left then moves to 2, where the run starts. A mark continues only from a start before
  // the caret, so "d" is plain and pushes the run to [3,4).
  on_key(p, shortcut(U'b'));
  on_key(p, named_key(el::NamedKey::Left));
  on_key(p, typed("d"));
  EXPECT_EQ(p.text, "abdc");
  EXPECT_EQ(marks_text(p.marks), "0[3,4) ") << "moving the caret forgets the pending formatting";
}

TEST(RichMarks, LineFeedTakesBoldOnlyWhenMoreBoldFollows) {
  // The caret is at the end of the text. The new line feed lands at 2, with no bold after it, and
  // bold keeps ending there instead of trailing onto an empty line.
  el::EditState alone = rich_state("ab", {make_mark(MarkKind::Bold, 0, 2)});
  insert_line_break(alone, {}, false);
  EXPECT_EQ(marks_text(alone.marks), "0[0,2) ");
  el::EditState later = rich_state("abcd", {make_mark(MarkKind::Bold, 0, 2), make_mark(MarkKind::Bold, 3, 4)});
  // The caret sits between the two bold runs, in front of the plain "c". The feed goes in at 2 and
  // joins the first run as [0,3), since bold comes again at "d", whose run moves from [3,4) to
  // [4,5). The "c" in between stays plain.
  later.anchor = later.caret = 2;
  insert_line_break(later, {}, false);
  EXPECT_EQ(marks_text(later.marks), "0[0,3) 0[4,5) ");
}

TEST(RichPills, CaretAndEditsTreatAPillAsOneUnit) {
  struct Place {
    std::uint32_t at, want;
  };
  // The sync moves a caret inside a pill to the nearer edge, and the exact middle goes to the end:
  // in [0,4) offset 1 goes to 0, while 2 and 3 go to 4.
  for (const Place p : {Place{1, 0}, Place{2, 4}, Place{3, 4}}) {
    el::EditState s = rich_state("Anne", {make_mark(MarkKind::Pill, 0, 4, "user:7")});
    s.anchor = s.caret = p.at;
    s.after_edit();
    EXPECT_EQ(s.caret, p.want) << "caret placed at " << p.at;
  }
  el::EditState s = rich_state("x Anne y", {make_mark(MarkKind::Pill, 2, 6, "user:7")});
  s.anchor = s.caret = 2;
  on_key(s, named_key(el::NamedKey::Right, true));
  EXPECT_EQ(std::make_pair(s.anchor, s.caret), std::make_pair(2u, 6u)) << "Shift+Right selects the whole pill";
  // Offset 6 is both the pill's end and a place where another mark would continue. Pills are left
  // out of the typing marks, so the label keeps its range and its value.
  s.anchor = s.caret = 6;
  on_key(s, typed("!"));
  EXPECT_EQ(s.text, "x Anne! y");
  EXPECT_EQ(marks_text(s.marks), "6:user:7[2,6) ") << "typing at a pill's end stays outside it";
  // The caret stands at 7, after the "!", so Left brings it to the pill's end at 6. Backspace
  // there must remove all of [2,6), not just the last letter of the label.
  on_key(s, named_key(el::NamedKey::Left));
  on_key(s, named_key(el::NamedKey::Backspace));
  EXPECT_EQ(s.text, "x ! y") << "Backspace after a pill deletes the pill and its label";
  EXPECT_TRUE(s.marks.empty());

  el::EditState w = rich_state("abc Anne def", {make_mark(MarkKind::Pill, 4, 8, "v")});
  EXPECT_EQ(word_left(w, 8), 4u);
  EXPECT_EQ(word_right(w, 4), 8u);
  el::EditState add = rich_state("abcdef", {make_mark(MarkKind::Pill, 0, 3, "old")});
  // The anchor lies inside the old pill [0,3), so the range [2,5) widens to [0,5) before the new
  // mark is added. Without the widening the new pill would cover only part of the old label.
  add.anchor = 2;
  add.caret = 5;
  add_mark(add, {MarkKind::Pill, "new"});
  EXPECT_EQ(marks_text(add.marks), "6:new[0,5) ")
      << "a selection reaching into a pill grows over it, and the new pill replaces the old";
}

// The scans of a synced state's marks that stop at the first mark starting past the
// caret or range find what the scans of every mark find: at every offset and over
// ranges across marks, at their edges, inside a link and a pill, at a line start, with a
// mark that starts where the scan stops and one that covers the whole text.
TEST(RichMarks, ScansThatStopPastTheCaretFindWhatWholeScansFind) {
  const std::string text = "bold link Ann\nmore words and Bob at the end";
  const el::EditState synced = rich_state(
      text, {make_mark(MarkKind::Italic, 0, 43), make_mark(MarkKind::Bold, 0, 4),
             make_mark(MarkKind::Link, 5, 9, "https://example.org/"), make_mark(MarkKind::Pill, 10, 13, "user:ann"),
             make_mark(MarkKind::Bold, 14, 18), make_mark(MarkKind::Link, 18, 24, "https://example.net/"),
             make_mark(MarkKind::Pill, 29, 32, "user:bob")});
  // Scans with `normal_form` set rely on this order, so it is checked before they are used. The
  // comparison allows equal starts, which the fixture has: italic and the first bold both start at
  // 0.
  ASSERT_TRUE(std::is_sorted(synced.marks.begin(), synced.marks.end(),
                             [](const Mark& a, const Mark& b) { return a.range.start < b.range.start; }));
  const auto n = synced.text.size();
  // Goes up to and including the end of the text, which is a valid caret place. The ranges run
  // from a collapsed one to 20 bytes, enough to reach over several marks at once, and those that
  // would pass the end are skipped.
  for (std::size_t a = 0; a <= n; ++a) {
    EXPECT_EQ(typing_marks_at(synced, a, true), typing_marks_at(synced, a, false)) << a;
    for (const std::size_t b : {a, a + 1, a + 4, a + 20}) {
      if (b > n) continue;
      SCOPED_TRACE(std::to_string(a) + ".." + std::to_string(b));
      EXPECT_EQ(typing_marks_for(synced, a, b, true), typing_marks_for(synced, a, b, false));
      std::size_t fast_a = a, fast_b = b, whole_a = a, whole_b = b;
      widen_to_pills(synced, fast_a, fast_b, true);
      widen_to_pills(synced, whole_a, whole_b, false);
      EXPECT_EQ(std::make_pair(fast_a, fast_b), std::make_pair(whole_a, whole_b));
    }
  }
  // The stopped scans find something: a pill widened, a link and the covering mark continued.
  std::size_t in_pill = 11, pill_end = 11;
  // An insertion point inside the pill [10,13) goes to its end, so both ends become 13 and the
  // range stays collapsed.
  widen_to_pills(synced, in_pill, pill_end, true);
  EXPECT_EQ(std::make_pair(in_pill, pill_end), std::make_pair(std::size_t{13}, std::size_t{13}));
  // At 7 the link [5,9) and the italic over the whole text hold the offset, while bold [0,4) has
  // already ended. The stopped scan has to pass that bold mark and still reach the link.
  EXPECT_EQ(typing_marks_at(synced, 7, true),
            (MarkKinds{{MarkKind::Italic, std::nullopt}, {MarkKind::Link, "https://example.org/"}}));

  // Marks an application wrote out of order are not in normal form, where a stopped scan
  // would miss the marks after the first one past the caret: an edit syncs them before
  // its scans, so typing into them gives what typing into the synced state gives.
  el::EditState written = synced;
  // The copy keeps the stamp of the sorted state while its marks now begin with the one that
  // starts at 29. A stopped scan for a caret at 2 would end on that first mark and miss the italic
  // and bold that hold the caret.
  std::reverse(written.marks.begin(), written.marks.end());
  ASSERT_FALSE(std::is_sorted(written.marks.begin(), written.marks.end(),
                              [](const Mark& a, const Mark& b) { return a.range.start < b.range.start; }));
  // The offsets take in the start of the text, the insides of bold, of both links and of a pill, a
  // pill's end, a line start, another pill's start and the end of the text.
  for (const std::uint32_t at : {0u, 2u, 7u, 11u, 13u, 14u, 20u, 29u, 43u}) {
    SCOPED_TRACE(at);
    el::EditState direct = written;
    el::EditState sorted = synced;
    direct.anchor = direct.caret = sorted.anchor = sorted.caret = at;
    on_key(direct, typed("x"));
    on_key(sorted, typed("x"));
    EXPECT_EQ(direct.text, sorted.text);
    EXPECT_EQ(marks_text(direct.marks), marks_text(sorted.marks));
  }
}

TEST(RichBlocks, KeysChangeBlocksAndLevels) {
  struct Case {
    const char* name;
    std::string text;
    std::vector<BlockAttr> blocks;
    std::uint32_t caret;
    el::KeyEvent event;
    std::string want_text;
    std::vector<BlockAttr> want_blocks;
    bool submit = false;
  };
  const BlockAttr para{BlockKind::Paragraph, 0}, bullet{BlockKind::Bullet, 0}, code{BlockKind::Code, 0},
      quote{BlockKind::Quote, 0};
  // Enter depends on the line's block and on whether the line is empty. The two code cases both
  // press it on an empty line at offset 2. As the block's last line it turns into a paragraph and
  // the text stays as it was, but with "y" still below it the key adds another line feed. Blocks
  // are listed per line, so a new line shows up as one more entry.
  const std::vector<Case> cases = {
      {"Enter on a paragraph submits", "ab", {para}, 2, named_key(el::NamedKey::Enter), "ab", {para}, true},
      {"Shift+Enter breaks the line", "ab", {para}, 2, named_key(el::NamedKey::Enter, true), "ab\n", {para, para}},
      {"Enter in an item adds an item", "a", {bullet}, 1, named_key(el::NamedKey::Enter), "a\n", {bullet, bullet}},
      {"Enter on an empty item ends the list", "a\n", {bullet, bullet}, 2, named_key(el::NamedKey::Enter), "a\n",
       {bullet, para}},
      {"Enter on an empty last code line ends the block", "x\n", {code, code}, 2, named_key(el::NamedKey::Enter), "x\n",
       {code, para}},
      {"Enter on an empty middle code line adds one", "x\n\ny", {code, code, code}, 2, named_key(el::NamedKey::Enter),
       "x\n\n\ny", {code, code, code, code}},
      {"Backspace at a level-2 item's start makes it level 1", "a", {{BlockKind::Bullet, 2}}, 0,
       named_key(el::NamedKey::Backspace), "a", {{BlockKind::Bullet, 1}}},
      {"Backspace at a level-0 item's start makes a paragraph", "a\nb", {para, bullet}, 2,
       named_key(el::NamedKey::Backspace), "a\nb", {para, para}},
      {"Tab indents a list item", "a", {bullet}, 1, named_key(el::NamedKey::Tab), "a", {{BlockKind::Bullet, 1}}},
      {"Tab in code inserts a tab", "a", {code}, 1, named_key(el::NamedKey::Tab), "a\t", {code}},
      {"Right at the end of a quote leaves it", "q", {quote}, 1, named_key(el::NamedKey::Right), "q\n", {quote, para}},
  };
  for (const Case& c : cases) {
    el::EditState s = rich_state(c.text, {}, c.blocks);
    s.anchor = s.caret = c.caret;
    const KeyOutcome out = on_key(s, c.event);
    EXPECT_EQ(s.text, c.want_text) << c.name;
    std::vector<BlockAttr> got;
    // Unpacks each line's entry, so a failure compares kinds and levels. The length of the list is
    // checked along with it, which catches a line entry left behind or missing.
    for (std::size_t l = 0; l < s.line_kinds.size(); ++l) got.push_back(s.block(l));
    EXPECT_EQ(got, c.want_blocks) << c.name;
    // Checked for every case, so a key that breaks a line, indents or leaves a block must not
    // submit the field as well.
    EXPECT_EQ(out.submit, c.submit) << c.name;
  }
}

TEST(RichBlocks, ShiftEnterStartsASoftLineAndUndoPutsItBack) {
  el::EditState s = rich_state("ab");
  s.anchor = s.caret = 1;
  on_key(s, named_key(el::NamedKey::Enter, true));
  EXPECT_EQ(s.text, "a\nb");
  EXPECT_EQ(s.soft_breaks, std::vector<std::uint32_t>{1});
  on_key(s, shortcut(U'z'));
  EXPECT_EQ(s.text, "ab");
  EXPECT_TRUE(s.soft_breaks.empty());
}

TEST(RichBlocks, BlockCommandsClampAndSkipNonListLines) {
  el::EditState s = rich_state("p\nl", {make_mark(MarkKind::Bold, 0, 3)}, {{BlockKind::Paragraph, 0}, {BlockKind::Bullet, 0}});
  s.anchor = 0;
  s.caret = 3;
  // The result tells whether the selection held a list line. One is enough for true, and the
  // paragraph selected along with it is passed over and keeps its level.
  EXPECT_TRUE(indent_lists(s));
  EXPECT_EQ(s.block(0), (BlockAttr{BlockKind::Paragraph, 0}));
  EXPECT_EQ(s.block(1), (BlockAttr{BlockKind::Bullet, 1}));
  set_block(s, BlockKind::Bullet, 7);
  EXPECT_EQ(s.block(0).level, 3);
  // Bold ran over [0,3), the whole text with its line feed. With both lines turned to code nothing
  // of it may remain.
  set_block(s, BlockKind::Code, 0);
  EXPECT_TRUE(s.marks.empty()) << "code lines carry no marks";
  el::EditState p = rich_state("x");
  // With no list line selected there is nothing to indent, and the false result lets a caller tell
  // that from a change made.
  EXPECT_FALSE(indent_lists(p));
}

}  // namespace
}  // namespace kelp::edit

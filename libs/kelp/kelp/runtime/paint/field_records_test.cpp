// A rich field's text record after edits in a window runtime (keys routed to the field,
// the application changing its state between frames): its spans, links, struck ranges,
// pills, block lines and layout are what a window opened afresh on the edited state
// builds, and what the state's marks and lines say.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "base/count_byte.h"
#include "kelp/el/el.h"
#include "kelp/input/queue.h"
#include "kelp/runtime/paint/testing/window.h"
#include "kelp/text/layout.h"

namespace kelp::runtime::paint::field_records {
namespace {

using testing::Window;

el::EditState document;  // the application's state the field is bound to

// The binding returns the same global the input is built from, so an edit routed to the field
// lands in the state the next build reads. The key "field" is the name the tests look the node up
// by.
el::El document_page(el::StateRef) {
  el::TextStyle style;
  style.size = 16;
  el::El input = el::El::text_input(document, style).key("field").bind_edit([](testing::NoState&) -> el::EditState& {
    return document;
  });
  return el::El::column().key("app").size(320, 200).padding(10).child(std::move(input));
}

// Six lines: a bold word, a link, a struck word, a pill; a bullet item and a code line.
el::EditState rich_document() {
  const std::string text =
      "first line with bold words\n"
      "a link to follow here\n"
      "struck out words\n"
      "a pill Ann sits here\n"
      "a bullet item\n"
      "code line";
  el::EditState s = el::EditState::from_text(text);
  s.mode = el::LineMode::Multi;
  s.rich = true;
  s.format_kinds = 0x7F;  // the formatting shortcuts are on
  // The first occurrence counts, so each marked word must not occur earlier in the text. "bold" is
  // found at 16, which makes its mark [16, 20), and "link" at 29, which makes [29, 33).
  const auto at = [&](std::string_view word) { return static_cast<std::uint32_t>(text.find(word)); };
  s.marks.push_back({el::MarkKind::Bold, {at("bold"), at("bold") + 4}, std::nullopt});
  s.marks.push_back({el::MarkKind::Link, {at("link"), at("link") + 4}, "https://example.org/a"});
  s.marks.push_back({el::MarkKind::Strike, {at("struck"), at("struck") + 6}, std::nullopt});
  s.marks.push_back({el::MarkKind::Pill, {at("Ann"), at("Ann") + 3}, "user:ann"});
  // Lines are indexed from zero: 4 is "a bullet item" and 5 is "code line".
  s.line_kinds[4] = el::block_entry({.kind = el::BlockKind::Bullet, .level = 0});
  s.line_kinds[5] = el::block_entry({.kind = el::BlockKind::Code, .level = 0});
  s.after_edit();
  // The caret starts at byte 37, before "follow" and outside every mark, with nothing selected.
  // The steps of the cases count from here.
  s.anchor = s.caret = at("follow");
  return s;
}

el::KeyEvent named(el::NamedKey k, bool shift = false) { return {.key = k, .shift = shift}; }
// The primary modifier: Control here, with the command flag a shortcut also carries.
el::KeyEvent command(char32_t ch) { return {.key = el::CommandKey{ch}, .cmd = true, .ctrl = true}; }
// One key may carry several letters: "yz" arrives as a single event.
el::KeyEvent typed(std::string_view t) { return {.key = el::TextKey{std::string(t)}}; }

// The first frame has to come before the focus is set, since the node and its key path are read
// from the list it builds. The second runs with the field focused.
void focus(Window& w) {
  w.frame(0);
  w.rt.focused_key = w.node("field").key_path;
  w.frame(0.01);
}

// One step: a key routed to the field, or a change the application makes to its state.
struct Step {
  std::optional<el::KeyEvent> key;
  std::function<void(el::EditState&)> change;
};

Step key(el::KeyEvent e) { return {.key = std::move(e)}; }
Step app(std::function<void(el::EditState&)> f) { return {.change = std::move(f)}; }

void run(Window& w, const Step& s) {
  if (s.key) {
    input::push_window_event(w.rt, *s.key);
  } else {
    // This change bypasses the input queue, so the commit that rebuilds the page from the state is
    // asked for by hand.
    s.change(document);
    w.commit_next_frame();
  }
  w.frame(0.01);
}

// Sizes are asserted before the elements are indexed. A failed ASSERT leaves only this helper, and
// the calling test goes on to its next check.
void expect_same_body(const el::TextBody& a, const el::TextBody& b) {
  EXPECT_EQ(a.text, b.text);
  EXPECT_EQ(a.spans, b.spans);
  EXPECT_EQ(a.edit_ranges, b.edit_ranges);
  EXPECT_EQ(a.line_kinds, b.line_kinds);
  EXPECT_EQ(a.soft_breaks, b.soft_breaks);
  EXPECT_EQ(a.decoration_runs, b.decoration_runs);
  ASSERT_EQ(a.links.size(), b.links.size());
  for (std::size_t i = 0; i < a.links.size(); ++i) {
    EXPECT_EQ(a.links[i].target, b.links[i].target) << "link " << i;
    EXPECT_EQ(a.links[i].range, b.links[i].range) << "link " << i;
  }
  ASSERT_EQ(a.pills.size(), b.pills.size());
  for (std::size_t i = 0; i < a.pills.size(); ++i) {
    EXPECT_EQ(a.pills[i].start, b.pills[i].start) << "pill " << i;
    EXPECT_EQ(a.pills[i].end, b.pills[i].end) << "pill " << i;
  }
}

// What the state's own marks and lines say the record shows.
void expect_body_of_state(const el::TextBody& body, const el::EditState& s) {
  EXPECT_EQ(body.text, s.text);
  // One entry per line, the last having no newline: the six-line document has five newlines, hence
  // 5 + 1 entries.
  EXPECT_EQ(body.line_kinds.size(), base::count_byte(s.text, '\n') + 1);
  EXPECT_EQ(body.line_kinds, s.line_kinds);
  std::size_t links = 0, strikes = 0, pills = 0;
  for (const el::Mark& m : s.marks) {
    // A span may reach beyond the mark, but one span alone must cover it; two spans sharing a mark
    // between them do not count.
    const auto covered = [&](const el::TextSpan& sp) { return sp.start <= m.range.start && sp.end >= m.range.end; };
    switch (m.kind) {
      case el::MarkKind::Bold:
        EXPECT_TRUE(std::ranges::any_of(body.spans, [&](const el::TextSpan& sp) { return covered(sp) && sp.weight; }))
            << m.range.start;
        break;
      case el::MarkKind::Link:
        ASSERT_LT(links, body.links.size());
        EXPECT_EQ(body.links[links].target, m.value.value_or(""));
        EXPECT_EQ(body.links[links].range, m.range);
        ++links;
        break;
      case el::MarkKind::Strike:
        ASSERT_LT(strikes, body.edit_ranges.size());
        EXPECT_EQ(el::edit_range_of(body.edit_ranges[strikes]), m.range);
        ++strikes;
        break;
      case el::MarkKind::Pill:
        ASSERT_LT(pills, body.pills.size());
        EXPECT_EQ(body.pills[pills].start, m.range.start);
        EXPECT_EQ(body.pills[pills].end, m.range.end);
        ++pills;
        break;
      default:
        break;
    }
  }
  // The loop finds records that are missing; these totals find records left over that no mark
  // accounts for.
  EXPECT_EQ(links, body.links.size());
  EXPECT_EQ(strikes, body.edit_ranges.size());
  EXPECT_EQ(pills, body.pills.size());
}

// Layouts with equal starts break the text at the same bytes.
std::vector<std::uint32_t> line_starts(const text::TextLayout& layout) {
  std::vector<std::uint32_t> starts;
  for (std::size_t i = 0; i < layout.line_count(); ++i) starts.push_back(layout.line(i).text_start);
  return starts;
}

TEST(FieldRecords, AfterEachEditTheFieldShowsWhatAFreshWindowBuildsOfTheState) {
  // Searches the document at the time of the call. The table below is built before the document is
  // filled, so a step calls this from inside its change, when the text is there.
  const auto at = [](std::string_view word) { return static_cast<std::uint32_t>(document.text.find(word)); };
  struct Case {
    const char* name;
    std::vector<Step> steps;
    std::size_t marks_after;  // the document's marks once the steps ran
  };
  // Each case starts from four marks. In "deleting into the link" four Lefts take the caret from
  // 37 to 33, the link's end, and Backspace then removes its "k": the mark shrinks but still
  // counts. Bolding a selection, or typing after bold is switched on, adds a fifth.
  const std::vector<Case> cases = {
      {"typing", {key(typed("x")), key(typed("yz"))}, 4},
      {"deleting", {key(named(el::NamedKey::Backspace)), key(named(el::NamedKey::Backspace))}, 4},
      {"deleting into the link",
       {key(named(el::NamedKey::Left)), key(named(el::NamedKey::Left)), key(named(el::NamedKey::Left)),
        key(named(el::NamedKey::Left)), key(named(el::NamedKey::Backspace))},
       4},
      {"a selection made bold",
       {key(named(el::NamedKey::Right, true)), key(named(el::NamedKey::Right, true)), key(command(U'b'))},
       5},
      {"bold toggled on and typed", {key(command(U'b')), key(typed("q"))}, 5},
      {"a soft line break", {key(named(el::NamedKey::Enter, true)), key(typed("n"))}, 4},
      {"a pill set by the application",
       {app([&](el::EditState& s) {
         // "sits" comes after "Ann" in the text, so adding it last keeps the pills in text order,
         // as the pairing in expect_body_of_state needs.
         s.marks.push_back({el::MarkKind::Pill, {at("sits"), at("sits") + 4}, "user:sits"});
         s.after_edit();
       })},
       5},
      {"the bold mark removed by the application",
       {app([](el::EditState& s) {
         // The bold mark is the first one, as it starts earliest in the text.
         s.marks.erase(s.marks.begin());
         s.after_edit();
       })},
       3},
      {"a line made a quote by the application",
       {app([](el::EditState& s) {
         s.line_kinds[1] = el::block_entry({.kind = el::BlockKind::Quote, .level = 0});
         s.after_edit();
       })},
       4},
      {"typing undone", {key(typed("a")), key(typed("b")), key(command(U'z'))}, 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Reset before the window opens, because the state is global and still holds the previous
    // case's edits.
    document = rich_document();
    const std::string before = document.text;
    Window w(document_page);
    focus(w);
    for (const Step& s : c.steps) run(w, s);
    EXPECT_EQ(document.marks.size(), c.marks_after);
    // This reference points into the first window's node list. It is used to the end of the round,
    // so that window must not run another frame before then.
    const commit::FlatNode& field = w.node("field");
    ASSERT_TRUE(field.text && field.text_layout);
    expect_body_of_state(*field.text, document);
    // A single undo has to take back both typed letters.
    if (std::string_view(c.name) == "typing undone") {
      EXPECT_EQ(document.text, before);
    }

    // A window opened on a copy of the edited state keeps nothing of the edits.
    const el::EditState edited = document;
    Window fresh(document_page);
    focus(fresh);
    ASSERT_EQ(document.text, edited.text);
    const commit::FlatNode& opened = fresh.node("field");
    ASSERT_TRUE(opened.text && opened.text_layout);
    expect_same_body(*field.text, *opened.text);
    EXPECT_EQ(line_starts(*field.text_layout), line_starts(*opened.text_layout));
    EXPECT_EQ(field.text_layout->line_count(), opened.text_layout->line_count());
  }
}

}  // namespace
}  // namespace kelp::runtime::paint::field_records

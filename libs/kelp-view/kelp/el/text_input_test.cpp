// Text inputs: the element's own copy of the edit state, its displayed text,
// secure masking, the mask a retained copy keeps and the reset of an edit
// state's text.
#include <gtest/gtest.h>

#include "kelp/el/el.h"
#include "kelp/el/unit_separators.h"

namespace kelp::el {
namespace {

// U+2022 takes three bytes in UTF-8, so the result is 3 * n bytes long: bullets(4) is 12 bytes.
// Offsets into masked text in the cases below count these bytes, not characters.
std::string bullets(std::size_t n) {
  std::string s;
  for (std::size_t i = 0; i < n; ++i) s += "\u2022";
  return s;
}

EditState secure_state(std::string_view text, bool revealed) {
  EditState s = EditState::from_text(text);
  s.set_secure(true);
  s.revealed = revealed ? 1 : 0;
  return s;
}

TEST(TextInput, BuildsATextboxOverACopy) {
  EditState app = EditState::from_text("draft");
  // Switched on so that the false seen in the copy shows that building the input clears it.
  app.undo.on = true;
  app.anchor = 1;
  app.caret = 3;
  const El input = El::text_input(app, TextStyle{.size = 15});
  EXPECT_EQ(input.role(), "textbox");
  ASSERT_TRUE(input.edit());
  const EditState& copy = input.edit()->state;
  EXPECT_EQ(copy.text, "draft");
  EXPECT_EQ(copy.mode, LineMode::Multi);
  EXPECT_EQ(copy.history, app.history);  // shared, not copied
  EXPECT_FALSE(copy.undo.on);
  EXPECT_EQ(copy.anchor, 1u);
  EXPECT_EQ(copy.caret, 3u);
  EXPECT_FALSE(app.mode);  // the application's state is untouched
  const TextBody& body = *input.text_body();
  EXPECT_EQ(body.text, "draft");
  EXPECT_EQ(body.style.size, 15.0f);
  EXPECT_EQ(body.wrap, 1);
  EXPECT_EQ(body.secure, 0);
  EXPECT_EQ(body.break_anywhere, 0);
  EXPECT_FALSE(input.secure());
  EXPECT_EQ(input.edit()->placeholder_color, (Color{1, 1, 1, 0.4f}));
  EXPECT_EQ(input.edit()->option, 0);
  EXPECT_FALSE(input.edit()->reveal);
}

// A hidden multi-line field shows twelve bullets whatever the length of its text; single_line
// shows one per character, so the five-byte word with an accent gives 4. Empty text shows nothing
// in either form, and a revealed field shows its text but keeps its secure flag.
TEST(TextInput, SecureDisplay) {
  struct Case {
    std::string text;
    bool revealed;
    std::string input_shows, single_line_shows;
  };
  const Case cases[] = {
      {"abc", false, bullets(12), bullets(3)},
      {"p\u00e4ss", false, bullets(12), bullets(4)},
      {"", false, "", ""},
      {"abc", true, "abc", "abc"},
  };
  for (const Case& c : cases) {
    const El input = El::text_input(secure_state(c.text, c.revealed), TextStyle{});
    EXPECT_EQ(input.text_body()->text, c.input_shows) << c.text;
    EXPECT_EQ(input.text_body()->secure, 1);
    EXPECT_EQ(input.text_body()->break_anywhere, 1);
    EXPECT_TRUE(input.secure());
    const El line = El(input).single_line();
    EXPECT_EQ(line.text_body()->text, c.single_line_shows) << c.text;
    EXPECT_EQ(line.edit()->single_line, 1);
    EXPECT_EQ(line.edit()->state.mode, LineMode::Single);
    EXPECT_EQ(line.text_body()->wrap, 0);
    EXPECT_EQ(line.text_body()->break_anywhere, 0);
    EXPECT_EQ(input.text_body()->text, c.input_shows);  // the copy changed, not the source
  }
}

TEST(TextInput, SingleLineWithoutAnEditRecordChangesNothing) {
  const El text = El::text("plain").wrap();
  const El after = El(text).single_line();
  // Identity is checked, not just equal content: single_line must not make a private copy of a
  // record it has no reason to change.
  EXPECT_TRUE(after.text_record().same_record(text.text_record()));
  EXPECT_EQ(after.text_body()->wrap, 1);
}

TEST(TextInput, MarksBecomeSpans) {
  EditState s = EditState::from_text("bold code link plain");
  // The marks cover the four words by byte offset, without the spaces at 4, 9 and 14. Bold, code
  // and link each give a span; the strike gives an edit range instead, so four marks make three
  // spans.
  s.marks = {Mark{MarkKind::Bold, {0, 4}, {}}, Mark{MarkKind::Code, {5, 9}, {}},
             Mark{MarkKind::Link, {10, 14}, "https://example.com"}, Mark{MarkKind::Strike, {15, 20}, {}}};
  const El input = El::text_input(s, TextStyle{.weight = 400});
  const TextBody& body = *input.text_body();
  const FieldPaint paint;
  ASSERT_EQ(body.spans.size(), 3u);
  EXPECT_EQ(body.spans[0].weight, 650.0f);
  EXPECT_TRUE(body.spans[1].code);
  EXPECT_EQ(body.spans[1].background, paint.colors[0]);
  EXPECT_EQ(body.spans[1].background_padding, 2.0f);
  EXPECT_EQ(body.spans[2].color, paint.colors[2]);
  Color link_underline = paint.colors[2];
  link_underline.a = 0.65f;
  EXPECT_EQ(body.spans[2].underline, link_underline);
  ASSERT_EQ(body.links.size(), 1u);
  EXPECT_EQ(body.links[0].target, "https://example.com");
  EXPECT_EQ(body.links[0].range, (TextRange{10, 14}));
  ASSERT_EQ(body.edit_ranges.size(), 1u);
  EXPECT_EQ(edit_range_of(body.edit_ranges[0]), (TextRange{15, 20}));
  EXPECT_EQ(body.decoration_runs.size(), 4u);

  // Bold depends on the weight of the style, but not by a fixed step: 400 rises by 250, 700 by 200
  // and 200 by 400.
  const std::pair<float, float> weights[] = {{400, 650}, {700, 900}, {200, 600}};
  for (const auto& [style, bold] : weights) {
    const El e = El::text_input(s, TextStyle{.weight = style});
    EXPECT_EQ(e.text_body()->spans[0].weight, bold) << style;
  }
}

TEST(TextInput, UnderlineTakesTheSpanOrTextColour) {
  EditState s = EditState::from_text("under lined");
  s.marks = {Mark{MarkKind::Underline, {0, 5}, {}}};
  El input = El::text_input(s, TextStyle{});
  EXPECT_EQ(input.text_body()->spans[0].underline, (Color{1, 1, 1, 1}));  // the record's colour

  const Color red{1, 0, 0, 1};
  input = std::move(input).color(red);  // rebuilds the display with the new colour
  EXPECT_EQ(input.text_body()->spans[0].underline, red);

  const Color blue{0, 0, 1, 1};
  TextSpan own;
  own.start = 0;
  own.end = 5;
  own.color = blue;
  // The span is written straight into the edit record, so sync_edit_display has to rebuild the
  // displayed spans from it. Its own colour then wins over the element's red.
  input.edit_mut()->spans = {own};
  input.sync_edit_display();
  EXPECT_EQ(input.text_body()->spans[0].underline, blue);
  EXPECT_EQ(input.text_body()->spans[0].color, blue);
}

TEST(TextInput, HiddenSecureFieldsGetNoSpans) {
  EditState s = secure_state("secret words", false);
  // Styling is tried from two sources, a mark and a span of the field's own. Their ranges are
  // offsets into the secret, while the record shows the mask, so neither may reach the display.
  s.marks = {Mark{MarkKind::Bold, {0, 6}, {}}};
  El input = El::text_input(s, TextStyle{});
  TextSpan own;
  own.start = 0;
  own.end = 3;
  own.weight = 700;
  input.edit_mut()->spans = {own};
  input.sync_edit_display();
  EXPECT_TRUE(input.text_body()->spans.empty());
  EXPECT_TRUE(input.text_body()->decoration_runs.empty());
  EXPECT_TRUE(input.text_body()->links.empty());
}

TEST(TextInput, CompositionSplitsRanges) {
  EditState s = EditState::from_text("hello world");
  s.anchor = 6;
  s.caret = 8;  // "wo" is replaced by the pre-edit
  s.composition = Composition{"XYZ", std::nullopt};
  EXPECT_EQ(s.display_text().text, "hello XYZrld");
  EXPECT_EQ(s.display_text().composition_range, (TextRange{6, 9}));
  using R = std::vector<TextRange>;
  // The pre-edit puts three bytes in place of two, so text after the selection moves by one: 8 to
  // 11 is shown at 9 to 12. A range across the selection comes back in two pieces, and one inside
  // the replaced text, or empty, gives none.
  EXPECT_EQ(s.display_ranges(0, 11), (R{{0, 6}, {9, 12}}));
  EXPECT_EQ(s.display_ranges(8, 11), (R{{9, 12}}));
  EXPECT_EQ(s.display_ranges(0, 5), (R{{0, 5}}));
  EXPECT_EQ(s.display_ranges(6, 8), R{});
  EXPECT_EQ(s.display_ranges(5, 5), R{});
}

TEST(TextInput, ResetText) {
  struct Case {
    std::string text;
    bool secure;
    std::size_t line_kinds;
  };
  // A plain state gets one line kind per line, so empty text has 1 and two newlines give 3; a
  // secure state keeps none.
  const Case cases[] = {{"", false, 1}, {"a\nb\nc", false, 3}, {"a\nb", true, 0}};
  for (const Case& c : cases) {
    EditState s = EditState::from_text("old\ntext");
    if (c.secure) s.set_secure(true);
    s.marks = {Mark{MarkKind::Link, {0, 3}, "https://x"}};
    s.line_values = {1, 2};
    s.pending_marks = std::vector<PendingMark>{{MarkKind::Bold, {}}};
    s.composition = Composition{"pre", std::nullopt};
    s.undo.on = true;
    s.history->snapshots.push_back("old");
    // Taken before the reset, so the later comparison shows that reset_text puts a new history in
    // place instead of emptying the one that copies may share.
    const auto old_history = s.history;
    s.reset_text(c.text);
    EXPECT_EQ(s.text, c.text);
    EXPECT_EQ(s.anchor, c.text.size());
    EXPECT_EQ(s.caret, c.text.size());
    EXPECT_TRUE(s.marks.empty());
    EXPECT_EQ(s.line_kinds.size(), c.line_kinds) << c.text;
    EXPECT_TRUE(s.line_values.empty());
    EXPECT_FALSE(s.pending_marks);
    EXPECT_FALSE(s.composition);
    EXPECT_NE(s.history, old_history);
    EXPECT_TRUE(s.history->snapshots.empty());  // no earlier undo entry
    // A secure state takes no snapshot, which would be a second copy of its text; a plain one
    // starts with the new text alone.
    if (c.secure) {
      EXPECT_FALSE(s.undo.snapshot);
    } else {
      ASSERT_TRUE(s.undo.snapshot);
      EXPECT_EQ(s.undo.snapshot->snapshots, std::vector<std::string>{c.text});
    }
  }
}

TEST(TextInput, UnitSeparators) {
  const std::string plain = "no separators";
  const ShownText same = unit_separators_to_spaces(plain);
  EXPECT_FALSE(same.copied());
  // The same data pointer means the view borrows the caller's string, which therefore has to
  // outlive it.
  EXPECT_EQ(same.view().data(), plain.data());
  // The literal is in two parts because b is a hex digit and would otherwise be read into the
  // escape.
  const std::string with =
      "a\x1f"
      "b";
  const ShownText changed = unit_separators_to_spaces(with);
  EXPECT_TRUE(changed.copied());
  EXPECT_EQ(changed.view(), "a b");
}

// Reducing a secure state to its mask, as the commit does to a hidden
// field's retained copy: the text becomes bullets (or the fixed mask), a
// reveal ends, and the anchor and caret stand on the bullets of the
// characters they followed; a state that is not secure is left alone.
TEST(HideSecure, HoldsTheMaskWithTheSelectionMappedOntoIt) {
  const std::string text = "a\xC3\xA9" "bc";  // four characters in five bytes
  // On a single line, a held offset is three times the number of characters before the original
  // one: 3 follows two characters and becomes 6, 5 follows four and becomes 12. The fixed mask has
  // no bullet per character, so its selection runs from 0 to 36.
  const struct {
    const char* name;
    bool secure, revealed;
    LineMode mode;
    std::uint32_t anchor, caret;
    std::string held;
    std::uint32_t held_anchor, held_caret;
  } cases[] = {
      {"not secure: unchanged", false, false, LineMode::Single, 1, 3, text, 1, 3},
      {"single line: a bullet per character", true, false, LineMode::Single, 1, 3, bullets(4), 3, 6},
      {"a backward selection stays backward", true, false, LineMode::Single, 5, 1, bullets(4), 12, 3},
      {"a revealed field is hidden again", true, true, LineMode::Single, 3, 3, bullets(4), 6, 6},
      {"multi-line: the fixed mask, a selection over all of it", true, false, LineMode::Multi, 1, 3, bullets(12), 0,
       36},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EditState s = EditState::from_text(text);
    s.secure = c.secure;
    s.revealed = c.revealed;
    s.mode = c.mode;
    s.anchor = c.anchor;
    s.caret = c.caret;
    s.hide_secure();
    EXPECT_EQ(s.text, c.held);
    EXPECT_EQ(s.anchor, c.held_anchor);
    EXPECT_EQ(s.caret, c.held_caret);
    EXPECT_FALSE(s.revealed && c.secure);
    // For a secure state this masks the mask again and must change nothing: four bullets count as
    // four characters and give four bullets.
    EXPECT_EQ(s.display_text().text, c.held) << "what the state holds is what it shows";
  }
}

}  // namespace
}  // namespace kelp::el

// Text elements: constructors, the shared text record and its builders.
#include <gtest/gtest.h>

#include "kelp/el/el.h"

namespace kelp::el {
namespace {

TEST(TextElement, EveryConstructorGivesTheDefaults) {
  const std::string owned = "owned";
  std::string moved = "moved away from the caller";
  // `owned` is const, so it cannot bind to the overload that moves from its argument: its text is
  // copied.
  const El els[] = {El::text("literal"), El::text(std::string_view("view")), El::text(owned),
                    El::text(std::move(moved))};
  const char* texts[] = {"literal", "view", "owned", "moved away from the caller"};
  for (std::size_t i = 0; i < 4; ++i) {
    const El& el = els[i];
    EXPECT_EQ(el.role(), "text");
    ASSERT_TRUE(el.text_body());
    const TextBody& t = *el.text_body();
    EXPECT_EQ(t.text, texts[i]);
    EXPECT_EQ(t.style, TextStyle{});
    EXPECT_EQ(t.style.size, 13.0f);
    EXPECT_EQ(t.style.weight, 400.0f);
    EXPECT_EQ(t.style.family.kind, FontFamilyKind::Sans);
    EXPECT_EQ(t.color, (Color{1, 1, 1, 1}));
    EXPECT_EQ(t.wrap, 0);
    EXPECT_EQ(t.align, TextAlign::start);
    EXPECT_EQ(t.text_case, TextCase::AsWritten);
    EXPECT_EQ(t.fade_length, 1.5f);
    EXPECT_EQ(t.fade_limit, -1.0f);
    EXPECT_EQ(t.selection_color, (Color{1, 1, 1, 0.2f}));
    EXPECT_EQ(t.option, 1);
    // The key is worked out at commit, so a record that was only built has none yet.
    EXPECT_FALSE(t.layout_key);
    EXPECT_EQ(t.field_paint, FieldPaint{});
  }
}

TEST(TextElement, LineHeight) {
  // Zero and negative heights both count as unset and give 1.25 times the default size of 13,
  // which is 16.25; a positive height such as 18 is taken as given.
  const std::pair<float, float> cases[] = {{0, 16.25f}, {-4, 16.25f}, {18, 18}};
  for (const auto& [given, resolved] : cases) {
    TextStyle s;
    s.line_height = given;
    EXPECT_EQ(s.resolved_line_height(), resolved) << given;
  }
}

TEST(TextElement, RichTextSpans) {
  auto span = [](std::uint32_t a, std::uint32_t b, float weight) {
    TextSpan s;
    s.start = a;
    s.end = b;
    s.weight = weight;
    return s;
  };
  struct Case {
    const char* name;
    std::vector<TextSpan> in;
    std::vector<TextSpan> stored;
  };
  // Where two spans overlap, the later one wins from its start on, so [0, 5) is cut to [0, 3). An
  // empty span goes when another follows it, yet a list of one empty span is stored as given.
  const std::vector<Case> cases = {
      {"adjacent", {span(0, 5, 700), span(5, 9, 300)}, {span(0, 5, 700), span(5, 9, 300)}},
      {"overlapping", {span(0, 5, 700), span(3, 9, 300)}, {span(0, 3, 700), span(3, 9, 300)}},
      {"empty first", {span(4, 4, 700), span(5, 9, 300)}, {span(5, 9, 300)}},
      {"single empty", {span(4, 4, 700)}, {span(4, 4, 700)}},
      {"out of order", {span(5, 9, 300), span(0, 5, 700)}, {span(0, 5, 700), span(5, 9, 300)}},
  };
  for (const Case& c : cases) {
    const El el = El::rich_text("0123456789", c.in);
    EXPECT_EQ(el.text_body()->spans, c.stored) << c.name;
    EXPECT_EQ(el.text_body()->wrap, 1) << c.name;
  }
}

// Copying an element shares its text record, and the first builder that writes through `text_mut`
// gives the copy a record of its own.
TEST(TextElement, BuildersChangeOnlyTheirOwnCopy) {
  const El source = El::text("shared");
  TextStyle big;
  big.size = 20;
  // The builders take an rvalue, so `El(source)` makes a temporary for them to consume and leaves
  // `source` usable.
  const El copy = El(source).text_style(big).wrap();
  EXPECT_EQ(source.text_body()->style.size, 13.0f);
  EXPECT_EQ(source.text_body()->wrap, 0);
  EXPECT_EQ(copy.text_body()->style.size, 20.0f);
  EXPECT_EQ(copy.text_body()->wrap, 1);
  // A count of one shows that the copy let go of the shared record, beyond the fields compared
  // above having kept their values.
  EXPECT_EQ(source.text_record().use_count(), 1u);
}

TEST(TextElement, Truncate) {
  El el = El::text("a long label").wrap();
  // Line limit, fade and wrap all start away from zero, so the zeros expected below can only come
  // from `truncate` resetting them.
  el.text_mut().line_limit = 2;
  el.text_mut().fade = 1;
  el = std::move(el).truncate(TruncateMode::EndEllipsis);
  const TextBody& t = *el.text_body();
  EXPECT_EQ(t.wrap, 0);
  EXPECT_EQ(t.line_limit, 0u);
  EXPECT_EQ(t.truncate, 1);
  EXPECT_EQ(t.fade, 0);
  const auto full = el.style().expand();
  EXPECT_EQ(full.flex_shrink, 1.0f);
  EXPECT_EQ(full.min_size.width, Length::points(0));

  // A full style takes the same values through its setters.
  const El wide = El::text("x").margin_right(3).truncate();
  ASSERT_TRUE(wide.style().has_full());
  EXPECT_EQ(wide.style().expand().flex_shrink, 1.0f);
  EXPECT_EQ(wide.style().expand().min_size.width, Length::points(0));
}

// Without a text record the text builders hand the element on and create no record for it.
TEST(TextElement, BuildersWithoutATextRecord) {
  const El group = El::group().wrap().text_style(TextStyle{}).color(Color{1, 0, 0, 1});
  EXPECT_FALSE(group.text_body());
  const El truncated = El::group().truncate();
  EXPECT_FALSE(truncated.text_body());
  EXPECT_EQ(truncated.style().expand().flex_shrink, 1.0f);  // the layout style still changes
}

TEST(TextElement, TruncateLeavesAnInputUnchanged) {
  const El input = El::text_input(EditState::from_text("abc"), TextStyle{});
  // `truncate` returns early for a field, before both the text flags and the layout style. The
  // wrap of 1 that `text_input` set therefore stays, and the style equals that of the untouched
  // input.
  const El after = El(input).truncate();
  EXPECT_TRUE(after.style().equals(input.style()));
  EXPECT_EQ(after.text_body()->truncate, 0);
  EXPECT_EQ(after.text_body()->wrap, 1);
}

}  // namespace
}  // namespace kelp::el

// Preparing text records: span splitting, case transforms with their offset
// map, copying text out, secure masking.
#include "kelp/el/text_spec.h"

#include <gtest/gtest.h>

#include "kelp/el/case_transform.h"

namespace kelp::el {
namespace {

// Italic is set so the tests can tell that the pieces cut from a span keep its style.
TextSpan span(std::uint32_t a, std::uint32_t b) {
  TextSpan s;
  s.start = a;
  s.end = b;
  s.italic = 1;
  return s;
}

// Words 4 and 5 of the record hold the range, the same two that a case transform moves.
WordRecord split(std::uint32_t a, std::uint32_t b) { return WordRecord{0, 0, 0, 0, a, b, 0}; }

std::vector<std::pair<std::uint32_t, std::uint32_t>> ranges(const std::vector<TextSpan>& spans) {
  std::vector<std::pair<std::uint32_t, std::uint32_t>> out;
  for (const TextSpan& s : spans) out.emplace_back(s.start, s.end);
  return out;
}

TEST(TextSpec, SplitsSpansAtSplitBounds) {
  using R = std::vector<std::pair<std::uint32_t, std::uint32_t>>;
  struct Case {
    const char* name;
    std::vector<WordRecord> splits;
    R spans;
  };
  // Only bounds strictly inside the span become cuts: {5, 12} over 0 to 10 cuts at 5 alone. The 5
  // shared by two ranges is cut once, leaving no empty piece, and the unordered bounds 7, 1 and 4
  // still give ascending pieces.
  const std::vector<Case> cases = {
      {"inside", {split(3, 6)}, {{0, 3}, {3, 6}, {6, 10}}},
      {"whole span", {split(0, 10)}, {{0, 10}}},
      {"outside", {split(12, 20)}, {{0, 10}}},
      {"same bound twice", {split(2, 5), split(5, 12)}, {{0, 2}, {2, 5}, {5, 10}}},
      {"unordered bounds", {split(7, 12), split(1, 4)}, {{0, 1}, {1, 4}, {4, 7}, {7, 10}}},
  };
  for (const Case& c : cases) {
    TextBody body("0123456789");
    body.spans = {span(0, 10)};
    body.split_ranges = c.splits;
    text_spec::prepare(body);
    EXPECT_EQ(ranges(body.spans), c.spans) << c.name;
    for (const TextSpan& s : body.spans) EXPECT_EQ(s.italic, 1) << c.name;
  }
}

TEST(TextSpec, ManyCutPointsAreSortedToo) {
  TextBody body(std::string(100, 'x'));
  body.spans = {span(0, 100)};
  // Thirty ranges bring sixty distinct inner bounds, from 3 and 4 up to 90 and 91. With the span's
  // two ends that is 62 cut points, hence 61 pieces, and well past the 20 up to which insertion
  // sort is used.
  for (std::uint32_t i = 30; i >= 1; --i) body.split_ranges.push_back(split(i * 3, i * 3 + 1));
  text_spec::prepare(body);
  ASSERT_EQ(body.spans.size(), 61u);
  for (std::size_t i = 1; i < body.spans.size(); ++i) EXPECT_EQ(body.spans[i].start, body.spans[i - 1].end);
}

TEST(TextSpec, CaseTransform) {
  using Map = std::vector<std::pair<std::uint32_t, std::uint32_t>>;
  struct Case {
    TextCase to;
    std::string written, shown;
    Map map;
  };
  // The map pairs a written offset with a shown one at each written character's boundary, the end
  // included. After the ligature, x moves from 3 to 2; the stray byte grows to three bytes, so b
  // moves from 2 to 4. Empty text still has the pair {0, 0}.
  const std::vector<Case> cases = {
      {TextCase::Upper, "a\u00dfb", "ASSB", {{0, 0}, {1, 1}, {3, 3}, {4, 4}}},
      {TextCase::Upper, "\u00df", "SS", {{0, 0}, {2, 2}}},
      {TextCase::Lower, "\u00c0B", "\u00e0b", {{0, 0}, {2, 2}, {3, 3}}},
      {TextCase::Upper, "\ufb01x", "FIX", {{0, 0}, {3, 2}, {4, 3}}},  // a ligature: 3 bytes to 2
      {TextCase::Upper, "\u00b5\u00ff", "\u039c\u0178", {{0, 0}, {2, 2}, {4, 4}}},
      {TextCase::Lower, "\u0130a", "i\u0307a", {{0, 0}, {2, 3}, {3, 4}}},
      {TextCase::Lower, "\u00c0\u00d7", "\u00e0\u00d7", {{0, 0}, {2, 2}, {4, 4}}},
      {TextCase::Lower, "12 + 3!", "12 + 3!", {{0, 0}, {1, 1}, {2, 2}, {3, 3}, {4, 4}, {5, 5}, {6, 6}, {7, 7}}},
      {TextCase::Lower, "\u039f\u03a3", "\u03bf\u03c2", {{0, 0}, {2, 2}, {4, 4}}},  // final sigma
      {TextCase::Upper, "a\xff" "b", "A\ufffd" "B", {{0, 0}, {1, 1}, {2, 4}, {3, 5}}},  // a stray byte
      {TextCase::Upper, "", "", {{0, 0}}},
  };
  for (const Case& c : cases) {
    const auto r = text_case::case_transform(c.to, c.written);
    EXPECT_EQ(r.shown, c.shown) << c.written;
    EXPECT_EQ(r.written, c.written);
    EXPECT_EQ(r.map, c.map) << c.written;
  }
}

TEST(TextSpec, UpperCaseMovesRangesAndCopiesBackTheWrittenText) {
  TextBody body("stra\u00dfe nord");  // the sharp s is bytes 4..6
  body.text_case = TextCase::Upper;
  body.spans = {span(4, 6), span(7, 12)};
  body.links = {TextLink{.target = "x", .range = {0, 6}}};
  body.copy_skips = {TextRange{6, 8}};
  text_spec::prepare(body);
  EXPECT_EQ(body.text, "STRASSE NORD");
  // The sharp s and SS are both two bytes, so the ranges keep their offsets here.
  EXPECT_EQ(ranges(body.spans), (std::vector<std::pair<std::uint32_t, std::uint32_t>>{{4, 6}, {7, 12}}));
  EXPECT_EQ(body.links[0].range, (TextRange{0, 6}));
  ASSERT_TRUE(body.as_written);
  EXPECT_EQ(body.as_written->text, "stra\u00dfe nord");

  // The second S alone maps back to the whole written sharp s.
  EXPECT_EQ(body.written_slice(5, 6), "\u00df");
  // The skip from 6 to 8 drops the e and the space. A copy that ends at 5 falls between the two S
  // and takes the whole sharp s.
  EXPECT_EQ(body.copy_text(0, 12), "stra\u00dfnord");
  EXPECT_EQ(body.copy_text(0, 5), "stra\u00df");
}

TEST(TextSpec, CopyText) {
  TextBody plain("hello world");
  plain.copy_skips = {TextRange{5, 6}, TextRange{8, 9}};
  struct Case {
    std::uint32_t a, b;
    std::optional<std::string> out;
  };
  // The skips drop the space at 5 and the r at 8. A range wholly skipped gives an empty string,
  // while an end past the text gives no value, so callers can tell the two apart.
  const Case cases[] = {
      {0, 11, "hellowold"}, {6, 11, "wold"},       {5, 6, ""},  // wholly inside a skip
      {0, 3, "hel"},        {0, 40, std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(plain.copy_text(c.a, c.b), c.out) << c.a << "," << c.b;

  TextBody accented("h\u00e9llo");         // the e-acute is bytes 1..3
  EXPECT_FALSE(accented.copy_text(2, 4));  // starts inside a character
  EXPECT_EQ(accented.copy_text(1, 3), "\u00e9");
  accented.copy_skips = {TextRange{2, 4}};  // a skip that cuts a character leaves a piece off a boundary
  EXPECT_FALSE(accented.copy_text(0, 6));
}

TEST(TextSpec, SecureRecords) {
  TextBody body("hunter2");
  body.secure = 1;
  body.text_case = TextCase::Upper;
  // This range would cut the span at 1 and 2; the single span found afterwards shows that prepare
  // returns before splitting a secure record.
  body.split_ranges = {split(1, 2)};
  body.spans = {span(0, 7)};
  body.layout_key = LayoutKey{100, 42};
  text_spec::prepare(body);
  EXPECT_EQ(body.text, "hunter2");
  EXPECT_EQ(body.text_case, TextCase::AsWritten);
  EXPECT_EQ(body.spans.size(), 1u);
  EXPECT_FALSE(body.layout_key);
  EXPECT_FALSE(body.copy_text(0, 7));

  // One character and 300 give the same mask, so the length does not show; empty text stays empty.
  const std::pair<std::string, std::string> masks[] = {
      {"a", std::string(kSecureMask)},
      {std::string(300, 'x'), std::string(kSecureMask)},
      {"", ""},
  };
  for (const auto& [text, shown] : masks) {
    TextBody s(text);
    s.secure = 1;
    s.revealed = 1;
    s.wrap = 1;
    s.line_limit = 3;
    s.spans = {span(0, 1)};
    s.mask_secure();
    EXPECT_EQ(s.text, shown);
    EXPECT_EQ(s.revealed, 0);
    EXPECT_TRUE(s.spans.empty());
    EXPECT_EQ(s.wrap, 0);
    EXPECT_EQ(s.line_limit, 0u);
  }
  EXPECT_EQ(kSecureMask.size(), 36u);

  TextBody open("visible");
  open.mask_secure();
  EXPECT_EQ(open.text, "visible");  // only a secure record is masked
}

TEST(TextSpec, ReplaceTextClearsTheLayoutKey) {
  TextBody body("old");
  // A key kept from the old text would stand for a layout that the new text does not have.
  body.layout_key = LayoutKey{10, 1};
  body.replace_text("new");
  EXPECT_EQ(body.text, "new");
  EXPECT_FALSE(body.layout_key);
}

TEST(TextSpec, CapitalizeFirst) {
  // Only the first character changes, by full upper-casing: the sharp s becomes SS, not Ss, and a
  // later accented letter stays small.
  const std::pair<std::string, std::string> cases[] = {
      {"enter", "Enter"}, {"\u00dfe", "SSe"}, {"", ""}, {"\u00e9t\u00e9", "\u00c9t\u00e9"}, {"1a", "1a"}};
  for (const auto& [in, out] : cases) EXPECT_EQ(text_case::capitalize_first(in), out) << in;
}

}  // namespace
}  // namespace kelp::el

// The build of an edited text told the edit that made it from the layout before (a field's
// editor knows it) compares only the bytes next to the edit, and finds what the compare of
// the whole texts finds; an edit it cannot be sure of is not believed.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "kelp/text/layout.h"
#include "kelp/text/layout_basis.h"
#include "kelp/text/testing/same_layout.h"
#include "kelp/text/testing/shared_cx.h"

namespace kelp::text {
namespace {

using testing::expect_same_lines;
using testing::expect_same_pieces;
using testing::expect_same_shaping;

class KnownChange : public testing::SharedTextCx<KnownChange> {};

constexpr std::uint64_t kBeforeKey = 0x5EED0001, kAfterKey = 0x5EED0002;

void expect_same_shapes(const std::vector<SpanShape>& a, const std::vector<SpanShape>& b) {
  ASSERT_EQ(a.size(), b.size());
  for (std::size_t i = 0; i < a.size(); ++i) EXPECT_EQ(std::memcmp(&a[i], &b[i], sizeof(SpanShape)), 0) << i;
}

void expect_same_edit(const std::optional<TextEdit>& a, const std::optional<TextEdit>& b) {
  ASSERT_EQ(a.has_value(), b.has_value());
  if (!a) return;
  const ParagraphEdit &p = a->paragraphs, &q = b->paragraphs;
  EXPECT_EQ(p.before.get(), q.before.get());
  EXPECT_EQ(p.from, q.from);
  EXPECT_EQ(p.to, q.to);
  EXPECT_EQ(p.to_end, q.to_end);
  EXPECT_EQ(p.shift, q.shift);
  EXPECT_EQ(p.spans_front, q.spans_front);
  EXPECT_EQ(p.spans_back, q.spans_back);
  EXPECT_EQ(p.span_shift, q.span_shift);
  EXPECT_EQ(p.objects_front, q.objects_front);
  EXPECT_EQ(p.objects_back, q.objects_back);
  EXPECT_EQ(p.object_shift, q.object_shift);
  EXPECT_EQ(a->spans, b->spans);
  EXPECT_EQ(a->objects, b->objects);
  EXPECT_EQ(a->changed_spans, b->changed_spans);
  expect_same_shapes(a->replaced_spans, b->replaced_spans);
}

// Twelve paragraphs of 19 bytes, each "paragraph NN words\n" (the last "last"), with a
// bold span on every other one's "paragraph" and a pill over the fourth one's number.
std::string base_text() {
  std::string t;
  for (int i = 0; i < 12; ++i) t += "paragraph " + std::to_string(10 + i) + " words\n";
  return t + "last";
}

std::vector<TextSpan> base_spans() {
  std::vector<TextSpan> spans;
  for (std::uint32_t p = 0; p < 12; p += 2) {
    TextSpan s;
    s.start = p * 19;
    s.end = p * 19 + 9;
    s.weight = 700;
    spans.push_back(s);
  }
  return spans;
}

// The edit: bytes [start, start + removed) of the base text replaced by `inserted`; the
// spans and the pill after it move with the text, and `restyle` may change the spans too.
struct Edit {
  const char* name;
  std::uint32_t start, removed;
  std::string inserted;
  std::function<void(std::vector<TextSpan>&)> restyle = nullptr;
};

struct Texts {
  std::string text;
  std::vector<TextSpan> spans;
  std::vector<InlineObject> pills;
};

Texts before_texts() { return {.text = base_text(), .spans = base_spans(), .pills = {{.start = 67, .end = 69}}}; }

Texts edited(const Edit& e) {
  Texts t = before_texts();
  t.text.replace(e.start, e.removed, e.inserted);
  const auto moved = [&](std::uint32_t o) {
    return o < e.start + e.removed ? o : static_cast<std::uint32_t>(o - e.removed + e.inserted.size());
  };
  for (TextSpan& s : t.spans) {
    s.start = moved(s.start);
    s.end = moved(s.end);
  }
  for (InlineObject& o : t.pills) {
    o.start = moved(o.start);
    o.end = moved(o.end);
  }
  if (e.restyle) e.restyle(t.spans);
  return t;
}

ByteSplice splice_of(const Edit& e) {
  return {.start = e.start, .removed = e.removed, .inserted = static_cast<std::uint32_t>(e.inserted.size())};
}

LayoutRequest request(const Texts& t, const TextStyle& style, std::uint64_t key) {
  LayoutRequest r;
  r.key_given = true;
  r.content_key = key;
  r.text = t.text;
  r.spans = t.spans;
  r.inline_objects = t.pills;
  r.style = &style;
  r.wrap = 1;
  r.max_width = 90;
  return r;
}

TEST_F(KnownChange, FindsTheEditTheCompareOfTheWholeTextsFinds) {
  // Where the edit's own ends are not where the compare stops (a letter typed before the
  // same letter, a line feed before a line feed, a replacement that ends as the replaced
  // bytes did), the bytes next to it are compared on.
  const std::vector<Edit> edits = {
      {"a letter at the start", 0, 0, "x"},
      {"a letter in the middle", 105, 0, "x"},
      {"a letter at the end", 232, 0, "x"},
      {"a letter before the same letter", 100, 0, "r"},
      {"a line feed before a line feed", 113, 0, "\n"},
      {"a paragraph split", 104, 0, "\n"},
      {"a letter deleted at the start", 0, 1, ""},
      {"a letter deleted in the middle", 105, 1, ""},
      {"the last letter deleted", 231, 1, ""},
      {"one of two same digits deleted", 29, 1, ""},
      {"two paragraphs joined", 113, 1, ""},
      {"text across paragraphs removed", 50, 45, ""},
      {"a word replaced by itself and more", 108, 5, "words and"},
      {"a word replaced", 108, 5, "lines"},
      // The edit's own end is before the line feed it replaced; the compare's after it.
      {"a letter and a line feed replaced by more", 112, 2, "x\n\n"},
      {"a pill's text replaced", 67, 2, "99"},
      {"the pill's paragraph gone", 57, 19, ""},
      {"a letter typed and a span made bolder", 105, 0, "x", [](std::vector<TextSpan>& s) { s[3].weight = 800; }},
      {"a letter typed and a span added", 105, 0, "x",
       [](std::vector<TextSpan>& s) {
         TextSpan added;
         added.start = 200;
         added.end = 205;
         added.italic = true;
         s.push_back(added);
       }},
      {"a span removed and a letter deleted", 30, 1, "", [](std::vector<TextSpan>& s) { s.erase(s.begin() + 4); }},
      {"most of the text replaced", 10, 200, "short"},
  };
  const TextStyle style;
  const Texts before = before_texts();
  for (const Edit& e : edits) {
    SCOPED_TRACE(e.name);
    clear_caches(*cx_);
    const base::Rc<TextLayout> laid = layout(*cx_, request(before, style, kBeforeKey));
    ASSERT_TRUE(laid->basis);
    const Texts after = edited(e);
    const std::vector<SpanShape> shapes = span_shapes(after.spans);
    const std::optional<TextEdit> compared = find_edit(laid, after.text, shapes, after.pills);
    const std::optional<TextEdit> told =
        find_edit(laid, after.text, shapes, after.pills, TextChange{.from_key = kBeforeKey, .splice = splice_of(e)});
    expect_same_edit(told, compared);
    // The layout of the text after, told the edit, is the one built from nothing.
    LayoutRequest r = request(after, style, kAfterKey);
    r.change = TextChange{.from_key = kBeforeKey, .splice = splice_of(e)};
    const std::uint32_t edited_before = cx_->edited_layouts;
    const base::Rc<TextLayout> from_edit = layout(*cx_, r);
    EXPECT_EQ(cx_->edited_layouts - edited_before, compared ? 1u : 0u);
    clear_caches(*cx_);
    const base::Rc<TextLayout> fresh = layout(*cx_, request(after, style, kAfterKey));
    expect_same_shaping(*from_edit, *fresh);
    expect_same_lines(*from_edit, *fresh);
    expect_same_pieces(*from_edit, *fresh);
  }
}

// An edit told of a layout built for another key, or whose sizes do not fit the two texts,
// is left alone: the texts are compared whole. The lie below (the edit placed past where it
// was) is believed when it names the layout's own key, which shows what the checks stop.
TEST_F(KnownChange, AnEditThatCannotHoldIsNotBelieved) {
  const Edit typed{"a letter in the middle", 105, 0, "x"};
  const ByteSplice late{.start = 150, .removed = 0, .inserted = 1};
  struct Case {
    const char* name;
    TextChange change;
    bool believed;
  };
  const std::vector<Case> cases = {
      {"placed late, of this layout", {.from_key = kBeforeKey, .splice = late}, true},
      {"placed late, of another layout", {.from_key = kAfterKey, .splice = late}, false},
      {"removing a byte it did not",
       {.from_key = kBeforeKey, .splice = {.start = 150, .removed = 1, .inserted = 1}},
       false},
      {"inserting two bytes", {.from_key = kBeforeKey, .splice = {.start = 150, .removed = 0, .inserted = 2}}, false},
      {"past the end of the text",
       {.from_key = kBeforeKey, .splice = {.start = 240, .removed = 0, .inserted = 1}},
       false},
      {"removing past the end",
       {.from_key = kBeforeKey, .splice = {.start = 150, .removed = 90, .inserted = 91}},
       false},
  };
  const TextStyle style;
  clear_caches(*cx_);
  const base::Rc<TextLayout> laid = layout(*cx_, request(before_texts(), style, kBeforeKey));
  ASSERT_TRUE(laid->basis);
  const Texts after = edited(typed);
  const std::vector<SpanShape> shapes = span_shapes(after.spans);
  const std::optional<TextEdit> compared = find_edit(laid, after.text, shapes, after.pills);
  ASSERT_TRUE(compared);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::optional<TextEdit> told = find_edit(laid, after.text, shapes, after.pills, c.change);
    ASSERT_TRUE(told);
    if (c.believed) {
      // The paragraphs up to the one it names are built again.
      EXPECT_EQ(compared->paragraphs.to, 115u);
      EXPECT_EQ(told->paragraphs.to, 153u);
    } else {
      expect_same_edit(told, compared);
    }
  }
}

}  // namespace
}  // namespace kelp::text

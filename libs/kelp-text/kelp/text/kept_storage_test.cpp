// A build takes its scratch lists, its inputs and its builder's defaults from what the
// thread kept of the build before, whatever shape that one had: what it makes equals the
// build of a thread that kept nothing.
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <variant>
#include <vector>

#include "kelp/text/layout.h"
#include "kelp/text/layout_storage.h"
#include "kelp/text/lent.h"
#include "kelp/text/testing/same_layout.h"
#include "kelp/text/testing/shared_cx.h"

namespace kelp::text {
namespace {

using testing::expect_same_lines;
using testing::expect_same_shaping;

class KeptStorage : public kelp::text::testing::SharedTextCx<KeptStorage> {};

// What shaping set on each run's font besides its face and size.
void expect_same_fonts(const ParaLayout& a, const ParaLayout& b) {
  ASSERT_EQ(a.run_count(), b.run_count());
  for (std::size_t i = 0; i < a.run_count(); ++i) {
    const RunFont x = a.run(i).font, y = b.run(i).font;
    EXPECT_TRUE(x.index == y.index && x.instance_key == y.instance_key && x.oblique == y.oblique &&
                x.style == y.style && x.coords.size() == y.coords.size())
        << "run " << i << " of " << a.text;
  }
  EXPECT_EQ(a.default_ascent, b.default_ascent);
  EXPECT_EQ(a.default_descent, b.default_descent);
  EXPECT_EQ(a.default_line_height, b.default_line_height);
}

void expect_same_layout(const ParaLayout& a, const ParaLayout& b) {
  EXPECT_EQ(a.secret, b.secret);
  expect_same_shaping(a, b);
  expect_same_lines(a, b);
  expect_same_fonts(a, b);
}

TextSpan span(std::uint32_t start, std::uint32_t end) {
  TextSpan s;
  s.start = start;
  s.end = end;
  return s;
}

struct Text {
  const char* name;
  std::string text;
  TextStyle style;
  std::vector<TextSpan> spans;
  bool secret = false;
  float width = unbounded;
};

std::vector<Text> texts() {
  TextStyle plain;
  TextStyle large;
  large.font_size = 28;
  large.weight = 600;
  TextStyle mono;
  mono.family_kind = FamilyKind::Mono;
  TextStyle spaced;
  spaced.letter_spacing = 1.5f;
  spaced.features = {{tag("liga"), 0}};
  spaced.variations = {{tag("wght"), 500}};
  TextStyle italic;
  italic.italic = true;
  italic.optical_size = {.mode = OpticalSizeMode::fixed, .value = 20};
  TextSpan bold = span(0, 5);
  bold.weight = 700;
  TextSpan code = span(6, 12);
  code.code = true;
  TextSpan sized = span(2, 9);
  sized.size = 22;
  sized.italic = true;
  std::string long_text;
  // Longer than the kept lists may grow: they are freed after its build.
  for (int i = 0; i < 700; ++i) long_text += "word" + std::to_string(i) + " ";
  return {
      {"a short label", "row 7 #12", plain},
      {"a label longer than a short string", "row 7 #12 of the second section", large},
      {"spans: bold, code and sized", "alpha beta gamma delta", plain, {bold, code, sized}},
      {"a short label after spans", "row 8", plain},
      {"monospace with a tab", "a\tb = c;", mono},
      {"letter spacing, features and variations", "office affine", spaced},
      {"italic at a fixed optical size", "Italic words", italic},
      {"right to left with digits", "\xD7\xA9\xD7\x9C\xD7\x95\xD7\x9D 123 abc", plain},
      {"arabic wrapped", "abc \xD9\x85\xD8\xB1\xD8\xAD\xD8\xA8\xD8\xA7 def ghi", plain, {}, false, 60},
      {"a secret text", "hunter2 secret", plain, {}, true},
      {"a long text wrapped", long_text, plain, {bold}, false, 300},
      {"a label after a long text", "row 9", plain},
      {"emoji", "ok \xF0\x9F\x91\x8D\xF0\x9F\x8F\xBD done", plain},
      {"an empty text", "", plain},
      {"paragraphs", "first line\nsecond, longer line\n\nfourth", plain, {bold}, false, 80},
  };
}

base::Rc<TextLayout> lay_out(TextCx& cx, const Text& t) {
  // Each build is a full one, made from nothing the caches hold.
  clear_caches(cx);
  LayoutRequest r;
  r.text = t.text;
  r.spans = t.spans;
  r.style = &t.style;
  r.scale = 1.25f;
  r.max_width = t.width;
  r.cacheable = !t.secret;
  return layout(cx, r);
}

TEST_F(KeptStorage, ALayoutBuiltWithKeptStorageEqualsOneBuiltWithout) {
  const std::vector<Text> list = texts();
  // Forwards and backwards, so that each text follows a longer and a shorter one, with
  // other spans, styles and directions.
  std::vector<std::size_t> order;
  for (std::size_t i = 0; i < list.size(); ++i) order.push_back(i);
  for (std::size_t i = list.size(); i-- > 0;) order.push_back(i);
  for (const std::size_t i : order) {
    const Text& t = list[i];
    SCOPED_TRACE(t.name);
    const base::Rc<TextLayout> kept = lay_out(*cx_, t);
    // A new thread keeps nothing yet: its build allocates every list afresh. The context is
    // handed over while this thread waits.
    base::Rc<TextLayout> fresh;
    std::thread([&] { fresh = lay_out(*cx_, t); }).join();
    expect_same_layout(*kept, *fresh);
  }
}

// The lists of every kind a layout kept, counted.
std::size_t kept_lists(const LayoutStorage& s) {
  return s.segments.size() + s.runs.size() + s.clusters.size() + s.glyphs.size() + s.lines.size() + s.line_runs.size() +
         s.line_items.size();
}

// Every other text's layout, dropped by its last holder, leaves its lists to the next build
// of this one: it equals the build from a context that kept none. A secret text's build
// takes none, and its layout leaves none.
TEST_F(KeptStorage, ALayoutBuiltIntoTheListsOfDroppedLayoutsEqualsOneBuiltWithout) {
  const std::vector<Text> list = texts();
  for (std::size_t i = 0; i < list.size(); ++i) {
    const Text& t = list[i];
    SCOPED_TRACE(t.name);
    cx_->layout_storage = {};
    for (std::size_t j = list.size(); j-- > 0;) {
      if (j == i) continue;
      base::Rc<TextLayout> other = lay_out(*cx_, list[j]);
      clear_caches(*cx_);  // the caches let go of it: the layout here is its last holder
      layout_storage::keep(cx_->layout_storage, std::move(other));
    }
    const std::size_t kept_before = kept_lists(cx_->layout_storage);
    ASSERT_GT(kept_before, 0u);
    base::Rc<TextLayout> pooled = lay_out(*cx_, t);
    const std::size_t kept_after = kept_lists(cx_->layout_storage);
    if (t.secret) {
      EXPECT_EQ(kept_after, kept_before);
    } else if (!t.text.empty()) {
      EXPECT_LT(kept_after, kept_before);
    }
    cx_->layout_storage = {};
    const base::Rc<TextLayout> fresh = lay_out(*cx_, t);
    expect_same_layout(*pooled, *fresh);
    clear_caches(*cx_);
    layout_storage::keep(cx_->layout_storage, std::move(pooled));
    EXPECT_EQ(kept_lists(cx_->layout_storage) == 0, t.secret);
  }
}

// The builder's defaults, written in place over the kept ones (`next_default`) or pushed.
void give(ParaBuilder& b, const std::vector<Property>& defaults, bool in_place) {
  for (const Property& p : defaults) {
    if (in_place) {
      std::visit([&](const auto& x) { b.next_default<std::decay_t<decltype(x)>>() = x; }, p);
    } else {
      b.push_default(p);
    }
  }
}

TEST_F(KeptStorage, ABuilderOverKeptDefaultsEqualsABuilderWithItsOwn) {
  const auto stack = std::make_shared<const Stack>(base_stack(*cx_, FamilyKind{}, ""));
  const auto mono = std::make_shared<const Stack>(monospace_stack(*cx_));
  struct Case {
    const char* name;
    std::vector<Property> before, now;
  };
  const Case cases[] = {
      {"fewer defaults than the builder before",
       {prop::FontStack{stack}, prop::Size{30}, prop::Italic{true}, prop::Weight{700}, prop::LetterSpacing{2}},
       {prop::FontStack{stack}, prop::Size{12}}},
      {"another kind in a kept place",
       {prop::FontStack{stack}, prop::Variations{{{tag("wght"), 700}}}, prop::Size{14}},
       {prop::FontStack{stack}, prop::Features{{{tag("liga"), 0}}}, prop::Size{14}}},
      {"the same kinds with shorter lists",
       {prop::FontStack{mono}, prop::Features{{{tag("liga"), 0}, {tag("calt"), 0}}}, prop::Locale{"ja-JP-u-nu-latn"}},
       {prop::FontStack{stack}, prop::Features{{{tag("kern"), 0}}}, prop::Locale{"en"}}},
      {"more defaults than the builder before",
       {prop::FontStack{stack}},
       {prop::FontStack{stack}, prop::Size{20}, prop::Weight{600}, prop::Italic{true}, prop::LineHeightAbsolute{30},
        prop::WordSpacing{4}, prop::BreakAnywhere{true}}},
  };
  const std::string text = "office affine wave";
  for (const Case& c : cases) {
    for (const bool in_place : {true, false}) {
      SCOPED_TRACE(std::string(c.name) + (in_place ? ", written in place" : ", pushed"));
      {
        ParaBuilder before(text, 1.0f);
        give(before, c.before, true);
        before.build(cx_->collection);
      }
      ParaBuilder kept_builder(text, 1.0f);
      give(kept_builder, c.now, in_place);
      const ParaLayout kept = kept_builder.build(cx_->collection);
      // A builder made while another is alive has defaults of its own.
      ParaBuilder own_builder(text, 1.0f);
      give(own_builder, c.now, in_place);
      const ParaLayout own = own_builder.build(cx_->collection);
      expect_same_shaping(kept, own);
      expect_same_fonts(kept, own);
      EXPECT_EQ(kept.cluster_count(), own.cluster_count());
    }
  }
}

// The thread's object goes to one user at a time, with what it kept; a user while it is
// out, or one that may not borrow, gets an object of its own, which keeps nothing.
TEST(Lent, OneUserAtATimeBorrowsTheThreadsObject) {
  struct Lists {
    std::vector<int> values;
  };
  const int* kept = nullptr;
  {
    Lent<Lists> first(true);
    ASSERT_TRUE(first.borrowed());
    first.get().values.assign(100, 1);
    kept = first.get().values.data();
    // While it is out.
    Lent<Lists> second(true);
    EXPECT_FALSE(second.borrowed());
    EXPECT_TRUE(second.get().values.empty());
  }
  Lent<Lists> again(true);
  ASSERT_TRUE(again.borrowed());
  EXPECT_EQ(again.get().values.data(), kept);
  EXPECT_EQ(again.get().values.size(), 100u);
  Lent<Lists> refused(false);
  EXPECT_FALSE(refused.borrowed());
  EXPECT_TRUE(refused.get().values.empty());
}

}  // namespace
}  // namespace kelp::text

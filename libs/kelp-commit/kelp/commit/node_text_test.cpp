// The measure key of a text: the same whether its layout key was made in this commit (the
// spans' paddings read in that pass) or kept from an earlier one (read on their own), and
// different exactly when something its measured size reads differs.
#include "kelp/commit/node_text.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "kelp/el/text_body.h"

namespace kelp::commit::node_text {
namespace {

// A text of a few styled spans, some of them padded.
el::TextBody styled_body() {
  el::TextBody body("one two three four five six seven eight nine ten");
  for (std::uint32_t i = 0; i < 6; ++i) {
    text::TextSpan span;
    span.start = 8 * i;
    span.end = 8 * i + 5;
    if (i % 2 == 0) span.weight = 700;
    if (i % 3 == 1) span.background_padding = 2;
    body.spans.push_back(span);
  }
  return body;
}

// The measure key `remember_layout_key` gives the body, from no kept key (made now) or
// from the key it kept at the scale.
std::uint64_t measure_key_of(const el::TextBody& body, float scale, bool kept) {
  Rc<el::TextBody> rc = Rc<el::TextBody>::make(body);
  Prepared prepared{.has_key = true, .key = 0, .secure = false};
  remember_layout_key(rc, scale, prepared);
  if (!kept) return prepared.key;
  EXPECT_TRUE(rc->layout_key.has_value());
  Prepared again{.has_key = true, .key = 0, .secure = false};
  remember_layout_key(rc, scale, again);
  return again.key;
}

struct Change {
  const char* name;
  std::function<void(el::TextBody&)> apply;
  bool measured;  // whether the measured size reads it
};

TEST(MeasureKey, MadeWithTheLayoutKeyEqualsMadeFromAKeptOne) {
  const std::vector<Change> changes = {
      {"nothing", [](el::TextBody&) {}, false},
      {"first span padded", [](el::TextBody& b) { b.spans.front().background_padding = 3; }, true},
      {"middle padding changed", [](el::TextBody& b) { b.spans[4].background_padding = 5; }, true},
      {"last span padded", [](el::TextBody& b) { b.spans.back().background_padding = 1; }, true},
      {"padding removed", [](el::TextBody& b) { b.spans[1].background_padding = 0; }, true},
      {"a span more", [](el::TextBody& b) { b.spans.push_back({.start = 48, .end = 50}); }, true},
      {"span colour",
       [](el::TextBody& b) {
         b.spans[2].color = text::Color{1, 0, 0, 1};
       },
       false},
      {"wrapped", [](el::TextBody& b) { b.wrap = 1; }, true},
  };
  const el::TextBody base = styled_body();
  for (const float scale : {1.0f, 2.0f}) {
    const std::uint64_t base_key = measure_key_of(base, scale, false);
    for (const Change& c : changes) {
      el::TextBody body = base;
      c.apply(body);
      const std::uint64_t made = measure_key_of(body, scale, false);
      EXPECT_EQ(made, measure_key_of(body, scale, true)) << c.name << " at scale " << scale;
      EXPECT_EQ(made != base_key, c.measured) << c.name << " at scale " << scale;
    }
  }
}

}  // namespace
}  // namespace kelp::commit::node_text

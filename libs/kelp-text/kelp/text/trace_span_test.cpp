// The text.layout tracing span: emitted with its fields only while KELP_PERF is "1".
#include "kelp/text/trace_span.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "kelp/text/layout.h"

namespace kelp::text {
namespace {

TEST(TextTrace, LayoutSpanOnlyWithTelemetry) {
  std::vector<TraceSpan> got;
  set_span_receiver([&](const TraceSpan& s) { got.push_back(s); });
  struct Case {
    const char* env;
    bool on;
  } cases[] = {{"1", true}, {nullptr, false}, {"0", false}};
  for (const auto& c : cases) {
    if (c.env) {
      setenv("KELP_PERF", c.env, 1);
    } else {
      unsetenv("KELP_PERF");
    }
    TextCx cx({}, "Inter", "Inter");
    EXPECT_EQ(static_cast<bool>(cx.span_sink), c.on) << (c.env ? c.env : "unset");
    got.clear();
    TextStyle style;
    LayoutRequest r;
    r.text = "Hello world";
    r.style = &style;
    layout(cx, r);
    layout(cx, r);
    LayoutRequest secret = r;
    secret.text = "hunter2";
    secret.cacheable = false;
    layout(cx, secret);
    if (!c.on) {
      EXPECT_TRUE(got.empty()) << "no span without telemetry";
      continue;
    }
    ASSERT_EQ(got.size(), 3u);
    for (const auto& s : got) {
      EXPECT_EQ(s.name, "text.layout");
      EXPECT_GE(s.duration.count(), 0);
      ASSERT_TRUE(s.field("lines"));
      EXPECT_EQ(*s.field("lines"), 1u);
      EXPECT_EQ(*s.field("rewrap"), 0u);
    }
    EXPECT_EQ(*got[0].field("bytes"), 11u);
    EXPECT_EQ(*got[0].field("full"), 1u) << "the first call shapes";
    EXPECT_EQ(*got[1].field("full"), 0u) << "the second is a cache hit";
    EXPECT_EQ(*got[1].field("cacheable"), 1u);
    EXPECT_EQ(*got[2].field("cacheable"), 0u);
    EXPECT_EQ(got[2].field("bytes"), nullptr) << "a secret text's length is not traced";
  }
  set_span_receiver({});
  unsetenv("KELP_PERF");
}

}  // namespace
}  // namespace kelp::text

/*
 * Checks the written form of spans, attributes and ids, and also the rollup quantiles and the
 * clock conversion that feed them. Records are built by hand with offsets of a few milliseconds,
 * so each expected duration can be worked out from them. Most comparisons are made on serialized
 * text, because the collector sees that text, and small helpers dig names and attributes out of
 * the JSON tree.
 */
#include "kelp/tooling/interaction/otlp_json.h"

#include <gtest/gtest.h>

#include "kelp/tooling/interaction/clock_anchor.h"
#include "kelp/tooling/interaction/window_records.h"

namespace kelp::tooling::interaction::exporter {
namespace {

using namespace std::chrono_literals;

std::string written(const json::Value& v) {
  std::string out;
  v.to_json(out);
  return out;
}

// The names of the spans, in order.
std::vector<std::string> names(const std::vector<json::Value>& spans) {
  // Dereferences without checks: a span that is no object or has no string name is a broken test
  // subject, not a case to report.
  std::vector<std::string> out;
  for (const auto& s : spans) out.push_back(*s.as_object()->at("name").as_string());
  return out;
}

// The attribute `key` of a span as written, or "" without it.
std::string attribute(const json::Value& span, const std::string& key) {
  // Returns the typed wrapper and not the bare value, so a comparison also fixes the kind, as in
  // {"intValue":"3"}. No written value is empty, so "" can only mean that the key is absent.
  for (const auto& a : *span.as_object()->at("attributes").as_array()) {
    if (*a.as_object()->at("key").as_string() == key) return written(a.as_object()->at("value"));
  }
  return "";
}

SharedText shared(const char* text) { return std::make_shared<const std::string>(text); }

TEST(OtlpAttributes, EachKindHasItsMember) {
  struct Case {
    json::Value value;
    const char* json;
  };
  // 2.0 must stay a double although it is whole, and 1234 must become a string. 0.0005 lies
  // exactly between two thousandths and goes up to 0.001.
  const std::vector<Case> cases{
      {json::Value(std::uint64_t{1234}), R"j({"key":"k","value":{"intValue":"1234"}})j"},
      {json::Value(round_ms(12.3456)), R"j({"key":"k","value":{"doubleValue":12.346}})j"},
      {json::Value(round_ms(0.0005)), R"j({"key":"k","value":{"doubleValue":0.001}})j"},
      {json::Value(2.0), R"j({"key":"k","value":{"doubleValue":2.0}})j"},
      {json::Value(std::nan("")), R"j({"key":"k","value":{"doubleValue":null}})j"},
      {json::Value(true), R"j({"key":"k","value":{"boolValue":true}})j"},
      {json::Value("text"), R"j({"key":"k","value":{"stringValue":"text"}})j"},
      {json::Value(json::Value::Array{json::Value(std::uint64_t{1})}), R"j({"key":"k","value":{"stringValue":"[1]"}})j"},
  };
  for (const Case& c : cases) EXPECT_EQ(written(attribute_json("k", c.value)), c.json);
}

TEST(OtlpSpans, AnInteractionWithItsChildren) {
  // Starting from the clock anchor makes the Unix times predictable: the span has to begin exactly
  // 5 s after the anchor's epoch value.
  const Instant t0 = clock_anchor().instant + 5s;
  InteractionRecord r;
  r.input = t0;
  r.handle_start = t0 + 2ms;
  r.update_end = t0 + 5ms;
  r.encode_end = t0 + 5ms;  // nothing encoded apart: no "encode" child
  r.present = t0 + 16ms;
  r.route = shared("main/list");
  r.control = shared("row-*");
  r.action = "press";
  r.handler_ms = 0.0;
  r.layout_ms = 1.25;
  r.commit_why = (1u << 1) | (1u << 5);
  // Five entries go in, but only the indices 0 to 2 are written; the checks below look at the last
  // one kept and the first one dropped.
  r.rebuilt = {{shared("a"), 5}, {shared("b"), 4}, {shared("c"), 3}, {shared("d"), 2}, {shared("e"), 1}};
  r.samples = SampleSummary{.hot = {{shared("layout"), 7}}, .stack = {shared("f"), shared("g")}, .samples = 20};
  const auto spans = interaction_span(r);
  // "encode" is missing because update and encoding end at the same instant, 5 ms after the input.
  EXPECT_EQ(names(spans), (std::vector<std::string>{"ui.interaction", "queue_wait", "update", "present_wait"}));
  const auto& parent = spans[0];
  EXPECT_EQ(attribute(parent, "kelp.signature"), R"j({"stringValue":"main/list row-* press"})j");
  EXPECT_EQ(attribute(parent, "kelp.input_to_present_ms"), R"j({"doubleValue":16.0})j");
  // From handle_start at 2 ms to encode_end at 5 ms.
  EXPECT_EQ(attribute(parent, "kelp.work_ms"), R"j({"doubleValue":3.0})j");
  // Bits 1 and 5 were set above, and their names come out lowest bit first.
  EXPECT_EQ(attribute(parent, "kelp.commit_why"), R"j({"stringValue":"input,relayout"})j");
  // The text contains a parenthesis followed by a quote, which would end a plain raw string; the
  // delimiter j prevents that.
  EXPECT_EQ(attribute(parent, "kelp.rebuilt.2"), R"j({"stringValue":"c (3)"})j");
  EXPECT_EQ(attribute(parent, "kelp.rebuilt.3"), "");
  EXPECT_EQ(attribute(parent, "kelp.hot.0"), R"j({"stringValue":"layout (7/20)"})j");
  EXPECT_EQ(attribute(parent, "kelp.stack"), R"j({"stringValue":"f\ng"})j");
  // The record never sets a cause, so this is its default.
  EXPECT_EQ(attribute(parent, "kelp.cause"), R"j({"stringValue":"queued"})j");
  // No processor time was set, so the attribute is absent and not 0.
  EXPECT_EQ(attribute(parent, "kelp.cpu_ms"), "");
  // The update child: the handler time always, the phases only when above 0.
  EXPECT_EQ(attribute(spans[2], "kelp.handler_ms"), R"j({"doubleValue":0.0})j");
  EXPECT_EQ(attribute(spans[2], "kelp.layout_ms"), R"j({"doubleValue":1.25})j");
  // view_ms was left at its default, and phases that aren't above 0 are not written.
  EXPECT_EQ(attribute(spans[2], "kelp.view_ms"), "");
  // Children share the parent's trace and name it as their parent.
  const auto& p = *parent.as_object();
  EXPECT_EQ(p.count("parentSpanId"), 0u);
  // Starts at 1 because the parent is at index 0.
  for (std::size_t i = 1; i < spans.size(); ++i) {
    EXPECT_EQ(spans[i].as_object()->at("traceId"), p.at("traceId"));
    EXPECT_EQ(spans[i].as_object()->at("parentSpanId"), p.at("spanId"));
  }
  EXPECT_EQ(p.at("traceId").as_string()->size(), 32u);
  EXPECT_EQ(p.at("spanId").as_string()->size(), 16u);
  // The 5 s offset in nanoseconds; the end lies another 16 ms, or 16,000,000 ns, later.
  const auto start = clock_anchor().epoch_nanos + 5'000'000'000ull;
  EXPECT_EQ(*p.at("startTimeUnixNano").as_string(), std::to_string(static_cast<std::uint64_t>(start)));
  EXPECT_EQ(*p.at("endTimeUnixNano").as_string(), std::to_string(static_cast<std::uint64_t>(start + 16'000'000)));
}

// The present lies 3 ms before the input, and all the other instants are equal. Each stage is then
// empty or reversed, so only the parent is left, with a duration of 0 and its end moved up to its
// start.
TEST(OtlpSpans, APresentBeforeTheInputEndsAtTheStart) {
  const Instant t0 = std::chrono::steady_clock::now();
  InteractionRecord r;
  r.input = r.handle_start = r.update_end = r.encode_end = t0;
  r.present = t0 - 3ms;
  const auto spans = interaction_span(r);
  ASSERT_EQ(spans.size(), 1u);
  EXPECT_EQ(attribute(spans[0], "kelp.input_to_present_ms"), R"j({"doubleValue":0.0})j");
  EXPECT_EQ(spans[0].as_object()->at("endTimeUnixNano"), spans[0].as_object()->at("startTimeUnixNano"));
}

TEST(OtlpSpans, RollupAndFrame) {
  const Instant t0 = std::chrono::steady_clock::now();
  // 1.0758 has four decimals, so the check below shows that the quantiles are rounded as well.
  const auto rollup = rollup_span({.route = "r", .control = "c", .action = "press", .count = 3, .slow = 1,
                                   .scheduler_wait = 0, .p50_ms = 1.0758, .p98_ms = 100.0, .max_ms = 100.0},
                                  t0, t0 + 60s);
  EXPECT_EQ(attribute(rollup, "kelp.count"), R"j({"intValue":"3"})j");
  EXPECT_EQ(attribute(rollup, "kelp.p50_ms"), R"j({"doubleValue":1.076})j");
  const auto frame = frame_span({.samples = {}, .start = t0, .end = t0 + 4ms, .nodes = 9, .commit_why = 0,
                                 .cause = InteractionCause::Cpu});
  EXPECT_EQ(attribute(frame, "kelp.cause"), R"j({"stringValue":"cpu"})j");
  EXPECT_EQ(attribute(frame, "kelp.commit_why"), "");
  // The summary is empty, yet a frame still reports its sample count.
  EXPECT_EQ(attribute(frame, "kelp.samples"), R"j({"intValue":"0"})j");
}

TEST(OtlpRollup, QuantilesAreBucketBoundsBelowTheMaximum) {
  windows::rollup::Table table;
  const windows::rollup::Key key{"r", "c", "a"};
  // Three totals far apart, so that each quantile asked for below points clearly to one of them.
  for (const double ms : {0.05, 1.0, 100.0}) windows::rollup::add(table, key, false, false, ms);
  const auto& entry = table.at(key);
  // The upper quantile falls on the largest total and gives that total itself, not the bound of
  // its bucket.
  EXPECT_EQ(quantile(entry, 0.98), 100.0);
  // The middle value's bucket bound, the largest total that bucket holds.
  const double middle = quantile(entry, 0.5);
  // The middle one of the three totals is 1.0, and the answer is the upper bound of its bucket, so
  // a quantile may lie somewhat above the real value.
  EXPECT_EQ(middle, windows::rollup::upper_bound(windows::rollup::bucket_of(1.0)));
  EXPECT_GE(middle, 1.0);
  // The bucket below ends short of 1.0, so the bound found is the tightest one the buckets offer.
  EXPECT_LT(windows::rollup::upper_bound(windows::rollup::bucket_of(1.0) - 1), 1.0);
  windows::rollup::Table one;
  windows::rollup::add(one, key, false, false, 1e9);
  EXPECT_EQ(quantile(one.at(key), 0.5), 1e9);  // the open last bucket: the maximum
}

TEST(OtlpResource, ServiceNames) {
  using S = std::optional<std::string_view>;
  EXPECT_EQ(service_name(S(" talvo "), S("/usr/bin/app")), " talvo ");
  // A blank variable counts as unset, and the executable's name loses its extension.
  EXPECT_EQ(service_name(S("   "), S("/usr/bin/app.bin")), "app");
  EXPECT_EQ(service_name(std::nullopt, S("/opt/app.tar.gz")), "app.tar");
  EXPECT_EQ(service_name(std::nullopt, S("/opt/.hidden")), ".hidden");
  EXPECT_EQ(service_name(std::nullopt, std::nullopt), "kelp-app");
  // The byte 0xFF can't occur in UTF-8 and turns into the three bytes of the replacement character
  // U+FFFD. The literals are split before "a" because it would otherwise be read as another hex
  // digit of the escape.
  EXPECT_EQ(service_name(std::nullopt, S("/opt/\xff" "a")), "\xEF\xBF\xBD" "a");
}

TEST(ClockAnchor, ConversionsAroundTheAnchor) {
  // A hand-made anchor: 100 s on the steady clock stands for 5 s after the Unix epoch.
  const ClockAnchor anchor{.instant = std::chrono::steady_clock::time_point(100s), .epoch_nanos = 5'000'000'000};
  EXPECT_EQ(unix_nanos(anchor, anchor.instant), U128{5'000'000'000});
  EXPECT_EQ(unix_nanos(anchor, anchor.instant - 1s), U128{4'000'000'000});
  // Six seconds before the anchor would be 1 s before the epoch. The result is unsigned, so it
  // stops at 0 instead of wrapping to a huge number.
  EXPECT_EQ(unix_nanos(anchor, anchor.instant - 6s), U128{0});
  EXPECT_EQ(unix_nanos(anchor, anchor.instant + 2ms), U128{5'002'000'000});
  const ClockAnchor before_1970{.instant = anchor.instant, .epoch_nanos = 0};
  // With the anchor on the epoch itself, even one nanosecond earlier has to give 0.
  EXPECT_EQ(unix_nanos(before_1970, anchor.instant - 1ns), U128{0});
  EXPECT_EQ(unix_nanos(before_1970, anchor.instant + 7ns), U128{7});
}

TEST(OtlpIds, FreshAndNeverZero) {
  std::set<std::uint64_t> seen;
  // The set drops duplicates, so the final size shows whether two draws were alike. Among 1000
  // values of 64 bits a chance match is practically ruled out.
  for (int i = 0; i < 1000; ++i) {
    const std::uint64_t id = new_id();
    EXPECT_NE(id, 0u);
    seen.insert(id);
  }
  EXPECT_EQ(seen.size(), 1000u);
}

}  // namespace
}  // namespace kelp::tooling::interaction::exporter

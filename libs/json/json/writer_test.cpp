/*
 * Pins the writer's exact output bytes, and checks through Reader that floats survive a round
 * trip. Each test writes into a fresh string, because the writers append and never clear.
 */
#include "json/writer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "json/reader.h"
#include "json/value.h"

namespace json {
namespace {

std::string quoted(std::string_view text) {
  std::string out;
  write_string(out, text);
  return out;
}

TEST(Writer, EscapesExactlyQuotesBackslashesAndControls) {
  EXPECT_EQ(quoted("a\tb\x01\xc3\xa9/"), "\"a\\tb\\u0001\xc3\xa9/\"");
  // 0x1f is the last control and takes the long form; 0x7f lies outside the escaped range and
  // passes through unchanged.
  EXPECT_EQ(quoted("\"\\\b\f\n\r\x1f\x7f"), "\"\\\"\\\\\\b\\f\\n\\r\\u001f\x7f\"");
  EXPECT_EQ(quoted(""), "\"\"");
}

TEST(Writer, FloatsAreShortestAndReadBack) {
  struct Case {
    float value;
    std::string text;
  };
  // Whole numbers gain ".0", while 1e+20 already has an exponent and stays as it is.
  const Case cases[] = {{0.2f, "0.2"},   {1.0f, "1.0"},     {0.0f, "0.0"},     {-3.0f, "-3.0"},
                        {0.1f, "0.1"},   {1e20f, "1e+20"},  {std::nanf(""), "null"},
                        {std::numeric_limits<float>::infinity(), "null"}};
  for (const Case& c : cases) {
    std::string out;
    write_f32(out, c.value);
    EXPECT_EQ(out, c.text);
  }
  // Covers the extremes: the largest finite float, the smallest normal one and the smallest
  // subnormal.
  for (float v : {0.2f, 1.0f / 3.0f, 3.4028235e38f, 1.17549435e-38f, 1e-45f, 123456.789f}) {
    std::string out;
    write_f32(out, v);
    Reader r(out);
    EXPECT_EQ(r.read_f32().value(), v) << out;
  }
}

TEST(Writer, ObjectsAreCompactAndEmptyFormsHaveNoSpace) {
  std::string out;
  JsonObject o(out);
  o.field_str("a", "x");
  o.field_i64("b", -5);
  o.field_opt_u64("c", std::nullopt);
  o.field_str_list("d", std::vector<std::string>{});
  o.end();
  EXPECT_EQ(out, R"({"a":"x","b":-5,"c":null,"d":[]})");
  std::string empty;
  // An object without members still needs end() for its closing brace.
  JsonObject(empty).end();
  EXPECT_EQ(empty, "{}");
}

// Keys go in as zeta, alpha, Beta and come out in byte order, where capital B (0x42) precedes a
// (0x61).
TEST(Writer, ObjectValuesWriteTheirMembersInKeyOrder) {
  Value::Object object;
  object.emplace("zeta", Value(true));
  object.emplace("alpha", Value(std::uint64_t{1}));
  object.emplace("Beta", Value(nullptr));
  std::string out;
  Value(std::move(object)).to_json(out);
  EXPECT_EQ(out, R"({"Beta":null,"alpha":1,"zeta":true})");
}

}  // namespace
}  // namespace json

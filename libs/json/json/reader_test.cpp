#include "json/reader.h"

#include <gtest/gtest.h>

#include <string>

#include "json/record.h"
#include "json/value.h"

namespace json {
namespace {

ReadErrorKind kind_of(const base::Error& e) {
  const ReadError* r = e.find<ReadError>();
  EXPECT_NE(r, nullptr) << e.message();
  return r ? r->kind : ReadErrorKind::syntax;
}

TEST(Reader, IntegerKindsRejectFractionsExponentsAndSigns) {
  struct Case {
    std::string text;
    std::uint64_t max;
    std::optional<std::uint64_t> value;
    ReadErrorKind failure;
  };
  const Case cases[] = {
      {"0", UINT32_MAX, 0, {}},
      {"4294967295", UINT32_MAX, 4294967295u, {}},
      {"4294967296", UINT32_MAX, std::nullopt, ReadErrorKind::out_of_range},
      {"18446744073709551615", UINT64_MAX, UINT64_MAX, {}},
      {"18446744073709551616", UINT64_MAX, std::nullopt, ReadErrorKind::out_of_range},
      {"1.0", UINT64_MAX, std::nullopt, ReadErrorKind::wrong_type},
      {"1e0", UINT64_MAX, std::nullopt, ReadErrorKind::wrong_type},
      {"-1", UINT64_MAX, std::nullopt, ReadErrorKind::out_of_range},
      {"\"1\"", UINT64_MAX, std::nullopt, ReadErrorKind::wrong_type},
      {"null", UINT64_MAX, std::nullopt, ReadErrorKind::wrong_type},
      {"01", UINT64_MAX, std::nullopt, ReadErrorKind::syntax},
      {"", UINT64_MAX, std::nullopt, ReadErrorKind::end_of_input},
  };
  for (const Case& c : cases) {
    Reader r(c.text);
    auto v = r.read_unsigned(c.max, "u64");
    if (c.value) {
      ASSERT_TRUE(v) << c.text << ": " << v.error().message();
      EXPECT_EQ(*v, *c.value) << c.text;
    } else {
      ASSERT_FALSE(v) << c.text;
      EXPECT_EQ(kind_of(v.error()), c.failure) << c.text << ": " << v.error().message();
    }
  }
  Reader signed_min("-9223372036854775808");
  EXPECT_EQ(signed_min.read_signed("i64").value(), INT64_MIN);
  Reader signed_over("9223372036854775808");
  EXPECT_EQ(kind_of(signed_over.read_signed("i64").error()), ReadErrorKind::out_of_range);
}

TEST(Reader, FloatsRoundToNearestSinglePrecision) {
  struct Case {
    std::string text;
    float value;
  };
  const Case cases[] = {{"1", 1.0f}, {"0.2", 0.2f}, {"-2.5e1", -25.0f}, {"1e-400", 0.0f},
                        {"0.0000000000000000000000000000000000000000000000000000001", 0.0f},
                        {"3.4028234663852886e38", 3.4028235e38f}};
  for (const Case& c : cases) {
    Reader r(c.text);
    auto v = r.read_f32();
    ASSERT_TRUE(v) << c.text;
    EXPECT_EQ(*v, c.value) << c.text;
  }
  for (std::string bad : {"null", "1e39", "1e400", "\"1\""}) {
    Reader r(bad);
    EXPECT_FALSE(r.read_f32()) << bad;
  }
}

TEST(Reader, StringsResolveEscapesAndRefuseBrokenText) {
  std::string out;
  Reader ok(R"("a\"b\\c\/d\b\f\n\r\t\u00e9\ud83d\ude00")");
  ASSERT_TRUE(ok.read_string(out));
  EXPECT_EQ(out, "a\"b\\c/d\b\f\n\r\t\xc3\xa9\xf0\x9f\x98\x80");
  for (std::string bad : {std::string("\"a\x01\""), std::string("\"\\ud800\""), std::string("\"\\udc00\""),
                          std::string("\"\\x\""), std::string("\"\xff\""), std::string("\"\xc0\xaf\""),
                          std::string("\"\xed\xa0\x80\""), std::string("\"abc")}) {
    Reader r(bad);
    EXPECT_FALSE(r.read_string(out)) << bad;
  }
}

TEST(Reader, SkipsAnyWellFormedValueAtAnyDepthWithoutRecursion) {
  const std::string deep = std::string(100000, '[') + std::string(100000, ']');
  Reader r(deep);
  EXPECT_TRUE(r.skip_value());
  EXPECT_TRUE(r.finish());
  for (std::string bad : {"[1,]", "{\"a\":1,}", "{\"a\" 1}", "[1 2]", "{1:2}", "[", "tru", "[nul]"}) {
    Reader b(bad);
    EXPECT_FALSE(b.skip_value()) << bad;
  }
}

std::string nested(int levels) {
  return std::string(static_cast<std::size_t>(levels), '[') + std::string(static_cast<std::size_t>(levels), ']');
}

TEST(Reader, ReadValuesNestAtMost127Deep) {
  const std::string ok = nested(127);
  const std::string too_deep = nested(128);
  {
    Reader r(ok);
    EXPECT_TRUE(Value::from_json(r));
  }
  {
    Reader r(too_deep);
    auto v = Value::from_json(r);
    ASSERT_FALSE(v);
    EXPECT_EQ(kind_of(v.error()), ReadErrorKind::too_deep);
  }
}

TEST(Reader, FailuresNameTheRuleAndThePosition) {
  Reader r("{\n  \"a\": tru }");
  auto v = Value::from_json(r);
  ASSERT_FALSE(v);
  const ReadError* e = v.error().find<ReadError>();
  ASSERT_NE(e, nullptr);
  EXPECT_EQ(e->line, 2u);
  EXPECT_EQ(e->column, 8u);
  EXPECT_EQ(e->kind, ReadErrorKind::syntax);
  EXPECT_EQ(v.error().message(), "expected value at line 2 column 8");
}

TEST(Reader, TextAfterTheValueFails) {
  auto read = [](std::string_view text) {
    return read_document(text, [](Reader& r) { return Value::from_json(r); });
  };
  EXPECT_TRUE(read(" {} \n\t"));
  auto trailing = read("{}}");
  ASSERT_FALSE(trailing);
  EXPECT_EQ(kind_of(trailing.error()), ReadErrorKind::trailing_characters);
}

}  // namespace
}  // namespace json

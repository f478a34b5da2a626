/*
 * Feeds literal JSON texts to json::Reader, and to Value::from_json on top of it, and checks the
 * value read, the kind of failure and the place it is reported at. A Reader moves forward through
 * its text, so each text gets a Reader of its own. Table rows are printed with a failed check,
 * which tells the rows of one loop apart. Failures arrive as base::Error, and the ReadError inside
 * carries the kind, offset, line and column that are compared.
 */
#include "json/reader.h"

#include <gtest/gtest.h>

#include <string>

#include "json/record.h"
#include "json/value.h"

namespace json {
namespace {

// A missing ReadError is recorded as a test failure first. The syntax fallback only avoids a null
// dereference, so it cannot make a test pass unnoticed.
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
    // Compared only when `value` is empty; the {} in the successful rows is a filler.
    ReadErrorKind failure;
  };
  // Reading stops at the first byte that cannot continue the number, so "7," gives 7. The bytes
  // '/' and ':' sit just below '0' and just above '9' in ASCII, which catches a digit test that is
  // off by one. "-1" is an integer below the range, hence out_of_range and not wrong_type.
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
      {"1234567890123456789", UINT64_MAX, 1234567890123456789u, {}},
      {"12345678901234567890", UINT64_MAX, 12345678901234567890u, {}},
      {"7,", UINT64_MAX, 7, {}},
      {"1E2", UINT64_MAX, std::nullopt, ReadErrorKind::wrong_type},
      {"00", UINT64_MAX, std::nullopt, ReadErrorKind::syntax},
      // Runs of eight digits and what follows them.
      {"12345678", UINT64_MAX, 12345678u, {}},
      {"1700000061000,", UINT64_MAX, 1700000061000u, {}},
      {"9876543210987654", UINT64_MAX, 9876543210987654u, {}},
      {"99999999.5", UINT64_MAX, std::nullopt, ReadErrorKind::wrong_type},
      {"0123456789", UINT64_MAX, std::nullopt, ReadErrorKind::syntax},
      {"1234:678]", UINT64_MAX, 1234, {}},
      {"1234/678]", UINT64_MAX, 1234, {}},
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
  // The magnitude of INT64_MIN is one more than INT64_MAX, so parsing it as a positive int64 and
  // negating would overflow.
  Reader signed_min("-9223372036854775808");
  EXPECT_EQ(signed_min.read_signed("i64").value(), INT64_MIN);
  Reader signed_over("9223372036854775808");
  EXPECT_EQ(kind_of(signed_over.read_signed("i64").error()), ReadErrorKind::out_of_range);
  Reader signed_max("9223372036854775807");
  EXPECT_EQ(signed_max.read_signed("i64").value(), INT64_MAX);
  Reader signed_negative("-42]");
  EXPECT_EQ(signed_negative.read_signed("i64").value(), -42);
  // "-42" takes three bytes; the bracket is left for the caller.
  EXPECT_EQ(signed_negative.position(), 3u);
}

TEST(Reader, FloatsRoundToNearestSinglePrecision) {
  struct Case {
    std::string text;
    float value;
  };
  // Numbers too small for a float become zero instead of failing, even 1e-400, which is below the
  // range of double too.
  const Case cases[] = {{"1", 1.0f}, {"0.2", 0.2f}, {"-2.5e1", -25.0f}, {"1e-400", 0.0f},
                        {"0.0000000000000000000000000000000000000000000000000000001", 0.0f},
                        {"3.4028234663852886e38", 3.4028235e38f}};
  for (const Case& c : cases) {
    Reader r(c.text);
    auto v = r.read_f32();
    ASSERT_TRUE(v) << c.text;
    EXPECT_EQ(*v, c.value) << c.text;
  }
  // 1e39 fits a double but not a float, and 1e400 fits neither; both must fail rather than turn
  // into infinity.
  for (std::string bad : {"null", "1e39", "1e400", "\"1\""}) {
    Reader r(bad);
    EXPECT_FALSE(r.read_f32()) << bad;
  }
}

TEST(Reader, StringsResolveEscapesAndRefuseBrokenText) {
  std::string out;
  // The raw literal leaves the escapes for the Reader to resolve. The surrogate pair d83d de00
  // joins into U+1F600, four bytes of UTF-8.
  Reader ok(R"("a\"b\\c\/d\b\f\n\r\t\u00e9\ud83d\ude00")");
  ASSERT_TRUE(ok.read_string(out));
  EXPECT_EQ(out, "a\"b\\c/d\b\f\n\r\t\xc3\xa9\xf0\x9f\x98\x80");
  // In order: a raw control byte, a lone high and a lone low surrogate, an unknown escape, a byte
  // UTF-8 never uses, an overlong '/', a surrogate encoded as UTF-8, and a missing closing quote.
  for (std::string bad : {std::string("\"a\x01\""), std::string("\"\\ud800\""), std::string("\"\\udc00\""),
                          std::string("\"\\x\""), std::string("\"\xff\""), std::string("\"\xc0\xaf\""),
                          std::string("\"\xed\xa0\x80\""), std::string("\"abc")}) {
    Reader r(bad);
    EXPECT_FALSE(r.read_string(out)) << bad;
  }
}

// Strings and member names are scanned several bytes at a time (groups of 16,
// then 8, then single bytes): every ASCII byte, at every place within and
// across those groups, must keep its meaning.
TEST(Reader, EveryAsciiByteKeepsItsMeaningAtEveryPlaceInAString) {
  for (int byte = 0; byte < 0x80; ++byte) {
    const char c = static_cast<char>(byte);
    // The body is 46 bytes long whatever `at` is, and places 0 to 42 cross the group boundaries at
    // 16, 32 and 40.
    for (std::size_t at = 0; at < 43; ++at) {
      const std::string body = std::string(at, 'a') + c + std::string(45 - at, 'b');
      const std::string text = "\"" + body + "\"";
      const std::string where = "byte " + std::to_string(byte) + " at " + std::to_string(at);
      std::string out;
      Reader as_value(text);
      auto value = as_value.read_string(out);
      const std::string object = "{" + text + ":0}";
      Reader as_key(object);
      ASSERT_TRUE(as_key.begin_object("map"));
      auto key = as_key.next_key();
      if (byte < 0x20) {
        ASSERT_FALSE(value) << where;
        EXPECT_EQ(kind_of(value.error()), ReadErrorKind::syntax) << where;
        // The opening quote is offset 0, so body byte `at` is at offset at + 1.
        EXPECT_EQ(value.error().find<ReadError>()->offset, at + 1) << where;
        EXPECT_FALSE(key) << where;
      } else if (c == '"') {
        // The string ends there and the rest of the text follows it.
        ASSERT_TRUE(value) << where;
        EXPECT_EQ(out, std::string(at, 'a')) << where;
        // The opening quote, `at` letters and the closing quote have been consumed.
        EXPECT_EQ(as_value.position(), at + 2) << where;
        // As a member name it is followed by a letter instead of the colon.
        ASSERT_FALSE(key) << where;
        // The brace shifts everything by one: with at = 0 the text starts {""b, and the b is at
        // offset 3.
        EXPECT_EQ(key.error().find<ReadError>()->offset, at + 3) << where;
        EXPECT_EQ(key.error().find<ReadError>()->detail, "expected `:`") << where;
      } else if (c == '\\') {
        // "\\b" is a backspace.
        ASSERT_TRUE(value) << where;
        // The escape uses up the first of the 45 - at letters b, leaving 44 - at.
        EXPECT_EQ(out, std::string(at, 'a') + '\b' + std::string(44 - at, 'b')) << where;
        ASSERT_TRUE(key && *key) << where;
        EXPECT_EQ(**key, out) << where;
      } else {
        ASSERT_TRUE(value) << where;
        EXPECT_EQ(out, body) << where;
        EXPECT_EQ(as_value.position(), text.size()) << where;
        ASSERT_TRUE(key && *key) << where;
        EXPECT_EQ(**key, body) << where;
      }
    }
  }
}

TEST(Reader, MultiByteCharactersAreCheckedAtEveryPlaceInAString) {
  for (std::size_t at = 0; at < 43; ++at) {
    const std::string before(at, 'a');
    const std::string after(24, 'b');
    std::string out;
    const std::string good_text = "\"" + before + "\xc3\xa9" + after + "\"";
    Reader good(good_text);
    ASSERT_TRUE(good.read_string(out)) << at;
    EXPECT_EQ(out, before + "\xc3\xa9" + after) << at;
    // 0xc3 opens a two-byte character, but '(' is no continuation byte. The failure is reported at
    // the opening byte, not at the '('.
    const std::string broken_text = "\"" + before + "\xc3(" + after + "\"";
    Reader broken(broken_text);
    auto failure = broken.read_string(out);
    ASSERT_FALSE(failure) << at;
    EXPECT_EQ(failure.error().find<ReadError>()->offset, at + 1) << at;
  }
}

TEST(Reader, SkipsAnyWellFormedValueAtAnyDepthWithoutRecursion) {
  // One call per level would risk exhausting the stack here. Skipping is also not held to the
  // depth limit that applies to values that are read.
  const std::string deep = std::string(100000, '[') + std::string(100000, ']');
  Reader r(deep);
  EXPECT_TRUE(r.skip_value());
  EXPECT_TRUE(r.finish());
  for (std::string bad : {"[1,]", "{\"a\":1,}", "{\"a\" 1}", "[1 2]", "{1:2}", "[", "tru", "[nul]"}) {
    Reader b(bad);
    EXPECT_FALSE(b.skip_value()) << bad;
  }
}

// nested(2) gives "[[]]"; `levels` must not be negative, as the cast would make it a huge length.
std::string nested(int levels) {
  return std::string(static_cast<std::size_t>(levels), '[') + std::string(static_cast<std::size_t>(levels), ']');
}

// Tests both sides of the limit. Value::from_json calls itself once per level, so this limit is
// what bounds its stack use.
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
  // Columns count from 1: two spaces, "a" in 3 to 5, the colon in 6, a space in 7. The failure
  // points at the start of the broken word, not at the byte where it goes wrong.
  EXPECT_EQ(e->column, 8u);
  EXPECT_EQ(e->kind, ReadErrorKind::syntax);
  EXPECT_EQ(v.error().message(), "expected value at line 2 column 8");
}

TEST(Reader, TextAfterTheValueFails) {
  auto read = [](std::string_view text) {
    return read_document(text, [](Reader& r) { return Value::from_json(r); });
  };
  EXPECT_TRUE(read(" {} \n\t"));
  // The value {} is complete by itself; only the check after it can refuse the second closing
  // brace.
  auto trailing = read("{}}");
  ASSERT_FALSE(trailing);
  EXPECT_EQ(kind_of(trailing.error()), ReadErrorKind::trailing_characters);
}

}  // namespace
}  // namespace json

#include "json/record.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "json/read_into.h"

namespace json {
namespace {

struct Pair {
  std::string a;
  std::optional<std::uint64_t> b;
};

constexpr Field kPairFields[] = {{"a", true}, {"b", false}};

struct Outcome {
  std::optional<ReadErrorKind> failure;  // none: read
  std::string a;
};

Outcome read_pair(std::string_view text, Strictness strictness, bool object_only) {
  Pair p;
  auto read = read_document(text, [&](Reader& r) {
    auto field = [&](std::size_t i) -> Result<void> {
      return i == 0 ? read_into(r, p.a) : read_into(r, p.b);
    };
    return object_only ? read_object(r, "struct Pair", kPairFields, strictness, field)
                       : read_record(r, "struct Pair", kPairFields, strictness, field);
  });
  if (!read) return {read.error().find<ReadError>()->kind, {}};
  return {std::nullopt, p.a};
}

TEST(Record, UnknownKeysAndFormsFollowTheChosenRules) {
  using K = ReadErrorKind;
  struct Case {
    std::string text;
    Strictness strictness;
    bool object_only;
    std::optional<K> failure;
    std::string a;
  } cases[] = {
      {R"({"b":2,"a":"x"})", Strictness::lenient, false, {}, "x"},
      {R"({"a":"x","z":[1,{"q":2}],"z":null})", Strictness::lenient, false, {}, "x"},
      {R"({"a":"x","z":1})", Strictness::strict, false, K::unknown_key, ""},
      {R"({"a":"x","z":1})", Strictness::lenient_unique, false, {}, "x"},
      {R"({"a":"x","z":1,"y":1,"z":2})", Strictness::lenient_unique, false, K::duplicate_key, ""},
      {R"({"a":"x","a":"y"})", Strictness::lenient, false, K::duplicate_key, ""},
      {R"({"b":1})", Strictness::lenient, false, K::missing_key, ""},
      {R"(["x",2])", Strictness::lenient, false, {}, "x"},
      {R"(["x"])", Strictness::lenient, false, {}, "x"},
      {R"(["x",2,3])", Strictness::lenient, false, K::wrong_length, ""},
      {R"(["x",2])", Strictness::lenient, true, K::wrong_type, ""},
      {R"({"a":"x"})", Strictness::lenient, true, {}, "x"},
      {R"({"a":"\u0078"})", Strictness::lenient, true, {}, "x"},
      {R"({"\u0061":"x"})", Strictness::lenient, true, {}, "x"},
      // Member names with white space around them, and the separators' faults.
      {" { \"b\" :\t2 ,\n \"a\" : \"x\" } ", Strictness::lenient, true, {}, "x"},
      {R"({"a":"x",})", Strictness::lenient, true, K::syntax, ""},
      {R"({"a":"x" "b":2})", Strictness::lenient, true, K::syntax, ""},
      {R"({"a":"x",,"b":2})", Strictness::lenient, true, K::syntax, ""},
      {R"({"a" "x"})", Strictness::lenient, true, K::syntax, ""},
      {R"({"a":"x","b")", Strictness::lenient, true, K::end_of_input, ""},
      {R"({"a":"x")", Strictness::lenient, true, K::end_of_input, ""},
  };
  for (const Case& c : cases) {
    const Outcome out = read_pair(c.text, c.strictness, c.object_only);
    EXPECT_EQ(out.failure, c.failure) << c.text;
    EXPECT_EQ(out.a, c.a) << c.text;
  }
}

}  // namespace
}  // namespace json

namespace json {
namespace {

// Names are compared several bytes at a time: a difference in any one byte, at
// any length, must still tell two names apart.
TEST(FieldIndex, ADifferenceInAnyByteOfANameIsSeen) {
  for (std::size_t length = 1; length <= 24; ++length) {
    std::string name;
    for (std::size_t i = 0; i < length; ++i) name += static_cast<char>('a' + i);
    const Field fields[] = {{"other", false}, {name, false}};
    EXPECT_EQ(field_index(fields, name, 0), 1u) << name;
    EXPECT_EQ(field_index(fields, name + "z", 0), 2u) << name;
    for (std::size_t at = 0; at < length; ++at) {
      std::string changed = name;
      changed[at] = 'Z';
      EXPECT_EQ(field_index(fields, changed, 0), 2u) << changed;
    }
  }
}

}  // namespace
}  // namespace json

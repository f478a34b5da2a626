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
      // The expected next name is tried first: a name it begins, a repeat after
      // wrapping round the fields, and a name cut off by the end of the text.
      {R"({"a":"x","ab":1,"b":2})", Strictness::lenient, false, {}, "x"},
      {R"({"a":"x","bb":1})", Strictness::strict, false, K::unknown_key, ""},
      {R"({"a":"x","b":1,"a":"y"})", Strictness::lenient, false, K::duplicate_key, ""},
      {R"({"b":1,"a":"x","b":2})", Strictness::lenient, false, K::duplicate_key, ""},
      {R"({"a":"x","b)", Strictness::lenient, false, K::end_of_input, ""},
      {R"({"a":"x","b")", Strictness::lenient, false, K::end_of_input, ""},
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

namespace json {
namespace {

// The long-list form reads exactly what the plain one reads; the room it makes
// from its first element stays within the memory the rest of the text takes.
TEST(LongList, ReadsAsTheListFormAndBoundsItsRoom) {
  struct Case {
    std::string text;
    std::optional<ReadErrorKind> failure;
  };
  std::string many = "[";
  for (int i = 0; i < 500; ++i) many += (i ? "," : "") + std::string("\"entry ") + std::to_string(i) + "\"";
  many += "]";
  // A short first element before long ones: guessing by its length alone would
  // make room for far more elements than the text can hold.
  std::string short_first = "[\"\"";
  for (int i = 0; i < 50; ++i) short_first += ",\"" + std::string(200, 'x') + "\"";
  short_first += "]";
  const Case cases[] = {
      {"[]", {}},
      {R"(["a"])", {}},
      {many, {}},
      {short_first, {}},
      {R"(["a",1])", ReadErrorKind::wrong_type},
      {R"(["a",)", ReadErrorKind::end_of_input},
  };
  for (const Case& c : cases) {
    std::vector<std::string> plain;
    std::vector<std::string> long_form;
    const auto plain_read = read_document(c.text, [&](Reader& r) { return read_into(r, plain); });
    const auto long_read = read_document(c.text, [&](Reader& r) { return read_long_list(r, long_form); });
    ASSERT_EQ(long_read.has_value(), !c.failure.has_value()) << c.text.substr(0, 40);
    ASSERT_EQ(plain_read.has_value(), long_read.has_value()) << c.text.substr(0, 40);
    if (!long_read) {
      EXPECT_EQ(long_read.error().find<ReadError>()->kind, *c.failure) << c.text;
      continue;
    }
    EXPECT_EQ(long_form, plain) << c.text.substr(0, 40);
    // No more room than the list's own growth would make, or than the text's
    // length in elements.
    EXPECT_LE(long_form.capacity(), std::max(plain.capacity(), c.text.size() / sizeof(std::string) + 1))
        << c.text.substr(0, 40);
  }
}

}  // namespace
}  // namespace json

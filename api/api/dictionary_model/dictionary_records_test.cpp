/*
 * Pins the wire form of the dictionary records: what a snapshot accepts and refuses, and the exact
 * bytes an update writes.
 */
#include "api/dictionary_model/dictionary_records.h"

#include <gtest/gtest.h>

#include "json/reader.h"

namespace api::dictionary_model {
namespace {

std::expected<DictionarySnapshot, base::Error> snapshot(std::string_view text) {
  return json::read_document(text, [](json::Reader& r) { return DictionarySnapshot::from_json(r); });
}

TEST(DictionaryRecords, SnapshotIsStrict) {
  EXPECT_EQ(snapshot(R"({"revision":2,"words":["Talvo","kelp"]})")->words, (std::vector<std::string>{"Talvo", "kelp"}));
  EXPECT_TRUE(snapshot(R"({"revision":0,"words":[]})"));
  EXPECT_EQ(snapshot(R"({"revision":-4,"words":[]})")->revision, -4);
  // Each text has one fault: an unknown key, a quoted revision, a fractional revision, then each
  // required key left out in turn.
  for (const char* bad : {R"({"revision":2,"words":[],"account":"me"})", R"({"revision":"2","words":[]})",
                          R"({"revision":1.5,"words":[]})", R"({"words":[]})", R"({"revision":1})"}) {
    EXPECT_FALSE(snapshot(bad)) << bad;
  }
  auto wrong = snapshot("[true]");
  ASSERT_FALSE(wrong);
  auto missing = snapshot(R"({"words":[]})");
  EXPECT_NE(missing.error().message().find("missing field `revision`"), std::string::npos);
  // A document that is not an object is reported under the record name that from_json passes to
  // read_record.
  auto text = snapshot("\"x\"");
  EXPECT_NE(text.error().message().find("struct DictionarySnapshot"), std::string::npos);
}

TEST(DictionaryRecords, UpdateIsWrittenInFieldOrder) {
  std::string out;
  // A revision below zero and an empty list are written as they stand, not dropped.
  DictionaryUpdate{-1, {}}.to_json(out);
  EXPECT_EQ(out, R"({"expected_revision":-1,"words":[]})");
  out.clear();
  DictionaryUpdate{3, {"a\"b"}}.to_json(out);
  EXPECT_EQ(out, R"({"expected_revision":3,"words":["a\"b"]})");
}

}  // namespace
}  // namespace api::dictionary_model

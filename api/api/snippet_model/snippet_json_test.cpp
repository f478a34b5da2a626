/*
 * Pins the JSON of the snippet set and the import id built from it. Reading is tested by refusals,
 * writing by exact text, and the id by its independence from order and its dependence on content.
 */
#include "api/snippet_model/snippet_json.h"

#include <gtest/gtest.h>

#include "json/reader.h"

namespace api::snippet_model {
namespace {

std::expected<SnippetSnapshot, base::Error> snapshot(std::string_view text) {
  return json::read_document(text, [](json::Reader& r) { return SnippetSnapshot::from_json(r); });
}

TEST(SnippetRecords, SnapshotsAndSnippetsAreStrict) {
  auto ok = snapshot(R"({"revision":4,"snippets":[{"id":"a","phrase":"p","text":"t"}]})");
  ASSERT_TRUE(ok) << ok.error().message();
  EXPECT_EQ(ok->snippets, (std::vector<Snippet>{{"a", "p", "t"}}));
  EXPECT_TRUE(snapshot(R"({"revision":0,"snippets":[]})"));
  // One fault each: an unknown key inside a snippet, an unknown key beside the list, a revision
  // written as 3.0, a quoted revision, null for the list, and no revision. The first shows that
  // one bad snippet fails the whole snapshot.
  for (const char* bad : {R"({"revision":4,"snippets":[{"id":"a","phrase":"p","text":"t","x":1}]})",
                          R"({"revision":4,"snippets":[],"account":"me"})", R"({"revision":3.0,"snippets":[]})",
                          R"({"revision":"3","snippets":[]})", R"({"revision":3,"snippets":null})",
                          R"({"snippets":[]})"}) {
    EXPECT_FALSE(snapshot(bad)) << bad;
  }
}

TEST(SnippetRecords, UpdatesOmitAnAbsentImportId) {
  SnippetsUpdate update{7, {{"a", "my email", "me@example.com"}}, std::nullopt};
  std::string out;
  update.to_json(out);
  EXPECT_EQ(out, R"({"expected_revision":7,"snippets":[{"id":"a","phrase":"my email","text":"me@example.com"}]})");
  // Setting an id and emptying the list shows that the key follows the optional, and that an empty
  // list is still written.
  update.import_id = "x";
  update.snippets.clear();
  out.clear();
  update.to_json(out);
  EXPECT_EQ(out, R"({"expected_revision":7,"snippets":[],"import_id":"x"})");
}

TEST(SnippetRecords, ImportIdDependsOnTheSetNotItsOrder) {
  // The ids "a", "ab" and "b" also fix the sort order: a prefix comes before the longer id.
  const std::vector<Snippet> one{{"b", "p2", "t2"}, {"a", "p1", "t1"}, {"ab", "p3", "t3"}};
  const std::vector<Snippet> two{{"ab", "p3", "t3"}, {"a", "p1", "t1"}, {"b", "p2", "t2"}};
  const std::string id = snippet_import_id(one);
  EXPECT_EQ(id, snippet_import_id(two));
  // 32 hexadecimal digits and four hyphens; the first hyphen is at 8 and the last at 23.
  EXPECT_EQ(id.size(), 36u);
  EXPECT_EQ(id[8], '-');
  EXPECT_EQ(id[23], '-');
  // The digest of the sorted compact array, shaped like a UUID.
  std::string sorted;
  write_snippet_list(sorted, std::vector<Snippet>{{"a", "p1", "t1"}, {"ab", "p3", "t3"}, {"b", "p2", "t2"}});
  EXPECT_EQ(sorted, R"([{"id":"a","phrase":"p1","text":"t1"},{"id":"ab","phrase":"p3","text":"t3"},)"
                    R"({"id":"b","phrase":"p2","text":"t2"}])");
  auto changed = one;
  // Entry 1 is the snippet with id "a". Changing its text alone, with every id kept, must change
  // the result.
  changed[1].text = "t1!";
  EXPECT_NE(snippet_import_id(changed), id);
}

}  // namespace
}  // namespace api::snippet_model

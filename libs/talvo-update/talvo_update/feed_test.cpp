/*
 * Tests the feed parser on documents built in memory, without a network: one good document, a
 * table of documents that must be refused with an exact message, and the joining of channel
 * addresses.
 */
#include "talvo_update/feed.h"

#include <gtest/gtest.h>

namespace talvo_update {
namespace {

// Has the right length and alphabet for a digest, which is all the parser checks.
const std::string kDigest(64, 'a');

// Also shows that an unknown member such as "extra" is ignored, that a pre-release version is
// accepted and that releases keep their order in the document.
TEST(Feed, ReadsTheChannelsReleases) {
  const std::string text = R"({"channel":"linux-nightly","extra":1,"releases":[
    {"version":"1.5.0-nightly.2","url":"https://example.test/a.run","sha256":")" + kDigest + R"(","size":42},
    {"version":"1.4.0","url":"https://example.test/b.run","sha256":")" + kDigest + R"(","size":7}]})";
  auto releases = parse_feed(text, "linux-nightly");
  ASSERT_TRUE(releases) << releases.error().full();
  // Stops the test here on a wrong count, since the lines below index the vector.
  ASSERT_EQ(releases->size(), 2u);
  EXPECT_EQ((*releases)[0].version.text(), "1.5.0-nightly.2");
  EXPECT_EQ((*releases)[0].url, "https://example.test/a.run");
  EXPECT_EQ((*releases)[0].sha256, kDigest);
  EXPECT_EQ((*releases)[0].size, 42u);
  EXPECT_EQ((*releases)[1].size, 7u);
}

TEST(Feed, RefusesIncompleteOrForeignDocuments) {
  // Wraps the given fields in a document with a single release, so a case can leave out or spoil
  // one field and keep the rest valid.
  auto release = [](const std::string& fields) {
    return R"({"channel":"linux-stable","releases":[{)" + fields + "}]}";
  };
  const std::string ok_url = R"("url":"https://x.test/p")";
  const std::string ok_digest = R"("sha256":")" + kDigest + "\"";
  struct Case {
    std::string text;
    std::string error;
  };
  // The cases follow the order of the parser's checks. As parsing ends at the first failure,
  // whatever is checked before the spoiled part has to be valid, or a different message would come
  // back. The digest of 64 capital letters fails on case alone, and the sizes 0, 1.5 and 1e12 fail
  // as too small, not whole and too large.
  const Case cases[] = {
      {"not json", "the release feed is invalid: not JSON"},
      {"[]", "the release feed is invalid: not an object"},
      {R"({"channel":"linux-nightly","releases":[]})",
       "the release feed is invalid: it is the channel linux-nightly, not linux-stable"},
      {R"({"channel":"linux-stable"})", "the release feed is invalid: no list of releases"},
      {release(ok_url + "," + ok_digest + R"(,"size":1)"), "the release feed is invalid: a release has no version"},
      {release(R"("version":"one",)" + ok_url + "," + ok_digest + R"(,"size":1)"),
       "the release feed is invalid: \"one\" is not a version"},
      {release(R"("version":"1.0.0",)" + ok_digest + R"(,"size":1)"),
       "the release feed is invalid: release 1.0.0 has no address"},
      {release(R"("version":"1.0.0",)" + ok_url + R"(,"sha256":"ABC","size":1)"),
       "the release feed is invalid: release 1.0.0 has no SHA-256 digest"},
      {release(R"("version":"1.0.0",)" + ok_url + R"(,"sha256":")" + std::string(64, 'A') + R"(","size":1)"),
       "the release feed is invalid: release 1.0.0 has no SHA-256 digest"},
      {release(R"("version":"1.0.0",)" + ok_url + "," + ok_digest + R"(,"size":0)"),
       "the release feed is invalid: release 1.0.0 has no usable size"},
      {release(R"("version":"1.0.0",)" + ok_url + "," + ok_digest + R"(,"size":1.5)"),
       "the release feed is invalid: release 1.0.0 has no usable size"},
      {release(R"("version":"1.0.0",)" + ok_url + "," + ok_digest + R"(,"size":1e12)"),
       "the release feed is invalid: release 1.0.0 has no usable size"},
  };
  for (const auto& c : cases) {
    auto releases = parse_feed(c.text, "linux-stable");
    // An accepted document ends the test, because there is no error to read then; a wrong message
    // is merely recorded and the loop goes on.
    ASSERT_FALSE(releases) << c.text;
    EXPECT_EQ(releases.error().message(), c.error) << c.text;
  }
}

TEST(Feed, ChannelDocumentAddress) {
  EXPECT_EQ(channel_document_url("https://u.test/feed", "linux-stable"), "https://u.test/feed/linux-stable.json");
  // Several trailing slashes collapse into one.
  EXPECT_EQ(channel_document_url("https://u.test/feed//", "linux-nightly"), "https://u.test/feed/linux-nightly.json");
}

}  // namespace
}  // namespace talvo_update

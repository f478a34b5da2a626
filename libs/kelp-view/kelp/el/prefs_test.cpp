// Number preferences: what reads as a number, how f32 values are stored.
#include "kelp/el/prefs.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <limits>
#include <sstream>

#include "base/testing/file_size_limit.h"

namespace kelp::el {
namespace {

// Gives each test an empty directory of its own; prefs.json exists there only once a save has
// succeeded.
class PrefsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp writes the generated name over the X characters, so this must be a writable array
    // and not a pointer to a literal.
    char tmpl[] = "/tmp/kelp-prefs-XXXXXX";
    ASSERT_NE(::mkdtemp(tmpl), nullptr);
    dir_ = tmpl;
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }
  std::string file_text() const {
    std::ifstream in(dir_ / "prefs.json");
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  std::filesystem::path dir_;
};

TEST_F(PrefsTest, ReadsNumbersOnly) {
  Prefs prefs(dir_ / "prefs.json");
  // Filled directly instead of through set_f32, which could store only doubles and null; nothing
  // is written to disk here.
  prefs.values = {{"a_str", "240"},
                  {"b_uint", std::uint64_t{300}},
                  {"c_neg", std::int64_t{-7}},
                  {"d_double", 0.1},
                  {"e_null", nullptr},
                  {"f_bool", true},
                  {"g_big", std::uint64_t{16777217}}};
  struct Case {
    const char* key;
    std::optional<float> want;
  };
  // 16777217 is 2^24 + 1, one more than a float's 24-bit significand can hold. It lies halfway
  // between 16777216 and 16777218, and the tie goes to the even significand, giving 16777216. The
  // string "240" is not parsed, and true does not count as 1.
  for (const Case& c : {Case{"a_str", std::nullopt}, Case{"b_uint", 300.0f}, Case{"c_neg", -7.0f},
                        Case{"d_double", 0.1f}, Case{"e_null", std::nullopt}, Case{"f_bool", std::nullopt},
                        Case{"g_big", 16777216.0f}, Case{"missing", std::nullopt}}) {
    EXPECT_EQ(prefs.get_f32(c.key), c.want) << c.key;
  }
}

TEST_F(PrefsTest, SetStoresWidenedValueAndWrites) {
  Prefs prefs(dir_ / "prefs.json");
  ASSERT_TRUE(prefs.set_f32("playground_sidebar_w", 240.5f));
  ASSERT_TRUE(prefs.set_f32("playground_side_w", 0.1f));
  ASSERT_TRUE(prefs.set_f32("z", std::numeric_limits<float>::infinity()));
  EXPECT_EQ(prefs.get_f32("playground_sidebar_w"), 240.5f);
  EXPECT_EQ(prefs.get_f32("z"), std::nullopt);
  // The keys come out in byte order, not in the order they were set: after the shared
  // "playground_side", '_' (0x5F) sorts before 'b' (0x62). 0.1f shows the digits of its widened
  // double, while 240.5 is exact in both types.
  EXPECT_EQ(file_text(), R"({"playground_side_w":0.10000000149011612,"playground_sidebar_w":240.5,"z":null})");
}

// A full disk while saving: the earlier file stays whole, nothing is left
// beside it, and the error names the file.
TEST_F(PrefsTest, AFailedSaveKeepsTheEarlierFile) {
  Prefs prefs(dir_ / "prefs.json");
  ASSERT_TRUE(prefs.set_f32("playground_side_w", 264.0f));
  const std::string before = file_text();
  std::expected<void, base::Error> saved;
  {
    // The limit is the size of the file with one key. The next save writes both keys, so its text
    // is longer and cannot fit.
    const base::testing::FileSizeLimit full_disk(before.size());  // binds root too, unlike permission bits
    saved = prefs.set_f32("playground_sidebar_w", 200.0f);
  }
  ASSERT_FALSE(saved);
  EXPECT_EQ(saved.error().message(), "Could not save the preferences to " + (dir_ / "prefs.json").string() + ".");
  EXPECT_EQ(file_text(), before);
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir_), std::filesystem::directory_iterator()), 1);
}

TEST_F(PrefsTest, UnwritableFolderIsAnError) {
  // The parent directory is never created, so the write fails whatever the user's permissions.
  Prefs prefs(dir_ / "missing" / "prefs.json");
  const auto result = prefs.set_f32("w", 1.0f);
  ASSERT_FALSE(result);
  EXPECT_NE(result.error().message().find("preferences"), std::string::npos);
  EXPECT_EQ(prefs.get_f32("w"), 1.0f);  // the value is kept in memory
}

}  // namespace
}  // namespace kelp::el

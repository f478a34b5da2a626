#include "kelp/playground/prefs.h"

#include <gtest/gtest.h>
#include <fstream>
#include <iterator>
#include <limits>
#include <string>
#include <vector>

#include "base/testing/file_size_limit.h"
#include "base/testing/scoped_env.h"
#include "base/testing/temp_dir.h"
#include "kelp/playground/testing/sessions.h"

namespace kelp::playground {
namespace {

std::string read(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void write(const std::filesystem::path& p, std::string_view bytes) {
  std::filesystem::create_directories(p.parent_path());
  std::ofstream(p, std::ios::binary) << bytes;
}

// KELP_PREFS_DIR points into a folder of the test's own.
class PrefsFile : public ::testing::Test {
 protected:
  std::filesystem::path file() const { return dir_.path() / "Talvo" / "prefs.json"; }
  base::testing::TempDir dir_;
  base::testing::ScopedEnv env_{"KELP_PREFS_DIR", dir_.path().string()};
};

TEST_F(PrefsFile, AFileThatIsNoObjectIsSetAsideAndTheDefaultsReturn) {
  for (const char* bytes : {"[1, 2]", "{\"playground_sidebar_w\": 300.0} trailing", "not json", "\"text\""}) {
    write(file(), bytes);
    EXPECT_EQ(prefs::sidebar_widths("Talvo"), (std::pair{200.0f, 264.0f})) << bytes;
    EXPECT_FALSE(std::filesystem::exists(file())) << bytes;
    EXPECT_EQ(read(file().string() + ".bad"), bytes);
  }
}

TEST_F(PrefsFile, WidthsAreWrittenPrettyAndKeepOtherKeys) {
  write(file(), R"({"theme": {"z": [1, true, null], "a": "x"}, "playground_side_w": "wide"})");
  EXPECT_EQ(prefs::sidebar_widths("Talvo"), (std::pair{200.0f, 264.0f})) << "a width that is no number";
  ASSERT_TRUE(prefs::save_sidebar_widths("Talvo", 250, 312.3f));
  EXPECT_EQ(read(file()),
            "{\n"
            "  \"playground_side_w\": 312.29998779296875,\n"
            "  \"playground_sidebar_w\": 250.0,\n"
            "  \"theme\": {\n"
            "    \"a\": \"x\",\n"
            "    \"z\": [\n"
            "      1,\n"
            "      true,\n"
            "      null\n"
            "    ]\n"
            "  }\n"
            "}");
  EXPECT_EQ(prefs::sidebar_widths("Talvo"), (std::pair{250.0f, 312.3f}));
}

TEST_F(PrefsFile, WidthsNearTheirDefaultsAreRemoved) {
  ASSERT_TRUE(prefs::save_sidebar_widths("Talvo", 300, 400));
  ASSERT_TRUE(prefs::save_sidebar_widths("Talvo", 200.3f, 263.6f));
  EXPECT_EQ(read(file()), "{}");
  const auto leftovers = std::distance(std::filesystem::directory_iterator(file().parent_path()), {});
  EXPECT_EQ(leftovers, 1) << "no temporary file is left";
}

TEST_F(PrefsFile, AFailedSaveIsToldOnce) {
  // A file where the application's folder should be: nothing can be written.
  write(dir_.path() / "Blocked", "");
  std::filesystem::rename(dir_.path() / "Blocked", dir_.path() / "Talvo");
  PlaygroundSpec spec;
  auto made = make_session(spec, AppSide{.initial_state = testing::model_state},
                           {.interactive = true, .app_name = "Talvo"});
  ASSERT_TRUE(made && *made);
  LiveSession& s = **made;
  ASSERT_TRUE(s.record.save_widths) << "an interactive run without hooks of its own uses the file";
  ::testing::internal::CaptureStderr();
  s.record.save_widths(300, 400);
  s.record.save_widths(310, 410);
  const std::string err = ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(err.find("kelp: the playground's column widths were not saved: "), 0u) << err;
  EXPECT_EQ(err.find('\n'), err.size() - 1) << "one line: " << err;
}

// What a stored width reads as: numbers of every JSON kind by the nearest f32,
// anything else as no value (so the default width).
TEST_F(PrefsFile, OnlyNumbersReadAsWidths) {
  const struct {
    const char* stored;
    float width;
  } cases[] = {{"\"240\"", 200},   {"300", 300},       {"-7", -7},          {"0.1", 0.1f},
               {"null", 200},       {"true", 200},      {"16777217", 16777216}, {"[240]", 200},
               {"{\"w\": 240}", 200},
               // 2^60 + 2^36 + 1: the nearest f32 is 2^60 + 2^37, not the 2^60 a double would round to
               {"1152921573326323713", 1152921642045800448.0f}};
  for (const auto& c : cases) {
    write(file(), std::string(R"({"playground_sidebar_w": )") + c.stored + "}");
    EXPECT_EQ(prefs::sidebar_widths("Talvo").first, c.width) << c.stored;
  }
}

// Widths are stored as the f32 widened exactly; a width that is no finite
// number is stored as null and reads back as the default.
TEST_F(PrefsFile, WidthsAreStoredWidenedAndInfinityAsNull) {
  ASSERT_TRUE(prefs::save_sidebar_widths("Talvo", 240.5f, std::numeric_limits<float>::infinity()));
  EXPECT_EQ(read(file()),
            "{\n"
            "  \"playground_side_w\": null,\n"
            "  \"playground_sidebar_w\": 240.5\n"
            "}");
  EXPECT_EQ(prefs::sidebar_widths("Talvo"), (std::pair{240.5f, 264.0f}));
  ASSERT_TRUE(prefs::save_sidebar_widths("Talvo", 0.1f, 300));
  EXPECT_NE(read(file()).find("\"playground_sidebar_w\": 0.10000000149011612"), std::string::npos) << read(file());
}

// A full disk while saving: the earlier file stays whole, nothing is left
// beside it, and the error names the file.
TEST_F(PrefsFile, AFailedSaveKeepsTheEarlierFile) {
  ASSERT_TRUE(prefs::save_sidebar_widths("Talvo", 300, 400));
  const std::string before = read(file());
  std::expected<void, base::Error> saved;
  {
    const base::testing::FileSizeLimit full_disk(before.size());  // binds root too, unlike permission bits
    saved = prefs::save_sidebar_widths("Talvo", 350.25f, 450.75f);
  }
  ASSERT_FALSE(saved);
  EXPECT_NE(saved.error().message().find(file().string()), std::string::npos) << saved.error().message();
  EXPECT_EQ(read(file()), before);
  EXPECT_EQ(prefs::sidebar_widths("Talvo"), (std::pair{300.0f, 400.0f}));
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(file().parent_path()), {}), 1) << "no temporary file";
}

// The stored groups: the texts of the list, in its order, beside the other keys;
// a list that is no list of texts reads as what texts it holds, and an empty
// list is removed.
TEST_F(PrefsFile, GroupsAreStoredAsAListOfTheirPaths) {
  write(file(), R"({"playground_sidebar_w": 300.0})");
  ASSERT_TRUE(prefs::save_groups("Talvo", {"Controls/Buttons", "Text"}));
  EXPECT_EQ(read(file()),
            "{\n"
            "  \"playground_groups\": [\n"
            "    \"Controls/Buttons\",\n"
            "    \"Text\"\n"
            "  ],\n"
            "  \"playground_sidebar_w\": 300.0\n"
            "}");
  EXPECT_EQ(prefs::stored_groups("Talvo"), (std::vector<std::string>{"Controls/Buttons", "Text"}));
  const struct {
    const char* stored;
    std::vector<std::string> groups;
  } cases[] = {{R"("Text")", {}}, {R"(["a", 1, null, "b"])", {"a", "b"}}, {R"({"a": "b"})", {}}, {"[]", {}}};
  for (const auto& c : cases) {
    write(file(), std::string(R"({"playground_groups": )") + c.stored + "}");
    EXPECT_EQ(prefs::stored_groups("Talvo"), c.groups) << c.stored;
  }
  ASSERT_TRUE(prefs::save_groups("Talvo", {}));
  EXPECT_EQ(read(file()), "{}");
}

TEST(PrefsFolder, NamesAreCleaned) {
  const struct {
    const char* name;
    const char* folder;
  } cases[] = {{"  Talvo  ", "Talvo"}, {"app.talvo.Talvo", "app.talvo.Talvo"}, {"a/b:c", "a_b_c"},
               {"Talvo...", "Talvo"},  {"...", "app"},                      {"tab\there", "tab_here"},
               {"q?*<>|\"\\", "q_______"}, {"c1\u0085x", "c1_x"}, {"", "app"}};
  for (const auto& c : cases) EXPECT_EQ(prefs::folder_name(c.name), c.folder) << c.name;
}

}  // namespace
}  // namespace kelp::playground

#include "kelp/playground/prefs.h"

#include <gtest/gtest.h>
#include <fstream>
#include <iterator>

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

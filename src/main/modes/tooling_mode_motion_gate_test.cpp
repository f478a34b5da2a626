// The motion gate over the talvo program's own window: a headless run with KELP_MOTION_GATE
// set that changes page and opens and closes the palette leaves an empty report, while the
// track dump beside it shows that the pages and the palette were recorded.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

#include "base/testing/temp_dir.h"
#include "main/testing/run_talvo.h"
#include "main/testing/signed_out_home.h"

namespace talvo::main {
namespace {

std::string file_text(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

TEST(ToolingModeMotionGate, APageChangeAndThePaletteShowNoMotionDefect) {
  const base::testing::TempDir dir("talvo-motion-gate");
  std::ofstream(dir.path() / "walk.json")
      << R"([{"t":0.1,"key":"nav-Snippets"},{"t":0.5,"type":"key","name":"k","cmd":true},)"
         R"({"t":0.9,"type":"key","name":"Escape"}])";
  const std::string report = (dir.path() / "gate.txt").string();
  std::ofstream(report) << "an earlier report";
  const testing::SignedOutHome home;
  std::map<std::string, std::optional<std::string>> env = home.env();
  env.insert({{"KELP_MOTION_GATE", report}, {"MOTION_GATE_DUMP", "|"}});
  const testing::ProcessResult made = testing::run_talvo(
      {"--script", "walk.json", "--scene", "dictation", "--scale", "1", "--snap", "walk.png"}, env, dir.path());
  ASSERT_EQ(made.status, 0) << made.err;
  EXPECT_EQ(file_text(report), "");
  const std::string dump = file_text(report + ".dump");
  EXPECT_NE(dump.find("/main/snippets\n"), std::string::npos);
  EXPECT_NE(dump.find("/palette-wrap/palette\n"), std::string::npos);
}

}  // namespace
}  // namespace talvo::main

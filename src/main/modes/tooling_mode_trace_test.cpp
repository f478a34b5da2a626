// `talvo --trace` and `talvo --tree`: the motion-lint trace of the main
// window's frames, each line carrying only what changed since the previous
// one, and the window's element tree; a file that cannot be written ends the
// run with status 2 and the reason. With --native the trace follows the real
// window on the wall clock and its close reports the window's frame counts,
// after --frames N frames or when the user closes the window.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "base/testing/temp_dir.h"
#include "base/testing/xvfb.h"
#include "json/reader.h"
#include "json/value.h"
#include "kelp/platform/testing/fake_input.h"
#include "main/testing/run_talvo.h"
#include "main/testing/signed_out_home.h"
#include "main/testing/window_pixels.h"

namespace talvo::main {
namespace {

json::Value parse(std::string_view text) {
  json::Reader reader(text);
  auto value = json::Value::from_json(reader);
  EXPECT_TRUE(value.has_value()) << text.substr(0, 200);
  return value ? *value : json::Value();
}

const json::Value* member(const json::Value& v, const std::string& key) {
  const json::Value::Object* o = v.as_object();
  if (o == nullptr) return nullptr;
  const auto found = o->find(key);
  return found == o->end() ? nullptr : &found->second;
}

std::vector<json::Value> read_lines(const std::filesystem::path& path) {
  std::vector<json::Value> out;
  std::ifstream in(path);
  for (std::string line; std::getline(in, line);) out.push_back(parse(line));
  return out;
}

std::vector<std::string> declared(const json::Value& line) {
  std::vector<std::string> out;
  if (const json::Value* m = member(line, "m"))
    for (const json::Value& d : *m->as_array()) out.push_back(*member(d, "nm")->as_string());
  return out;
}

TEST(ToolingModeTrace, TheMainWindowsTraceDeclaresItsElementsOnceAndASettledFrameCarriesNoChanges) {
  const testing::SignedOutHome home;
  const base::testing::TempDir dir("talvo-trace");
  const testing::ProcessResult ran =
      testing::run_talvo({"--trace", "out/run.jsonl", "--scene", "dictation", "--tree", "tree.json", "--start", "3",
                          "--frames", "2", "--fps", "10"},
                         home.env(), dir.path());
  ASSERT_EQ(ran.status, 0) << ran.err;
  const std::vector<json::Value> lines = read_lines(dir.path() / "out" / "run.jsonl");
  ASSERT_EQ(lines.size(), 1u + 32u);  // the header and frames 0 to 31 at 10 frames a second
  EXPECT_EQ(*member(lines[0], "clock")->as_string(), "virtual");
  EXPECT_EQ(*member(lines[0], "hz")->as_f64(), 10.0);
  const std::vector<std::string> first = declared(lines[1]);
  EXPECT_THAT(first, ::testing::Contains(::testing::EndsWith("nav-Snippets")));
  EXPECT_EQ(member(lines[1], "e")->as_array()->size(), first.size());
  // Three seconds in, the window has settled: its last lines only time their frames.
  for (std::size_t i = lines.size() - 2; i < lines.size(); ++i) {
    SCOPED_TRACE(i);
    for (const char* changed : {"m", "e", "sc", "g"}) EXPECT_EQ(member(lines[i], changed), nullptr) << changed;
    EXPECT_FALSE(*member(*member(lines[i], "quality"), "animating")->as_bool());
  }
  // Every element declared later than the first line is one that appeared then.
  std::set<std::string> seen(first.begin(), first.end());
  for (std::size_t i = 2; i < lines.size(); ++i)
    for (const std::string& name : declared(lines[i])) EXPECT_TRUE(seen.insert(name).second) << name;

  std::ifstream tree_file(dir.path() / "tree.json");
  const json::Value tree = parse(std::string(std::istreambuf_iterator<char>(tree_file), {}));
  EXPECT_NE(member(tree, "warnings"), nullptr);
  EXPECT_NE(member(tree, "accessibility"), nullptr);
  EXPECT_NEAR(*member(tree, "t")->as_f64(), 3.1, 1e-9);  // the last captured frame
  std::vector<std::string> paths;
  for (const json::Value& e : *member(tree, "elements")->as_array()) {
    EXPECT_NE(member(e, "loopPhase"), nullptr);
    paths.push_back(*member(e, "path")->as_string());
  }
  EXPECT_THAT(paths, ::testing::Contains(::testing::EndsWith("nav-Snippets")));
}

TEST(ToolingModeTrace, TheRealWindowsTraceEndsWithItsFrameCountsAndAHeadlessOneWithout) {
  fixtures::Xvfb xvfb;
  ASSERT_EQ(xvfb.start(), "");
  const testing::SignedOutHome home;
  const base::testing::TempDir dir("talvo-native-trace");
  // The frames line: the surface's name, then its totals of presents and failed acquires.
  static const std::regex frames_line(
      R"((?:^|\n)kelp: frames ([a-z]+): \d+ redraws/s \(\d+ unpaced\), \d+ presents/s, \d+ failed acquires/s )"
      R"(\(occluded \d+, timeout \d+, outdated \d+\), \d+ skipped/s, \d+ loop turns/s \(\d+ wakes\); )"
      R"(totals (\d+) presents, (\d+) failed, 0 skipped; pacing: [a-z ()0-9-]+\n)");
  const struct {
    const char* name;
    bool native;
  } cases[] = {{"on the screen", true}, {"headless", false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::string> args{"--trace", "run.jsonl", "--frames", "5"};
    if (c.native) args.push_back("--native");
    const testing::ProcessResult ran = testing::run_talvo(args, home.env(), dir.path());
    ASSERT_EQ(ran.status, 0) << ran.err;
    const std::vector<json::Value> lines = read_lines(dir.path() / "run.jsonl");
    ASSERT_EQ(lines.size(), 1u + 5u) << "the header and the five frames";
    EXPECT_EQ(*member(lines[0], "clock")->as_string(), c.native ? "wall" : "virtual");
    for (std::size_t i = 1; i < lines.size(); ++i)
      EXPECT_EQ(member(lines[i], "target_ms") != nullptr, c.native) << "line " << i;
    std::smatch m;
    const bool reported = std::regex_search(ran.err, m, frames_line);
    ASSERT_EQ(reported, c.native) << ran.err;
    // Talvo gives no summary of its own, so no "kelp: app" line follows.
    EXPECT_THAT(ran.err, ::testing::Not(::testing::HasSubstr("kelp: app ")));
    if (!reported) continue;
    EXPECT_EQ(m[1], "main");
    EXPECT_EQ(m[2], "5") << "each traced frame was presented";
    EXPECT_EQ(m[3], "0");
  }
}

TEST(ToolingModeTrace, AWindowsTraceWithoutAFrameLimitIsClosedWithTheWindow) {
  fixtures::Xvfb xvfb;
  ASSERT_EQ(xvfb.start(), "");
  const testing::SignedOutHome home;
  const base::testing::TempDir dir("talvo-window-trace");
  testing::TalvoProcess app({"--trace", "run.jsonl", "--native"}, home.env(), dir.path());
  kelp::platform::testing::FakeInput input;
  xcb_window_t window = XCB_NONE;
  ASSERT_TRUE(testing::eventually([&] {
    return (window = testing::find_main_window(input.connection(), input.root())) != XCB_NONE;
  }));
  // The trace file is made with the window's first drawn frame; its lines
  // wait in the writer's buffer until the close.
  ASSERT_TRUE(testing::eventually([&] { return std::filesystem::exists(dir.path() / "run.jsonl"); }));
  input.send_delete_window(window);
  input.sync();
  const testing::ProcessResult ran = app.finish();
  ASSERT_EQ(ran.status, 0) << ran.err;
  const std::vector<json::Value> lines = read_lines(dir.path() / "run.jsonl");
  ASSERT_GE(lines.size(), 2u) << "the header and at least the first frame, written out at the close";
  EXPECT_EQ(*member(lines[0], "clock")->as_string(), "wall");
  static const std::regex presents(R"((?:^|\n)kelp: frames main: [^\n]*; totals (\d+) presents, 0 failed, 0 skipped; )");
  std::smatch m;
  ASSERT_TRUE(std::regex_search(ran.err, m, presents)) << ran.err;
  EXPECT_EQ(std::stoull(m[1]), lines.size() - 1) << "one line for each frame the window presented";
}

TEST(ToolingModeTrace, AnOutputThatCannotBeWrittenEndsTheRunWithItsReason) {
  const testing::SignedOutHome home;
  for (const char* option : {"--trace", "--tree"}) {
    SCOPED_TRACE(option);
    const testing::ProcessResult ran = testing::run_talvo({option, "/dev/full", "--frames", "2"}, home.env());
    EXPECT_EQ(ran.status, 2);
    // The display libraries may warn before it (no runtime folder under a
    // bare test runner); the run's own last word is the reason.
    const std::string reason = "/dev/full: No space left on device\n";
    EXPECT_THAT(ran.err, ::testing::AnyOf(::testing::Eq(reason), ::testing::EndsWith("\n" + reason)));
  }
}

}  // namespace
}  // namespace talvo::main

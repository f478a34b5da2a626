// The playground's scrolling story through talvo --playground --script: the log
// opens at its newest line and keeps it in view as lines arrive, and "To the first
// line" glides the log, which sticks to its end, to its top, as the stage's snapshot
// shows.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <fstream>
#include <string>

#include "base/testing/temp_dir.h"
#include "json/value.h"
#include "kelp/pixels/testing/golden_image.h"
#include "main/testing/run_talvo.h"
#include "main/testing/signed_out_home.h"
#include "main/testing/tree_dump.h"

namespace talvo::main::playground_scroll {
namespace {

using main::testing::keyed;
using main::testing::member_of;
using main::testing::read_json;

// Where the stage starts in the window: the snapshot is the stage alone.
constexpr double kStageLeft = 201;

main::testing::ProcessResult run_log(const base::testing::TempDir& dir, const std::string& script) {
  const main::testing::SignedOutHome home;
  std::ofstream(dir.path() / "script.json") << script;
  return main::testing::run_talvo({"--snap", (dir.path() / "stage.png").string(), "--tree",
                                   (dir.path() / "tree.json").string(), "--playground", "Stick to bottom", "--script",
                                   (dir.path() / "script.json").string(), "--scale", "1"},
                                  home.env());
}

// What the stage shows 16 points inside the log's top and bottom edges: 'r' for the
// first line's red, 'g' for the newest line's green, '-' for any other line.
std::array<char, 2> log_ends(const base::testing::TempDir& dir) {
  const json::Value tree = read_json(dir.path() / "tree.json");
  const json::Value* log = keyed(tree, "log");
  if (log == nullptr) return {'?', '?'};
  const json::Value::Array& rect = *member_of(*log, "rect")->as_array();
  const kelp::pixels::RgbaImage stage = kelp::pixels::testing::read_png_or_fail(dir.path() / "stage.png");
  const auto x = static_cast<std::uint32_t>(*rect[0].as_f64() + *rect[2].as_f64() / 2 - kStageLeft);
  const auto shown = [&](double y) {
    const std::array<std::uint8_t, 4> p = kelp::pixels::testing::pixel_at(stage, x, static_cast<std::uint32_t>(y));
    const int r = p[0], g = p[1], b = p[2];
    if (r - std::max(g, b) > 60) return 'r';
    if (g - std::max(r, b) > 50) return 'g';
    return '-';
  };
  return {shown(*rect[1].as_f64() + 16), shown(*rect[1].as_f64() + *rect[3].as_f64() - 16)};
}

TEST(PlaygroundScroll, TheLogKeepsItsNewestLineInViewAndGlidesToItsFirstWhenAsked) {
  const base::testing::TempDir dir("talvo-playground-scroll");
  struct Case {
    const char* name;
    std::string script;
    std::array<char, 2> ends;  // at the log's top and bottom
  };
  const Case cases[] = {
      {"it opens at its newest line", "[]", {'-', 'g'}},
      {"lines added at the end keep the newest in view",
       R"([{"t":0.2,"type":"click","key":"log-add"},{"t":0.5,"type":"click","key":"log-add"},)"
       R"({"t":1.2,"type":"mark","name":"rest"}])",
       {'-', 'g'}},
      {"an animated offset to its top carries it there",
       R"([{"t":0.2,"type":"click","key":"log-top"},{"t":1.5,"type":"mark","name":"rest"}])",
       {'r', '-'}},
  };
  for (const Case& c : cases) {
    const main::testing::ProcessResult ran = run_log(dir, c.script);
    ASSERT_EQ(ran.status, 0) << c.name << "\n" << ran.err;
    EXPECT_EQ(log_ends(dir), c.ends) << c.name;
  }
  // The two lines added are in the tree: the newest line shown is the fourteenth.
  const main::testing::ProcessResult added = run_log(
      dir, R"([{"t":0.2,"type":"click","key":"log-add"},{"t":0.5,"type":"click","key":"log-add"}])");
  ASSERT_EQ(added.status, 0) << added.err;
  EXPECT_NE(keyed(read_json(dir.path() / "tree.json"), "log-line13"), nullptr);
}

}  // namespace
}  // namespace talvo::main::playground_scroll

// --native --trace on a real X server: the window's real frames are traced on
// the wall clock, the run ends after --frames N of them, and the trace's close
// reports the window surface's frame statistics and the application's summary.
#include "kelp/tooling/trace/window_trace.h"

#include <xcb/xcb.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <regex>
#include <string>
#include <vector>

#include "base/testing/temp_dir.h"
#include "base/testing/xvfb.h"
#include "json/reader.h"
#include "json/value.h"
#include "kelp/app/app.h"
#include "kelp/el/el.h"
#include "kelp/tooling/testing/json_member.h"

namespace kelp::tooling::trace {
namespace {

app::AppSpec notes_spec() {
  return {.title = "Notes",
          .view =
              [](el::StateRef) {
                return el::El::column().key("page").size(240, 120).child(
                    el::El().key("note").size(100, 20).background({0.2f, 0.4f, 0.8f, 1}));
              },
          .initial_state = [] { return runtime::app_state(0); },
          .geometry = {.width = 240, .height = 120}};
}

std::vector<json::Value> read_lines(const std::string& path) {
  std::vector<json::Value> out;
  std::ifstream in(path);
  for (std::string line; std::getline(in, line);) {
    json::Reader reader(line);
    auto value = json::Value::from_json(reader);
    EXPECT_TRUE(value.has_value()) << line;
    if (value) out.push_back(*value);
  }
  return out;
}

using ::kelp::tooling::testing::member;

// The rate and totals of presents and the failed acquires of a "kelp: frames" line.
struct FramesLine {
  std::string surface;
  std::uint64_t presents_per_second = 0, presents = 0, failed = 0;
};

std::optional<FramesLine> frames_line(const std::string& err) {
  static const std::regex line(
      R"(kelp: frames ([a-z]+): \d+ redraws/s \(\d+ unpaced\), (\d+) presents/s, \d+ failed acquires/s )"
      R"(\(occluded \d+, timeout \d+, outdated \d+\), \d+ skipped/s, \d+ loop turns/s \(\d+ wakes\); )"
      R"(totals (\d+) presents, (\d+) failed, \d+ skipped; pacing: [a-z ]+\n)");
  std::smatch m;
  if (!std::regex_search(err, m, line)) return std::nullopt;
  return FramesLine{.surface = m[1],
                    .presents_per_second = std::stoull(m[2]),
                    .presents = std::stoull(m[3]),
                    .failed = std::stoull(m[4])};
}

TEST(WindowTrace, ARealWindowIsTracedOnTheWallClockForItsFramesAndItsStatisticsCloseTheRun) {
  talvo::fixtures::Xvfb xvfb;
  ASSERT_EQ(xvfb.start(), "");
  const base::testing::TempDir dir("kelp-window-trace");
  const struct {
    const char* name;
    bool native;
    std::optional<std::string> summary;
  } cases[] = {
      {"window with a summary", true, "3 notes"},
      {"window without one", true, std::nullopt},
      {"headless", false, "3 notes"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    app::AppSpec spec = notes_spec();
    if (c.summary) spec.summary = [text = *c.summary] { return text; };
    ToolingArgs options;
    options.native = c.native;
    options.trace = (dir.path() / "run.jsonl").string();
    options.frames = 5;
    ::testing::internal::CaptureStderr();
    const auto ran = app::App::run(std::move(spec), options);
    const std::string err = ::testing::internal::GetCapturedStderr();
    ASSERT_TRUE(ran) << ran.error().message();
    const std::vector<json::Value> lines = read_lines(*options.trace);
    ASSERT_EQ(lines.size(), 6u) << "the header and one line per frame";
    EXPECT_EQ(*member(lines[0], "clock")->as_string(), c.native ? "wall" : "virtual");
    EXPECT_EQ(member(lines[0], "timestamp") != nullptr, c.native);
    EXPECT_EQ(*member(lines[0], "width")->as_f64(), 240.0);
    EXPECT_GT(*member(lines[0], "hz")->as_f64(), 0.0);
    for (std::size_t i = 1; i < lines.size(); ++i) {
      SCOPED_TRACE(i);
      // A paced frame is meant to reach the screen one frame period after it starts.
      const json::Value* target = member(lines[i], "target_ms");
      ASSERT_EQ(target != nullptr, c.native);
      if (target) {
        EXPECT_NEAR(*target->as_f64(), *member(lines[i], "t")->as_f64() + 16.667, 0.001);
      }
      if (i > 1) {
        EXPECT_GT(*member(lines[i], "t")->as_f64(), *member(lines[i - 1], "t")->as_f64());
      }
      // The window's presentation feedback completes each line: the frame
      // reached the screen after it started, and every frame after the first
      // follows the one before it, so it carries the distance between them.
      const json::Value* present = member(lines[i], "present_ms");
      ASSERT_EQ(present != nullptr, c.native);
      if (!present) continue;
      ASSERT_TRUE(present->as_f64().has_value()) << "every traced frame was presented";
      EXPECT_GE(*present->as_f64(), *member(lines[i], "t")->as_f64());
      const json::Value* dt = member(lines[i], "present_dt_ms");
      ASSERT_EQ(dt != nullptr, i > 1);
      if (dt) {
        const double gap = *present->as_f64() - *member(lines[i - 1], "present_ms")->as_f64();
        EXPECT_DOUBLE_EQ(*dt->as_f64(), std::round(gap * 1000) / 1000);
      }
    }
    EXPECT_EQ(err.find("present: ") != std::string::npos, c.native) << err;
    if (c.native) {
      EXPECT_THAT(err, ::testing::ContainsRegex("present: 5 frames, 5 presented, 0 skipped at [0-9]+ Hz; interval p50 "
                                                "[0-9.]+ p95 [0-9.]+ max [0-9.]+ ms; [0-9]+ bunched"));
      // The lag of each present behind its target: a frame drawn faster than
      // its period reaches the screen before it.
      std::smatch lag;
      ASSERT_TRUE(std::regex_search(err, lag, std::regex(R"(; lag p50 (-?[0-9.]+) p95 (-?[0-9.]+) max (-?[0-9.]+) ms\n)")))
          << err;
      double most = -1e9;
      for (std::size_t i = 1; i < lines.size(); ++i)
        most = std::max(most, *member(lines[i], "present_ms")->as_f64() - *member(lines[i], "target_ms")->as_f64());
      EXPECT_NEAR(std::stod(lag[3]), most, 0.006);
      EXPECT_NE(std::stod(lag[3]), 0.0);
    }
    const std::optional<FramesLine> frames = frames_line(err);
    ASSERT_EQ(frames.has_value(), c.native) << err;
    if (!frames) {
      EXPECT_THAT(err, ::testing::Not(::testing::HasSubstr("kelp: app ")));
      continue;
    }
    EXPECT_EQ(frames->surface, "main");
    EXPECT_EQ(frames->presents, 5u) << "every traced frame reached the screen";
    // Five frames take less than a second: their rate is that of the time they took.
    EXPECT_GT(frames->presents_per_second, 0u);
    EXPECT_EQ(frames->failed, 0u);
    if (c.summary) {
      EXPECT_THAT(err, ::testing::HasSubstr("; pacing: vsync\nkelp: app 3 notes\n"));
    } else {
      EXPECT_THAT(err, ::testing::Not(::testing::HasSubstr("kelp: app ")));
    }
  }
}

TEST(WindowTraceDeathTest, ATraceThatCannotBeWrittenEndsTheWindowsRunWithItsReason) {
  ToolingArgs options;
  options.native = true;
  options.trace = "/dev/full";
  options.frames = 3;
  // The child is a program started afresh (a fork of this one, whose other
  // threads may hold locks, could wait on them for ever) and brings its own X
  // server. The run ends the process at once, past every destructor, so the
  // server ends when its clients hang up: the child holds one connection for
  // its whole life, which the run's own connections come and go beside.
  EXPECT_EXIT(
      {
        static talvo::fixtures::Xvfb xvfb;
        if (const std::string failed = xvfb.start("640x480x24", true); !failed.empty()) {
          std::fprintf(stderr, "%s\n", failed.c_str());
          std::exit(3);
        }
        static xcb_connection_t* const held = xcb_connect(nullptr, nullptr);
        if (xcb_connection_has_error(held) != 0) std::exit(3);
        (void)app::App::run(notes_spec(), options);
      },
      ::testing::ExitedWithCode(2), "/dev/full: No space left on device");
}

}  // namespace
}  // namespace kelp::tooling::trace

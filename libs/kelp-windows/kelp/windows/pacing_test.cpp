// Frame pacing on injected instants: deadlines, the back-off, acquisition with
// one retry against a scripted surface, and the exact-repeat check.
#include "kelp/windows/pacing.h"

#include <gtest/gtest.h>

#include <cmath>
#include <deque>
#include <limits>

#include "kelp/windows/acquire.h"
#include "kelp/windows/repeat_check.h"

namespace kelp::windows {
namespace {

using namespace pacing;
using std::chrono::milliseconds;
using std::chrono::nanoseconds;

const Instant origin{std::chrono::seconds(50)};

TEST(Pacing, TimerAndFrameDeadlines) {
  const double nan = std::nan("");
  struct Case {
    const char* name;
    bool has_origin;
    std::vector<double> wakes;
    std::optional<double> paint;
    double frame_time;
    std::optional<double> reference;
    std::optional<nanoseconds> timer, frame;  // after the origin
  };
  const std::vector<Case> cases = {
      {"no clock origin", false, {0.5}, 0.3, 0.0, {}, {}, {}},
      {"nothing scheduled", true, {}, {}, 0.0, {}, {}, {}},
      {"paint wake earlier", true, {0.5}, 0.3, 0.0, {}, milliseconds(300), milliseconds(300)},
      {"negative wake", true, {-0.1}, {}, 0.0, {}, {}, {}},
      {"zero is the origin", true, {0.0}, {}, -1.0, {}, nanoseconds(0), nanoseconds(0)},
      {"negative zero paint wake wins", true, {0.0}, -0.0, -1.0, {}, nanoseconds(0), nanoseconds(0)},
      {"held back a frame", true, {1.005}, {}, 1.0, {}, nanoseconds(1'005'000'000), nanoseconds(1'016'667'000)},
      {"far enough", true, {1.2}, {}, 1.0, {}, milliseconds(1200), milliseconds(1200)},
      {"timer reference first", true, {1.005}, {}, 0.5, 1.0, nanoseconds(1'005'000'000), nanoseconds(1'016'667'000)},
      {"NaN wake", true, {nan}, {}, 0.0, {}, {}, {}},
      {"too large", true, {1e300}, {}, 0.0, {}, {}, {}},
      {"NaN reference keeps the timer", true, {2.0}, {}, nan, {}, milliseconds(2000), milliseconds(2000)},
  };
  for (const Case& c : cases) {
    const RuntimeTimes rt{.clock_origin = c.has_origin ? std::optional(origin) : std::nullopt,
                          .wake_deadlines = c.wakes,
                          .paint_wake = c.paint,
                          .frame_time = c.frame_time,
                          .timer_reference = c.reference};
    auto after = [](std::optional<Instant> i) -> std::optional<nanoseconds> {
      if (!i) return std::nullopt;
      return *i - origin;
    };
    EXPECT_EQ(after(timer_deadline(rt)), c.timer) << c.name;
    EXPECT_EQ(after(frame_deadline(rt)), c.frame) << c.name;
  }
}

TEST(Pacing, DeadlinesOfNearTheEndOfTimeAreAbsent) {
  const Instant late{nanoseconds(std::numeric_limits<nanoseconds::rep>::max() - 10)};
  const std::vector<double> wakes{1.0};
  EXPECT_EQ(timer_deadline({.clock_origin = late, .wake_deadlines = wakes}), std::nullopt);
}

TEST(Pacing, RetriesAfterATickAPollOrAGrowingBackOff) {
  const Instant now{std::chrono::seconds(10)};
  Nanos backoff = backoff_floor;
  std::vector<Nanos> waits;
  for (int i = 0; i < 5; ++i) waits.push_back(next_deadline(NoFrame::occluded, now, backoff) - now);
  EXPECT_EQ(waits, (std::vector<Nanos>{milliseconds(250), milliseconds(500), milliseconds(1000), milliseconds(2000),
                                       milliseconds(2000)}));
  EXPECT_EQ(next_deadline(NoFrame::timeout, now, backoff) - now, milliseconds(16));
  EXPECT_EQ(next_deadline(NoFrame::outdated, now, backoff) - now, milliseconds(250));
  EXPECT_EQ(next_deadline(NoFrame::refused, now, backoff) - now, milliseconds(250));
  EXPECT_EQ(backoff, milliseconds(2000));

  Nanos zero{0};
  EXPECT_EQ(next_deadline(NoFrame::occluded, now, zero) - now, milliseconds(250));
  EXPECT_EQ(zero, Nanos{0});
}

// A surface that answers from a script and records its reconfigurations.
struct ScriptedSurface final : surface::FrameSurface {
  std::deque<std::optional<surface::TextureStatus>> answers;  // none: a texture
  bool refuse = false;
  int configured = 0;
  std::variant<std::unique_ptr<surface::FrameTexture>, surface::TextureStatus> current_texture() override {
    const auto a = answers.front();
    answers.pop_front();
    if (!a) return std::make_unique<surface::FrameTexture>();
    return *a;
  }
  std::expected<void, base::Error> configure() override {
    ++configured;
    if (refuse) return std::unexpected(base::Error("Out of Memory").context("Surface configuration failed"));
    return {};
  }
  surface::ConfigDescription configuration() const override {
    return {.width = 800, .height = 600, .format = "Bgra8UnormSrgb", .present_mode = "Fifo", .alpha_mode = "Opaque"};
  }
};

TEST(Pacing, AcquisitionRetriesOnceAfterReconfiguring) {
  using S = surface::TextureStatus;
  struct Case {
    const char* name;
    std::vector<std::optional<S>> answers;
    std::optional<NoFrame> outcome;  // none: a texture
    int configured;
    SurfaceCounters counted;
  };
  const std::vector<Case> cases = {
      {"texture", {std::nullopt}, std::nullopt, 0, {}},
      {"occluded", {S::occluded}, NoFrame::occluded, 0, {.occluded = 1}},
      {"timeout", {S::timeout}, NoFrame::timeout, 0, {.timeouts = 1}},
      {"validation", {S::validation}, NoFrame::timeout, 0, {.timeouts = 1}},
      {"outdated then texture", {S::outdated, std::nullopt}, std::nullopt, 1, {.outdated = 1}},
      {"lost twice", {S::lost, S::outdated}, NoFrame::outdated, 2, {.outdated = 2}},
  };
  for (const Case& c : cases) {
    ScriptedSurface s;
    s.answers.assign(c.answers.begin(), c.answers.end());
    SurfaceStats stats("main", std::make_shared<SurfaceShared>(), origin);
    const auto got = surface::acquire_frame(s, 1, stats, [] { return origin; });
    if (c.outcome) {
      ASSERT_TRUE(std::holds_alternative<NoFrame>(got)) << c.name;
      EXPECT_EQ(std::get<NoFrame>(got), *c.outcome) << c.name;
    } else {
      EXPECT_TRUE(std::holds_alternative<std::unique_ptr<surface::FrameTexture>>(got)) << c.name;
    }
    EXPECT_EQ(s.configured, c.configured) << c.name;
    EXPECT_EQ(stats.counters, c.counted) << c.name;
    EXPECT_TRUE(s.answers.empty()) << c.name;
  }
}

TEST(Pacing, ARefusedConfigurationPrintsOneLine) {
  ScriptedSurface s;
  s.refuse = true;
  s.answers = {surface::TextureStatus::outdated};
  SurfaceStats stats("main", std::make_shared<SurfaceShared>(), origin);
  ::testing::internal::CaptureStderr();
  const auto got = surface::acquire_frame(s, 1, stats, [] { return origin; });
  EXPECT_EQ(::testing::internal::GetCapturedStderr(),
            "kelp: a surface refused its configuration: Surface configuration failed: Out of Memory "
            "(800x600, Bgra8UnormSrgb, Fifo, Opaque)\n");
  EXPECT_EQ(std::get<NoFrame>(got), NoFrame::refused);
}

TEST(Pacing, ExactRepeatsAreSkippedOnlyForAQuietUnchangedFrame) {
  const std::vector<std::byte> bytes{std::byte{1}, std::byte{2}, std::byte{3}, std::byte{4}};
  const std::vector<std::byte> other{std::byte{1}, std::byte{2}, std::byte{3}, std::byte{5}};
  const Instant now = origin;
  const FrameFacts base_frame{.timer_deadline = now + milliseconds(100),
                              .instance_count = 1,
                              .instances = bytes,
                              .surface = {.width = 800, .height = 600, .format = 1},
                              .scale = 2.0f,
                              .root = {0, 0, 400, 300}};
  std::optional<RetainedFrame> record;
  ASSERT_TRUE(retain_frame(record, base_frame, false, now, true, false));
  ASSERT_TRUE(record);

  struct Case {
    const char* name;
    FrameFacts frame;
    bool forced = false;
    Instant at = origin;
    bool repeat;
  };
  auto with = [&](auto change) {
    FrameFacts f = base_frame;
    change(f);
    return f;
  };
  const std::vector<Case> cases = {
      {"same", base_frame, false, now, true},
      {"forced", base_frame, true, now, false},
      {"at the timer deadline", base_frame, false, now + milliseconds(100), false},
      {"queued input", with([](FrameFacts& f) { f.activity.queued_input = true; }), false, now, false},
      {"live value changed", with([](FrameFacts& f) { f.activity.live_values_changed = true; }), false, now, false},
      {"resized", with([](FrameFacts& f) { f.surface.width = 801; }), false, now, false},
      {"alpha mode", with([](FrameFacts& f) { f.surface.alpha_mode = 2; }), false, now, false},
      {"scale", with([](FrameFacts& f) { f.scale = 1.0f; }), false, now, false},
      {"display flag", with([](FrameFacts& f) { f.display_flags[1] = true; }), false, now, false},
      {"root", with([](FrameFacts& f) { f.root[2] = 401; }), false, now, false},
      {"frame items", with([](FrameFacts& f) { f.frame_items_want_frame = true; }), false, now, false},
      {"one byte differs", with([&](FrameFacts& f) { f.instances = other; }), false, now, false},
      {"instance count", with([](FrameFacts& f) { f.instance_count = 2; }), false, now, false},
  };
  for (const Case& c : cases) EXPECT_EQ(is_repeat(record, c.frame, c.forced, c.at), c.repeat) << c.name;

  // A NaN scale never matches, even itself.
  const FrameFacts nan_scale = with([](FrameFacts& f) { f.scale = std::nanf(""); });
  std::optional<RetainedFrame> nan_record;
  retain_frame(nan_record, nan_scale, false, now, true, false);
  EXPECT_FALSE(is_repeat(nan_record, nan_scale, false, now));
}

TEST(Pacing, RetainingKeepsOnlyPresentedFramesOfAQuietRuntime) {
  const FrameFacts quiet{.timer_deadline = std::nullopt, .instance_count = 0};
  const FrameFacts busy{.activity = {.queued_requests = true}};
  std::optional<RetainedFrame> record;

  EXPECT_TRUE(retain_frame(record, quiet, false, origin, false, false));  // quiet: true, but nothing kept
  EXPECT_FALSE(record);
  EXPECT_TRUE(retain_frame(record, quiet, false, origin, true, true));  // marked: kept, never matches
  ASSERT_TRUE(record);
  EXPECT_FALSE(is_repeat(record, quiet, false, origin));
  EXPECT_TRUE(retain_frame(record, quiet, false, origin, true, false));
  EXPECT_TRUE(is_repeat(record, quiet, false, origin));
  EXPECT_FALSE(retain_frame(record, busy, false, origin, true, false));
  EXPECT_FALSE(record);
  EXPECT_TRUE(retain_frame(record, quiet, true, origin, true, false));  // no-retain
  EXPECT_FALSE(record);
}

}  // namespace
}  // namespace kelp::windows

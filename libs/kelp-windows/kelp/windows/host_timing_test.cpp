// Interaction telemetry through a window's frames: a handled press opens the
// interaction, the present ends it, a reported one is summarised against the
// window's nodes and handed to the exporter, and the last rollup leaves with
// the clock.
#include "kelp/el/el.h"
#include "kelp/windows/host_timing.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "kelp/commit/flat_node.h"
#include "kelp/runtime/interaction/step.h"
#include "kelp/runtime/runtime.h"
#include "kelp/runtime/testing/watched_services.h"
#include "kelp/text/text_cx.h"

namespace kelp::windows {
namespace {

using std::chrono::milliseconds;

struct TelemetrySent {
  std::vector<InteractionReport> reports;
  std::vector<RollupBatch> rollups;
};

struct TimingEnv final : TelemetryEnv {
  explicit TimingEnv(TelemetrySent& sent) : sent(sent) {}
  TelemetrySent& sent;
  Instant t{std::chrono::seconds(1000)};
  Instant now() override { return t; }
  double thread_cpu_ms() override { return 0.0; }
  bool overloaded() override { return false; }
  void send_rollup(RollupBatch b) override { sent.rollups.push_back(std::move(b)); }
  bool telemetry_wanted() override { return true; }
  void send_report(InteractionReport r) override { sent.reports.push_back(std::move(r)); }
  void flush() override {}
};

struct Window {
  explicit Window(TelemetrySent& sent) {
    runtime::interaction::reset_telemetry_answer();
    runtime::Services services = runtime::testing::watched_services(watch);
    auto env_owned = std::make_unique<TimingEnv>(sent);
    env = env_owned.get();
    auto timing_owned = std::make_unique<HostTiming>(std::move(env_owned));
    timing = timing_owned.get();
    services.timing = std::move(timing_owned);
    rt = std::make_unique<runtime::Runtime>(runtime::WindowDescription{}, [](el::StateRef) { return el::El(); },
                                            runtime::app_state(0), true, nullptr, 400.0f, 300.0f, 1.0f,
                                            std::move(services));
    rt->frame(0.0, 0.0);
    watch.handler_changes = [](const runtime::InputEvent&) { return true; };
    for (const char* key : {"app", "app/panel", "app/panel/button"}) {
      commit::FlatNode n;
      n.key_path = key;
      n.key = std::string(key).substr(std::string(key).rfind('/') + 1);
      if (!rt->nodes.empty()) n.parent = static_cast<std::uint32_t>(rt->nodes.size() - 1);
      n.rect = {0, 0, 400, 300};
      rt->nodes.push_back(std::move(n));
    }
  }
  ~Window() {
    rt.reset();
    runtime::interaction::reset_telemetry_answer();
    runtime::timing::thread_timing() = {};
  }

  // A press handled in one frame, presented `present` after the frame began.
  void press_presented_after(milliseconds present) {
    rt->events.push(runtime::InputEvent(runtime::EventKind::press, "app/panel/button"));
    const Instant began = env->t;
    rt->frame(0.0, 0.0);
    env->t = began + present;
    timing->frame_presented(*rt, env->t);
  }

  runtime::testing::FrameWatch watch;
  TimingEnv* env = nullptr;
  HostTiming* timing = nullptr;
  std::unique_ptr<runtime::Runtime> rt;
};

TEST(HostTiming, AReportedInteractionIsSummarisedAgainstTheWindowsNodes) {
  TelemetrySent sent;
  {
    Window w(sent);
    w.rt->reused_ranges = {{.first = 0, .count = 1}};
    w.press_presented_after(milliseconds(2000));
    ASSERT_EQ(sent.reports.size(), 1u);
    const InteractionReport& r = sent.reports[0];
    EXPECT_EQ(r.closed.span.label.action, "on_press");
    EXPECT_GE(r.closed.span.commit_count, 1u);  // the press's commit
    EXPECT_EQ(r.summary.nodes, 3u);
    EXPECT_EQ(r.summary.reused_nodes, 1u);
    // The root was reused; the panel holds both rebuilt nodes, the button one.
    ASSERT_EQ(r.summary.rebuilt.size(), 2u);
    EXPECT_EQ(r.summary.rebuilt[0].second, 2u);
    EXPECT_EQ(r.summary.rebuilt[1].second, 1u);
    EXPECT_TRUE(w.rt->reused_ranges.empty());
    EXPECT_TRUE(sent.rollups.empty());  // the period has not passed
  }
  // The clock went with its window: the open rollup left at once.
  ASSERT_EQ(sent.rollups.size(), 1u);
  EXPECT_EQ(sent.rollups[0].entries.size(), 1u);
}

TEST(HostTiming, AQuickInteractionIsCountedButNotReported) {
  TelemetrySent sent;
  {
    Window w(sent);
    w.rt->reused_ranges = {{.first = 0, .count = 3}};
    w.press_presented_after(milliseconds(1));
    EXPECT_TRUE(sent.reports.empty());
    EXPECT_TRUE(w.rt->reused_ranges.empty());
    // A frame without input closes nothing further.
    w.rt->frame(0.0, 0.0);
    w.timing->frame_presented(*w.rt, w.env->t);
    EXPECT_TRUE(sent.reports.empty());
  }
  ASSERT_EQ(sent.rollups.size(), 1u);
  EXPECT_EQ(sent.rollups[0].entries.begin()->second.count, 1u);
  EXPECT_EQ(sent.rollups[0].entries.begin()->second.slow, 0u);
}

// Without a present the interaction closes at the next frame's start; a
// window that measured nothing sends no rollup when it goes.
TEST(HostTiming, AnUnpresentedInteractionClosesAtTheNextFrame) {
  TelemetrySent sent;
  {
    Window w(sent);
    {
      // The press reached the window long before its frame.
      const runtime::StampScope arrived(runtime::stamp_of(w.env->t - milliseconds(3000)));
      w.rt->events.push(runtime::InputEvent(runtime::EventKind::press, "app/panel/button"));
    }
    w.rt->frame(0.0, 0.0);
    w.rt->frame(0.0, 0.0);
    ASSERT_EQ(sent.reports.size(), 1u);
    EXPECT_EQ(sent.reports[0].summary.cause, runtime::interaction::SlowCause::queued);
    EXPECT_FALSE(w.timing->clock().span);
  }
  EXPECT_EQ(sent.rollups.size(), 1u);
  TelemetrySent none;
  { Window w(none); }
  EXPECT_TRUE(none.rollups.empty());
}

}  // namespace
}  // namespace kelp::windows

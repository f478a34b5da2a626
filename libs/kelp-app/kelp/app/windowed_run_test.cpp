// The plain run of an application: its one window keyed "main" in the
// windowed event loop on a real X server, the application's handle carrying
// work from other threads to the UI thread, and the run's end.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <thread>
#include <utility>
#include <vector>

#include "base/testing/temp_dir.h"
#include "base/testing/xvfb.h"
#include "kelp/app/app.h"
#include "kelp/el/el.h"
#include "kelp/runtime/runtime.h"
#include "kelp/runtime/windowed_run_flag.h"
#include "kelp/windows/window/host.h"

namespace kelp::app {
namespace {

using ::testing::StartsWith;

struct Counter {
  int value = 0;
};

el::El counter_view(el::StateRef state) {
  return el::El::column().key("page").padding(8).child(
      el::El::text("count " + std::to_string(state.as<Counter>().value)).key("count"));
}

AppSpec counter_spec() {
  return {.title = "Counter",
          .view = counter_view,
          .initial_state = [] { return runtime::app_state(Counter{}); },
          .scenes = {{.name = "ten", .set = [](el::StateRef s) { s.as<Counter>().value = 10; }}},
          .geometry = {.width = 240, .height = 120}};
}

// One message as its sender numbered it.
struct Arrival {
  int sender = 0;
  int index = 0;
  bool on_ui_thread = false;
};

TEST(WindowedRun, WithoutADisplayTheLoopSaysWhyAndNoWindowOpens) {
  unsetenv("DISPLAY");
  unsetenv("WAYLAND_DISPLAY");
  bool runtime_made = false;
  AppSpec spec = counter_spec();
  spec.on_runtime = [&](runtime::Runtime&) { runtime_made = true; };
  const auto ran = App::run_windowed(std::move(spec), {});
  ASSERT_FALSE(ran);
  EXPECT_THAT(ran.error().message(), StartsWith("event loop: "));
  EXPECT_FALSE(runtime_made);
}

TEST(WindowedRun, MessagesFromFourThreadsRunOnTheUiThreadInOrderPerSenderAndAQuitEndsTheRun) {
  talvo::fixtures::Xvfb xvfb;
  ASSERT_EQ(xvfb.start(), "");
  constexpr int kSenders = 4;
  constexpr int kEach = 50;
  const std::thread::id ui = std::this_thread::get_id();
  auto arrivals = std::make_shared<std::vector<Arrival>>();
  auto final_count = std::make_shared<int>(-1);
  std::string key;
  std::string title;

  AppSpec spec = counter_spec();
  spec.platform_window = [&](windows::WindowSpec& window) {
    key = window.key;
    title = window.title;
  };
  const windows::AppHandle app = spec.handle;
  std::thread coordinator([app, arrivals, ui, final_count] {
    std::vector<std::thread> senders;
    for (int s = 0; s < kSenders; ++s) {
      senders.emplace_back([app, arrivals, ui, s] {
        for (int i = 0; i < kEach; ++i) {
          app.send([arrivals, ui, s, i](const el::HandlerStates& states, runtime::Tx&) {
            arrivals->push_back({.sender = s, .index = i, .on_ui_thread = std::this_thread::get_id() == ui});
            ++states.get<Counter>().value;
            return true;
          });
          // Spaced out, so that the UI thread goes back to sleep between them.
          if (i % 10 == 9) std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
      });
    }
    for (std::thread& t : senders) t.join();
    // Posted after every sender's last message, so it runs after them all.
    app.send([app, final_count](const el::HandlerStates& states, runtime::Tx&) {
      *final_count = states.get<Counter>().value;
      app.request_quit();
      return false;
    });
  });
  tooling::ToolingArgs options;
  options.scene = "ten";
  const auto ran = App::run_windowed(std::move(spec), std::move(options));
  coordinator.join();

  ASSERT_TRUE(ran) << ran.error().message();
  EXPECT_EQ(key, "main");
  EXPECT_EQ(title, "Counter");
  ASSERT_EQ(arrivals->size(), static_cast<std::size_t>(kSenders * kEach));
  EXPECT_EQ(*final_count, 10 + kSenders * kEach) << "the state starts at its scene and sees every message";
  std::vector<int> next(kSenders, 0);
  for (const Arrival& a : *arrivals) {
    EXPECT_TRUE(a.on_ui_thread);
    EXPECT_EQ(a.index, next[a.sender]) << "sender " << a.sender << " out of order";
    next[a.sender] = a.index + 1;
  }
}

// What the flag says after each of two runs of the same process: a window
// whose own options make it a headless snapshot, then a plain window. The
// flag is never cleared, so the window that opens comes last, in a process
// of its own; the reasons of a mismatch go to standard error.
std::string windowed_flag_mismatches() {
  talvo::fixtures::Xvfb xvfb;
  if (std::string failed = xvfb.start(); !failed.empty()) return failed;
  const base::testing::TempDir dir("kelp-windowed-flag");
  const std::string snap = (dir.path() / "snap.png").string();
  struct FlagCase {
    std::optional<std::vector<std::string>> own_args;
    bool window_opens;
  };
  const FlagCase cases[] = {{std::vector<std::string>{"--snap", snap}, false}, {std::nullopt, true}};
  std::string mismatches;
  for (const FlagCase& c : cases) {
    const std::string name = c.window_opens ? "a plain window: " : "a window run headless: ";
    AppSpec spec = counter_spec();
    spec.args = c.own_args;
    bool opened = false;
    spec.platform_window = [&](windows::WindowSpec&) { opened = true; };
    const windows::AppHandle app = spec.handle;
    auto seen_by_message = std::make_shared<std::optional<bool>>();
    app.send([app, seen_by_message](const el::HandlerStates&, runtime::Tx&) {
      *seen_by_message = runtime::windowed_run_flag();
      app.request_quit();
      return false;
    });
    const auto ran = App::run_windowed(std::move(spec), {});
    if (!ran) mismatches += name + ran.error().message() + "\n";
    if (opened != c.window_opens) mismatches += name + "the platform window opened: " + std::to_string(opened) + "\n";
    if (runtime::windowed_run_flag() != c.window_opens) mismatches += name + "the flag is wrong after the run\n";
    if (c.window_opens && *seen_by_message != std::optional<bool>(true))
      mismatches += name + "the flag was not set before the window's first message\n";
    if (!c.window_opens && !std::filesystem::exists(snap)) mismatches += name + "no snapshot\n";
  }
  return mismatches;
}

TEST(WindowedRunFlagDeathTest, SetWhenAPlatformWindowOpensNotWhenItsOptionsRunItHeadless) {
  // A fresh process: other tests of this program open windows.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        const std::string mismatches = windowed_flag_mismatches();
        std::fputs(mismatches.c_str(), stderr);
        std::exit(mismatches.empty() ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
}

}  // namespace
}  // namespace kelp::app

// The application handle through the windowed run on a private X server:
// what other threads post runs on the UI thread against the main window's
// state, in each sender's order; posting after the run is dropped quietly;
// a message that changes nothing costs no frame; an activation opens the
// main window, unless a quit was taken with it.
#include "kelp/windows/app/app_handle.h"

#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <cstdio>
#include <latch>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "base/testing/xvfb.h"
#include "kelp/gpu/testing/gpu_test.h"
#include "kelp/runtime/runtime.h"
#include "kelp/windows/run.h"
#include "kelp/windows/testing/window_run.h"
#include "kelp/windows/window/runtime_glue.h"

namespace kelp::windows {
namespace {

using testing::TestState;

constexpr int kInboxSenders = 4;
constexpr int kInboxPerSender = 250;

WindowSpec inbox_window(bool visible) {
  WindowSpec spec;
  spec.key = "main";
  spec.title = "Talvo inbox";
  spec.size = {200, 120};
  spec.min_size = Points{100, 80};
  spec.visible = visible;
  spec.make_runtime = [](Points size, float scale, bool) {
    return testing::recording_runtime(size, scale, std::make_shared<std::vector<runtime::EventKind>>());
  };
  return spec;
}

// The start of a run that opens only the main window.
StartFn one_inbox_window(bool visible) {
  return [spec = inbox_window(visible)](StartContext& context) mutable {
    context.windows.push_back(std::make_unique<WindowDeclaration>(std::move(spec)));
  };
}

// What the messages of the run recorded, kept past the run's end.
struct InboxLog {
  std::vector<std::string> lines;
  int off_ui_thread = 0;
  bool ended = false;           // the run finished as a quit ends it
  bool on_this_thread = false;  // the messages ran on the thread that ran the loop
  bool quitting = false;
};

// Four senders post through the handle while the run's UI thread sleeps in
// its loop; the last message quits. What the messages recorded.
InboxLog four_senders_into(bool shown) {
  const AppHandle app;
  auto log = std::make_shared<InboxLog>();
  auto ui_thread = std::make_shared<std::thread::id>();
  std::latch go(1);

  // The senders wait for the UI thread's first message, so that every one
  // of theirs is posted while the loop runs, most of them while it sleeps.
  std::vector<std::jthread> senders;
  for (int sender = 0; sender < kInboxSenders; ++sender) {
    senders.emplace_back([&, sender] {
      go.wait();
      for (int n = 0; n < kInboxPerSender; ++n) {
        app.send([shared = app.weak(), log, ui_thread, sender, n](const el::HandlerStates& states, runtime::Tx&) {
          if (std::this_thread::get_id() != *ui_thread) ++log->off_ui_thread;
          std::vector<std::string>& heard = states.get<TestState>().heard;
          heard.push_back(std::to_string(sender) + ":" + std::to_string(n));
          log->lines.push_back(heard.back());
          if (heard.size() == kInboxSenders * kInboxPerSender) shared.lock()->request_quit();
          return true;
        });
      }
    });
  }
  app.send([&go, ui_thread](const el::HandlerStates&, runtime::Tx&) {
    *ui_thread = std::this_thread::get_id();
    go.count_down();
    return false;
  });

  const auto ran = run(one_inbox_window(shown), std::nullopt, app);
  // A run that never started its window still lets the senders finish.
  if (*ui_thread == std::thread::id()) go.count_down();
  senders.clear();
  log->ended = ran.has_value();
  log->on_this_thread = *ui_thread == std::this_thread::get_id();
  log->quitting = app.shared().quitting();
  return std::move(*log);
}

TEST(AppHandle, FourSendersArriveInTheirOrderWhileTheUiThreadSleeps) {
  talvo::fixtures::Xvfb xvfb;
  ASSERT_EQ(xvfb.start(), "");
  gpu::testing::context();
  for (const bool shown : {true, false}) {
    const InboxLog log = four_senders_into(shown);
    EXPECT_TRUE(log.ended) << "shown " << shown;
    EXPECT_TRUE(log.on_this_thread) << "shown " << shown;
    EXPECT_EQ(log.off_ui_thread, 0) << "shown " << shown;
    EXPECT_TRUE(log.quitting) << "shown " << shown;
    ASSERT_EQ(log.lines.size(), static_cast<std::size_t>(kInboxSenders * kInboxPerSender)) << "shown " << shown;
    std::array<int, kInboxSenders> next{};
    for (const std::string& line : log.lines) {
      const int sender = line[0] - '0';
      ASSERT_EQ(line, std::to_string(sender) + ":" + std::to_string(next[sender])) << "shown " << shown;
      ++next[sender];
    }
  }
}

TEST(AppHandle, APostAfterTheRunEndedIsDroppedWithoutAReport) {
  talvo::fixtures::Xvfb xvfb;
  ASSERT_EQ(xvfb.start(), "");
  auto app = std::make_unique<AppHandle>();
  // Posted before the loop exists: they run in posting order when the main
  // window starts, and the second one's quit ends the run.
  auto ran_before = std::make_shared<std::vector<std::string>>();
  app->send([ran_before](const el::HandlerStates&, runtime::Tx&) {
    ran_before->push_back("first");
    return false;
  });
  app->send([quitter = *app, ran_before](const el::HandlerStates&, runtime::Tx&) {
    ran_before->push_back("second");
    quitter.request_quit();
    return false;
  });
  const auto ran = run(one_inbox_window(false), std::nullopt, *app);
  ASSERT_TRUE(ran.has_value()) << ran.error().message();
  EXPECT_EQ(*ran_before, (std::vector<std::string>{"first", "second"}));

  auto ran_after = std::make_shared<bool>(false);
  ::testing::internal::CaptureStderr();
  app->send([ran_after](const el::HandlerStates&, runtime::Tx&) {
    *ran_after = true;
    return true;
  });
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
  EXPECT_FALSE(*ran_after);
  // The message stays unrun in the inbox and goes with the last handle.
  EXPECT_EQ(ran_after.use_count(), 2);
  app.reset();
  EXPECT_EQ(ran_after.use_count(), 1);
  EXPECT_FALSE(*ran_after);
}

TEST(AppHandle, AFrameIsAskedForOnlyWhenAMessageChangedSomething) {
  testing::WindowRun run(inbox_window(true));
  ASSERT_EQ(run.failure(), "");
  const auto settled = [&] {
    WindowHost* host = run.host();
    return host && host->launched() && !host->show_pending() && host->idle() &&
           !glue::pending_work(host->runtime());
  };
  ASSERT_TRUE(run.until(settled));
  WindowHost& host = *run.host();
  const auto draws = [&] { return host.presented_frames() + host.skipped_repeats(); };

  struct Case {
    const char* name;
    bool changes;
    bool asks_frame;
  };
  const Case cases[] = {
      {"a message that changes nothing", false, false},
      {"a message that changes the state", true, true},
      {"a second message that changes nothing", false, false},
  };
  for (const Case& k : cases) {
    ASSERT_TRUE(run.until(settled)) << k.name;
    const std::uint64_t before = draws();
    auto ran = std::make_shared<bool>(false);
    run.app().send([ran, changes = k.changes](const el::HandlerStates& states, runtime::Tx&) {
      *ran = true;
      if (changes) states.get<TestState>().heard.push_back("changed");
      return changes;
    });
    // The wake, the pump and any redraw it asked for are one turn of the loop.
    ASSERT_TRUE(run.until([&] { return *ran; })) << k.name;
    if (k.asks_frame) {
      EXPECT_TRUE(run.until([&] { return draws() > before; })) << k.name;
    } else {
      EXPECT_EQ(draws(), before) << k.name;
      EXPECT_FALSE(glue::pending_work(host.runtime())) << k.name;
    }
  }
}

TEST(AppHandle, AnActivationOpensTheHiddenMainWindowUnlessAQuitCameWithIt) {
  {
    testing::WindowRun run(inbox_window(false));
    ASSERT_EQ(run.failure(), "");
    ASSERT_TRUE(run.until([&] { return run.host() != nullptr; }));
    EXPECT_EQ(run.host()->window(), nullptr);
    run.app().activate();
    ASSERT_TRUE(run.until([&] { return run.host()->launched(); }));
    EXPECT_TRUE(run.host()->visible());
  }
  {
    testing::WindowRun run(inbox_window(false));
    ASSERT_EQ(run.failure(), "");
    ASSERT_TRUE(run.until([&] { return run.host() != nullptr; }));
    const std::shared_ptr<WindowShared> shown = run.host()->shared();
    // Taken by one pump: the quit wins, and nothing else is applied.
    run.app().activate();
    run.app().request_quit();
    EXPECT_FALSE(run.until([] { return false; }));
    EXPECT_TRUE(run.exited());
    EXPECT_FALSE(shown->visible.load());
    EXPECT_FALSE(shown->launched.load());
  }
}

}  // namespace
}  // namespace kelp::windows

// A finger scrolls every area of the main window that holds more than it
// shows, in kelp's window host on an X server of the test's own. The virtual
// server has no touch device, so the finger's touches enter where the X11
// event loop hands the window its translated touch events; what the window
// shows is read back from the server's pixels.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "kelp/platform/event_loop.h"
#include "kelp/platform/events.h"
#include "kelp/windows/registry.h"
#include "kelp/windows/run.h"
#include "kelp/windows/window/host.h"
#include "main/app/app_windows.h"
#include "main/testing/window_pixels.h"
#include "main/testing/window_shots.h"
#include "main_window/facts.h"
#include "main_window/views.h"
#include "platform/testing/xvfb.h"

namespace talvo::main::scroll_touch {
namespace {

using main_window::MainWindow;
using testing::Area;
using testing::looks_same;
using testing::moved_up_by;
using testing::Shot;

// The main window as the shell hosts it: kelp's window host on the platform's
// event loop, over a window state the test sets up.
class HostedMainWindow {
 public:
  HostedMainWindow(std::function<MainWindow()> state, float height) {
    auto made = kelp::platform::create_event_loop();
    if (!made) {
      failure_ = made.error().message();
      return;
    }
    loop_ = std::move(*made);
    app_ = std::make_unique<kelp::windows::LoopAppHandle>(*loop_);
    kelp::windows::WindowSpec spec;
    spec.key = "main";
    spec.title = "Talvo";
    spec.size = kelp::windows::Points{main_window::kMainWidth, height};
    spec.make_runtime = [state = std::move(state)](kelp::windows::Points size, float scale, bool dark) {
      return main_window_runtime(state(), dark, size.width, size.height, scale);
    };
    registry_ = std::make_unique<kelp::windows::Windows>(
        [spec = std::move(spec)](kelp::windows::StartContext& context) mutable {
          context.windows.push_back(std::make_unique<kelp::windows::WindowDeclaration>(std::move(spec)));
        },
        std::make_unique<kelp::windows::PlainAppData>(), *app_, services_);
    runner_ = std::make_unique<kelp::windows::Runner>(*registry_, *loop_, app_->take_receiver());
  }
  ~HostedMainWindow() {
    if (loop_ && runner_ && !exited_) {
      loop_->exit();
      while (loop_->pump(*runner_, std::chrono::milliseconds(0)) == kelp::platform::PumpStatus::Continue) {
      }
    }
  }

  const std::string& failure() const { return failure_; }
  kelp::windows::WindowHost* host() const { return dynamic_cast<kelp::windows::WindowHost*>(registry_->host(0)); }
  bool shown() {
    return pump_until([&] { return host() != nullptr && host()->launched() && host()->idle(); });
  }
  // Runs the loop for `d`, as the window's frames come.
  void run_for(std::chrono::milliseconds d) {
    const auto until = std::chrono::steady_clock::now() + d;
    while (!exited_ && std::chrono::steady_clock::now() < until) {
      if (loop_->pump(*runner_, std::chrono::milliseconds(5)) == kelp::platform::PumpStatus::Exited) exited_ = true;
    }
  }
  // The window's picture of `a` once it has stayed the same for a quarter of a
  // second while the loop ran the window's frames.
  Shot settled(xcb_connection_t* c, xcb_window_t window, const Area& a) {
    Shot last = testing::shot(c, window, a);
    int same = 0;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (same < 4 && std::chrono::steady_clock::now() < deadline) {
      run_for(std::chrono::milliseconds(60));
      Shot next = testing::shot(c, window, a);
      same = !next.pixels.empty() && next == last ? same + 1 : 0;
      last = std::move(next);
    }
    return last;
  }
  // A finger put down at (x, y), moved by `dy` over a third of a second, held
  // still a moment (so that it lifts without a fling) and lifted.
  void drag(float x, float y, float dy) {
    const auto touch = [&](kelp::platform::TouchPhase phase, float at_y) {
      runner_->window_event(*loop_, host()->window()->id(),
                            kelp::platform::WindowEvent{kelp::platform::Touch{.phase = phase, .id = 5, .x = x, .y = at_y}});
      run_for(std::chrono::milliseconds(16));
    };
    touch(kelp::platform::TouchPhase::Started, y);
    for (int i = 1; i <= 20; ++i) touch(kelp::platform::TouchPhase::Moved, y + dy * static_cast<float>(i) / 20);
    for (int i = 0; i < 12; ++i) touch(kelp::platform::TouchPhase::Moved, y + dy);
    touch(kelp::platform::TouchPhase::Ended, y + dy);
  }

 private:
  bool pump_until(const std::function<bool()>& done) {
    const auto give_up = std::chrono::steady_clock::now() + std::chrono::minutes(1);
    while (!done()) {
      if (exited_ || std::chrono::steady_clock::now() > give_up) return false;
      if (loop_->pump(*runner_, std::chrono::milliseconds(20)) == kelp::platform::PumpStatus::Exited) exited_ = true;
    }
    return true;
  }

  std::string failure_;
  std::unique_ptr<kelp::platform::EventLoop> loop_;
  std::unique_ptr<kelp::windows::LoopAppHandle> app_;
  kelp::windows::PlainRegistryServices services_;
  std::unique_ptr<kelp::windows::Windows> registry_;
  std::unique_ptr<kelp::windows::Runner> runner_;
  bool exited_ = false;
};

// A signed-in account with transcripts, two of them long enough to report.
std::shared_ptr<main_window::HeldLink> account() {
  auto link = std::make_shared<main_window::HeldLink>();
  link->facts.auth = main_window::Auth::SignedIn;
  link->facts.client_ready = true;
  link->records.revision = 1;
  link->records.loading = false;
  link->records.scope = "acct";
  link->records.service_identity = "client/acct";
  link->records.theme = 0;
  link->records.setup_status = "complete";
  link->records.progress.status = history::SetupStatus::complete;
  std::string long_text;
  for (int i = 0; i < 110; ++i) long_text += (i ? " sentence " : "sentence ") + std::to_string(i);
  const std::int64_t noon = 1'798'372'800'000;
  for (int i = 0; i < 8; ++i) {
    history::HistoryEntry e;
    e.id = "t" + std::to_string(i);
    e.text = i == 0 ? long_text : "Send the slides to Sam before the session, number " + std::to_string(i);
    e.scope = "acct";
    e.timestamp_ms = noon - i * 3'600'000;
    e.duration_ms = 4200;
    link->records.saved.entries.push_back(e);
  }
  return link;
}

std::vector<std::string> thirteen_words() {
  return {"Anselm", "Bisque", "Cassia", "Dusseldorf", "Esmeralda", "Fuchsia", "Gossamer",
          "Hyssop", "Isthmus", "Jasmine", "Kvass", "Lassen", "Mississauga"};
}

struct Case {
  const char* area;
  float height;                          // of the window
  std::function<void(MainWindow&)> set;  // the state that shows the area
  Area shows;                            // the area's pixels, inside its edges
  std::vector<Area> around;              // what lies around it and must not change
  float x, y, dy;                        // the finger: where it goes down, and how far it moves
};

class ScrollTouch : public ::testing::Test {
 protected:
  // The server reads back only what lies on its screen: one larger than the window.
  void SetUp() override { ASSERT_EQ(xvfb_.start("1400x1000x24"), "") << "the test needs its own X server"; }
  fixtures::Xvfb xvfb_;
};

TEST_F(ScrollTouch, AFingerDraggedUpMovesEachAreaByItsTravelAndNothingAroundIt) {
  std::string practice;
  for (int i = 0; i < 60; ++i) practice += "This is sentence number " + std::to_string(i) + " of the practice. ";
  const Case cases[] = {
      {"the Settings page", 800, [](MainWindow& w) { w.page = main_window::kPageSettings; }, {240, 0, 920, 800},
       {{0, 0, 220, 800}}, 700, 500, -60},
      {"the Words list", 800,
       [](MainWindow& w) {
         w.page = main_window::kPageWords;
         w.words.words = thirteen_words();
         w.words.revision = 1;
       },
       {262, 302, 876, 316}, {{240, 0, 920, 295}, {240, 622, 920, 178}}, 700, 500, -100},
      {"the Words page in a shorter window", 640,
       [](MainWindow& w) {
         w.page = main_window::kPageWords;
         w.words.words = thirteen_words();
         w.words.revision = 1;
       },
       {240, 0, 920, 640}, {{0, 0, 220, 640}}, 700, 60, -30},
      {"the search's results", 800,
       [](MainWindow& w) {
         w.words.words = thirteen_words();
         w.words.revision = 1;
         w.toggle_palette();
         w.palette = kelp::el::EditState::from_text("s");
       },
       {271, 167, 638, 420}, {{271, 588, 638, 39}, {220, 640, 960, 160}}, 590, 450, -100},
      {"the report's body", 800,
       [](MainWindow& w) {
         w.open_report("t0");
         w.reports.report_text = kelp::el::EditState::from_text(w.reports.report_text.text + " x");
       },
       {436, 192, 528, 436}, {{420, 114, 560, 76}, {420, 630, 560, 56}}, 700, 560, -80},
      {"the setup's body", 800,
       [practice](MainWindow& w) {
         auto& link = dynamic_cast<main_window::HeldLink&>(*w.link);
         link.records.progress = {.status = main_window::SetupStatus::later, .step = main_window::SetupStep::try_it};
         link.facts.setup = main_window::SetupFacts{
             .practice = {main_window::PracticeStage::Done, false, 0, practice},
             .shortcut_used = true,
             .step = main_window::SetupStep::try_it};
         link.facts.setup->part_flags = {0, 0, 0};
         w.open_setup();
         w.sync();
       },
       {24, 58, 560, 680}, {{0, 0, 1180, 56}, {0, 741, 1180, 59}}, 300, 400, -120},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.area);
    HostedMainWindow run(
        [&c] {
          MainWindow w(account());
          c.set(w);
          return w;
        },
        c.height);
    ASSERT_EQ(run.failure(), "");
    ASSERT_TRUE(run.shown());
    const std::unique_ptr<xcb_connection_t, void (*)(xcb_connection_t*)> connection(xcb_connect(nullptr, nullptr),
                                                                                    xcb_disconnect);
    xcb_connection_t* x = connection.get();
    ASSERT_EQ(xcb_connection_has_error(x), 0);
    // The mouse rests off the window: a finger brings no hover with it.
    xcb_warp_pointer(x, XCB_NONE, xcb_setup_roots_iterator(xcb_get_setup(x)).data->root, 0, 0, 0, 0, 1390, 990);
    xcb_flush(x);
    const xcb_window_t window = static_cast<xcb_window_t>(run.host()->window()->id());
    const Shot before = run.settled(x, window, c.shows);
    std::vector<Shot> around;
    for (const Area& a : c.around) around.push_back(run.settled(x, window, a));

    run.drag(c.x, c.y, c.dy);
    EXPECT_EQ(moved_up_by(before, run.settled(x, window, c.shows)), static_cast<int>(-c.dy))
        << "the content followed the finger";
    for (std::size_t i = 0; i < around.size(); ++i) {
      EXPECT_TRUE(looks_same(run.settled(x, window, c.around[i]), around[i])) << "nothing changed around it, " << i;
    }
  }
}

}  // namespace
}  // namespace talvo::main::scroll_touch

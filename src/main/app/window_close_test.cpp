// The application's own windows on an X server of the test's own, closed as
// a window manager closes them (WM_DELETE_WINDOW): with unsaved text on the
// Snippets page the main window stays open on that page's confirmation; once
// the text is discarded, the same close hides it and, with no tray to bring
// it back, standard error says how to get it back.
#include <xcb/xcb.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "kelp/el/edit_state.h"
#include "kelp/platform/testing/fake_input.h"
#include "kelp/runtime/tx.h"
#include "kelp/app/app.h"
#include "main/app/app_windows.h"
#include "main/controller/window_hub.h"
#include "main/testing/window_pixels.h"
#include "main_window/main_window.h"
#include "platform/testing/x_server_test.h"

namespace talvo::main {
namespace {

using namespace std::chrono_literals;
using main_window::MainWindow;
using testing::eventually;

// What the window's state shows, read on the UI thread.
struct Seen {
  std::uint8_t page = 0;
  bool confirmation = false;
};

// The application's windows as the windowed start declares them, run by
// kelp's windowed loop on a UI thread of the test's own until the test quits it.
class WindowsRun {
 public:
  WindowsRun(std::shared_ptr<controller::WindowHub> hub, kelp::windows::AppHandle app)
      : app_(app), thread_([hub = std::move(hub), app] {
          const auto ran = kelp::app::App::run_windowed(app_windows_spec(hub, app, nullptr), {});
          EXPECT_TRUE(ran) << ran.error().message();
        }) {}
  ~WindowsRun() {
    app_.request_quit();
    thread_.join();
  }
  WindowsRun(const WindowsRun&) = delete;
  WindowsRun& operator=(const WindowsRun&) = delete;

 private:
  kelp::windows::AppHandle app_;
  std::thread thread_;
};

class WindowClose : public fixtures::XServerTest {
 protected:
  // Runs `change` on the window's state on the UI thread and waits for it.
  Seen on_ui_thread(const std::function<void(MainWindow&)>& change) {
    auto done = std::make_shared<std::optional<Seen>>();
    auto lock = std::make_shared<std::mutex>();
    window_app_.send([change, done, lock](const kelp::el::HandlerStates& states, kelp::runtime::Tx&) {
      MainWindow& w = states.get<MainWindow>();
      if (change) change(w);
      const std::scoped_lock held(*lock);
      *done = Seen{.page = w.page, .confirmation = w.snippets.pending_navigation.has_value()};
      return true;
    });
    Seen seen;
    EXPECT_TRUE(eventually([&] {
      const std::scoped_lock held(*lock);
      if (!done->has_value()) return false;
      seen = **done;
      return true;
    })) << "the window ran the message";
    return seen;
  }

  const kelp::windows::AppHandle window_app_;
  // What the windows ask runs on their own loop, as in the application.
  const std::shared_ptr<controller::WindowHub> hub_ = std::make_shared<controller::WindowHub>(window_app_);
};

TEST_F(WindowClose, UnsavedSnippetTextKeepsTheMainWindowOpenUntilItIsDiscarded) {
  ::testing::internal::CaptureStderr();
  std::optional<WindowsRun> windows(std::in_place, hub_, window_app_);
  window_app_.activate();
  kelp::platform::testing::FakeInput input;
  xcb_connection_t* c = input.connection();
  xcb_window_t window = XCB_NONE;
  ASSERT_TRUE(eventually([&] { return (window = testing::find_main_window(c, input.root())) != XCB_NONE; }, 60s));

  // A new snippet with a phrase typed and not saved.
  on_ui_thread([](MainWindow& w) {
    w.show_page(main_window::kPageSnippets);
    w.snippets.selection = main_window::snippet_selection::New{};
    w.snippets.phrase_edit = kelp::el::EditState::from_text("brb");
  });
  input.send_delete_window(window);
  input.sync();
  Seen seen;
  ASSERT_TRUE(eventually([&] { return (seen = on_ui_thread({})).confirmation; }))
      << "the page was asked to let the window close";
  EXPECT_EQ(seen.page, main_window::kPageSnippets);
  EXPECT_FALSE(eventually([&] { return testing::find_main_window(c, input.root()) == XCB_NONE; }, 1s))
      << "the window stays shown";

  // Discarded, the text no longer holds the close.
  on_ui_thread([](MainWindow& w) { w.snippets.discard(); });
  input.send_delete_window(window);
  input.sync();
  EXPECT_TRUE(eventually([&] { return testing::find_main_window(c, input.root()) == XCB_NONE; })) << "the window hid";
  // The close posted its note before this message: it has run once this one has.
  on_ui_thread({});
  windows.reset();
  const std::string err = ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(err.find(kNoTrayCloseNote), err.rfind(kNoTrayCloseNote)) << "one close said it: " << err;
  EXPECT_NE(err.find(kNoTrayCloseNote), std::string::npos) << err;
}

}  // namespace
}  // namespace talvo::main

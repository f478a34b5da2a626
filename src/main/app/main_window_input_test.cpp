// The real application's main window on an X server of the test's own,
// driven by XTest clicks and keys as a user's mouse and keyboard deliver
// them: the rail's tabs and the page keys switch pages, Primary+K opens the
// search palette over the page, and Enter on a result opens its page. What
// the window shows is read back from the server's pixels.
#include <xcb/xcb.h>
#include <xcb/xproto.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <thread>

#include "base/testing/data_home.h"
#include "history/saved.h"
#include "kelp/platform/testing/fake_input.h"
#include "main/app/app_windows.h"
#include "main/testing/finished_setup.h"
#include "main/testing/run_talvo.h"
#include "main/testing/window_pixels.h"
#include "platform/linux/x11.h"
#include "platform/testing/x_server_test.h"

namespace talvo::main {
namespace {

using namespace std::chrono_literals;

constexpr std::uint32_t kControl = 0xffe3, kReturn = 0xff0d;

using testing::eventually;
using testing::find_main_window;
using testing::pixel;
using testing::Pixel;

class MainWindowInput : public fixtures::XServerTest {
 protected:
  std::map<std::string, std::optional<std::string>> env() const {
    return {{"XAUTHORITY", (home_.root() / "Xauthority").string()},
            {"TALVO_API_URL", "http://127.0.0.1:9"}, {"TALVO_CLERK_ISSUER", "https://127.0.0.1:9"},
            {"TALVO_CLERK_CLIENT_ID", "talvo-test"}};
  }

  void finish_setup_before() const { testing::write_finished_setup(home_.data_dir()); }

  base::testing::DataHome home_;
};

TEST_F(MainWindowInput, TheRailAndThePaletteAnswerRealClicksAndKeys) {
  finish_setup_before();
  testing::TalvoProcess app({}, env());
  kelp::platform::testing::FakeInput input;
  xcb_connection_t* c = input.connection();
  xcb_window_t window = XCB_NONE;
  // Without a tray the application shows its main window by itself.
  ASSERT_TRUE(eventually([&] { return (window = find_main_window(c, input.root())) != XCB_NONE; }));
  // A rail row's empty right end shows the selection indicator when its page is shown.
  const auto row = [&](int index) { return pixel(c, window, 180, static_cast<std::int16_t>(109 + 32 * index)); };
  ASSERT_TRUE(eventually([&] { return row(0).luma() > 0 && !(row(0) == row(3)); })) << "the Dictation page is shown";
  const Pixel selected = row(0), unselected = row(3);

  // A click on the Settings tab.
  input.move_to(120, 213);
  input.button(1, true);
  input.button(1, false);
  input.sync();
  EXPECT_TRUE(eventually([&] { return row(3) == selected && row(0) == unselected; })) << "the Settings page is shown";

  // Primary+1 goes back to the Dictation page; the pointer leaves the rail first.
  input.move_to(900, 600);
  input.key(kControl, true);
  input.tap('1');
  input.key(kControl, false);
  input.sync();
  EXPECT_TRUE(eventually([&] { return row(0) == selected && row(3) == unselected; })) << "Primary+1";

  // Primary+K lays the palette's scrim over the window, the rail included.
  const Pixel page = pixel(c, window, 150, 300);
  ASSERT_GT(page.luma(), 128) << "a light rail";
  input.key(kControl, true);
  input.tap('k');
  input.key(kControl, false);
  input.sync();
  EXPECT_TRUE(eventually([&] { return pixel(c, window, 150, 300).luma() + 10 < page.luma(); }))
      << "the scrim shows";

  // A click in the query field, typing a setting's name and Enter open its
  // page and close the palette.
  input.move_to(500, 138);
  input.button(1, true);
  input.button(1, false);
  for (const char ch : std::string("theme")) input.tap(static_cast<std::uint32_t>(ch));
  input.tap(kReturn);
  input.sync();
  EXPECT_TRUE(eventually([&] { return pixel(c, window, 150, 300) == page; })) << "the palette closed";
  EXPECT_TRUE(eventually([&] { return row(3) == selected; })) << "the Settings page is shown";

  app.signal(SIGTERM);
  (void)app.finish(30s);
}

// Closing the window hides it and leaves the application dictating; without
// a tray to bring it back, standard error says how to get it back.
TEST_F(MainWindowInput, ClosingWithoutATraySaysHowToGetTheWindowBack) {
  finish_setup_before();
  testing::TalvoProcess app({}, env());
  kelp::platform::testing::FakeInput input;
  xcb_connection_t* c = input.connection();
  xcb_window_t window = XCB_NONE;
  ASSERT_TRUE(eventually([&] { return (window = find_main_window(c, input.root())) != XCB_NONE; }));
  input.send_delete_window(window);
  input.sync();
  EXPECT_TRUE(app.wait_for_err(std::string(kNoTrayCloseNote) + "\n"));
  EXPECT_TRUE(eventually([&] { return find_main_window(c, input.root()) == XCB_NONE; })) << "the window hid";
  app.signal(SIGTERM);
  const auto ended = app.finish(30s);
  EXPECT_EQ(ended.status, 0) << "the application ran on until its session ended: " << ended.err;
}

}  // namespace
}  // namespace talvo::main

/*
 * Exercises the case where the desktop does not announce a clipboard owner and the paste service
 * has to ask the wl-paste program for the list of formats. The fixture puts a StandInPaste on a
 * private bus and drives a real PasteService through paste(), which polls send() until something
 * other than PasteBusy comes back. One test compares the formats that get read with what wl-paste
 * lists under a headless Sway; the other expects the service to stop when the tool is missing. The
 * environment these runs depend on is process-wide, so the fixture saves it first and puts it back
 * afterwards.
 */
#include <gtest/gtest.h>
#include <signal.h>

#include <cstdio>
#include <optional>
#include <thread>

#include "dbus_layer/testing/private_bus.h"
#include "paste/errors/paste_errors.h"
#include "platform/testing/stand_in.h"
#include "platform/linux_wayland/testing/headless_sway.h"
#include "platform/linux_wayland/testing/stand_in_paste.h"
#include "platform/linux_wayland/paste_service.h"

namespace talvo::platform {
namespace {
using namespace std::chrono_literals;
using fixtures::StandInPaste;

// A desktop that never announces its clipboard: the paste session asks wl-paste.
class InitialClipboard : public ::testing::Test {
 protected:
  dbus_layer::fixtures::PrivateBus bus;
  std::map<std::string, std::optional<std::string>> saved;
  std::unique_ptr<StandInPaste> desktop;
  std::unique_ptr<PasteService> service;

  void SetUp() override {
    signal(SIGPIPE, SIG_IGN);
    for (const char* name : {"WAYLAND_DISPLAY", "XDG_RUNTIME_DIR", "PATH"}) {
      const char* value = std::getenv(name);
      // nullopt marks a variable that was not set, so that TearDown unsets it again instead of
      // leaving an empty string behind.
      saved[name] = value ? std::optional<std::string>(value) : std::nullopt;
    }
  }
  void TearDown() override {
    // The destructor joins the service thread, which may still be talking to the desktop, so the
    // service goes first. The environment is changed only after that, since setenv must not run
    // while another thread may read it.
    service.reset();
    desktop.reset();
    for (const auto& [name, value] : saved) {
      if (value) {
        setenv(name.c_str(), value->c_str(), 1);
      } else {
        unsetenv(name.c_str());
      }
    }
  }
  void start(StandInPaste::Content clipboard) {
    desktop = std::make_unique<StandInPaste>(StandInPaste::Behaviour{.initial_owner_change = false}, std::move(clipboard));
    // The desktop never says what the clipboard holds, so that wait runs out
    // and wl-paste is asked; the limits a loaded machine could reach are long.
    service = std::make_unique<PasteService>(
        PasteTimings{.start = 10min, .clipboard = 10min, .announcement = 500ms, .read_wait = 600ms});
  }
  PasteAnswer paste(const std::string& text) {
    const auto end = std::chrono::steady_clock::now() + 10min;
    while (true) {
      auto answer = service->send(text);
      // After ten minutes the last PasteBusy is returned, so a hung service fails the test's
      // assertion instead of looping for good.
      if (answer || !answer.error().is<paste::PasteBusy>() || std::chrono::steady_clock::now() > end) return answer;
      std::this_thread::sleep_for(5ms);
    }
  }
};

// What the real wl-paste lists for the compositor in the environment.
std::vector<std::string> listed_types() {
  std::vector<std::string> types;
  FILE* out = popen("wl-paste --list-types", "r");
  if (out == nullptr) return types;
  char line[512];
  while (std::fgets(line, sizeof line, out) != nullptr) {
    std::string type(line);
    while (!type.empty() && (type.back() == '\n' || type.back() == '\r')) type.pop_back();
    types.push_back(type);
  }
  pclose(out);
  return types;
}

TEST_F(InitialClipboard, IsListedByWlPasteUnderARealCompositor) {
  fixtures::HeadlessSway sway;
  sway.use();
  ASSERT_TRUE(sway.copy("text/html", "<i>copied elsewhere</i>"));
  const auto types = listed_types();
  ASSERT_FALSE(types.empty()) << "wl-paste listed nothing";
  ASSERT_EQ(types.front(), "text/html");

  start({{"text/html", std::make_shared<const std::string>("<i>copied elsewhere</i>")}});
  auto answer = paste("dictated");
  ASSERT_TRUE(answer) << answer.error().full();
  std::vector<std::string> reads;
  for (const auto& call : desktop->calls()) {
    // The prefix with its space is 14 characters long, so "SelectionRead text/html" leaves
    // "text/html".
    if (call.rfind("SelectionRead ", 0) == 0) reads.push_back(call.substr(14));
  }
  EXPECT_EQ(reads, types);
  EXPECT_EQ(desktop->paste_everything().at("text/html"), "<i>copied elsewhere</i>");
}

TEST_F(InitialClipboard, WithoutWlPasteTheServiceStops) {
  talvo::fixtures::StandIns empty;
  empty.use(true);
  testing::internal::CaptureStderr();
  start({});
  auto answer = paste("dictated");
  // Joining the thread completes what it writes to stderr before the capture is read.
  service.reset();
  const std::string err = testing::internal::GetCapturedStderr();
  ASSERT_FALSE(answer);
  EXPECT_EQ(answer.error().message(),
            "automatic paste is unavailable. Install wl-clipboard, restart Talvo, and allow access");
  // rfind with position 0 can match only at the start, so the cause after the colon is left open.
  EXPECT_EQ(err.rfind("Wayland automatic paste stopped: install wl-clipboard so the desktop's initial clipboard can be "
                      "inspected: ",
                      0),
            0u)
      << err;
}

}  // namespace
}  // namespace talvo::platform

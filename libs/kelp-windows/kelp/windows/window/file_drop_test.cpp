// Files dragged in from another application on a real X server (Xvfb): the
// drag source speaks the X drag-and-drop protocol from a connection of its
// own, and the element under the pointer hears the hover and gets the drop.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "kelp/platform/testing/fake_input.h"
#include "kelp/platform/x11/testing/xdnd_source.h"
#include "kelp/windows/testing/window_run.h"
#include "kelp/windows/window/host.h"

namespace kelp::windows {
namespace {

using testing::WindowRun;

struct Heard {
  std::vector<std::string> log;
};

// app: a drop zone (8..208 across, 8..108 down) that tells what it hears.
runtime::RootView zone_view(std::shared_ptr<Heard> heard) {
  return [heard](el::StateRef) {
    el::El zone = el::El::column().key("zone").size(200, 100).background({0.3f, 0.5f, 0.8f, 1});
    el::DropHandlers& d = zone.handlers_mut().drops.get_or_create();
    d.on_drop_hover = el::BoolTxHandler([heard](el::HS, bool on, el::Tx&) {
      heard->log.push_back(on ? "hover on" : "hover off");
    });
    d.on_drop_files = el::DropHandlers::PathsHandler([heard](el::HS, const std::vector<std::string>& paths, el::Tx&) {
      for (const std::string& p : paths) heard->log.push_back("dropped " + p);
    });
    return el::El::column().key("app").padding(8).background({1, 1, 1, 1}).child(std::move(zone));
  };
}

WindowSpec spec_of() {
  WindowSpec spec;
  spec.key = "main";
  spec.title = "Talvo drop";
  spec.size = Points{240, 140};
  return spec;
}

TEST(WindowFileDrop, FilesDraggedInReachTheElementUnderThePointer) {
  const auto heard = std::make_shared<Heard>();
  WindowRun run(spec_of(), zone_view(heard));
  ASSERT_TRUE(run.failure().empty() &&
              run.until([&] { return run.host() && run.host()->launched() && run.host()->idle(); }))
      << run.failure();
  platform::PlatformWindow& window = *run.host()->window();
  const platform::PhysicalPosition origin = window.inner_position().value_or(platform::PhysicalPosition{});
  // The source holds the pointer during a real drag; here it rests over the zone.
  platform::testing::FakeInput input;
  input.move_to(static_cast<std::int16_t>(origin.x + 60), static_cast<std::int16_t>(origin.y + 50));
  input.sync();

  platform::x11::testing::XdndSource source({"text/uri-list"}, "file:///tmp/talvo%20note.txt\r\nfile:///tmp/b.wav\r\n");
  source.enter(std::get<platform::XcbWindowHandle>(window.native_handle()).window);
  source.move(static_cast<std::int16_t>(origin.x + 60), static_cast<std::int16_t>(origin.y + 50));
  ASSERT_TRUE(run.until([&] { return !heard->log.empty(); }));
  EXPECT_EQ(heard->log, (std::vector<std::string>{"hover on"}));
  source.drop();
  ASSERT_TRUE(run.until([&] { return heard->log.size() >= 4 && source.finished().has_value(); }));
  EXPECT_EQ(heard->log,
            (std::vector<std::string>{"hover on", "hover off", "dropped /tmp/talvo note.txt", "dropped /tmp/b.wav"}));
  EXPECT_EQ(source.finished(), true);
}

}  // namespace
}  // namespace kelp::windows

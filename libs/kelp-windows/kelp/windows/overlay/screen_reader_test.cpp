// An overlay on a real X server publishes its tree to a screen reader on
// private buses while it has a surface, and acts on its requests.

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "kelp/a11y/atspi/testing/desktop.h"
#include "kelp/a11y/atspi/vocabulary.h"
#include "kelp/windows/overlay/host.h"
#include "kelp/windows/overlay/testing/overlay_run.h"

namespace kelp::windows::overlay {
namespace {

namespace atspi = a11y::atspi;
using atspi::Ref;

// Follows one overlay from no surface to shown, reads its tree as a client on the bus, presses the
// pill through it, then turns the screen reader off while the overlay is still shown.
TEST(OverlayHost, PublishesItsTreeWhileShownAndAScreenReaderIsOn) {
  // Declared before the run, so it is destroyed after it and the buses outlast the overlay.
  atspi::testing::Desktop desktop;
  atspi::testing::Client client(desktop.a11y.address());
  OverlaySpec spec;
  spec.name = "Talvo pill";
  spec.declared = {.width = 200, .height = 80, .anchored = {HEdge::Centre, VEdge::Bottom, 28, 0}};
  spec.input = InputMode::Regions;
  testing::OverlayRun run(std::move(spec));
  ASSERT_EQ(run.failure(), "");
  OverlayHost& host = run.host();
  EXPECT_FALSE(host.accessibility().is_open()) << "no adapter before the overlay has a surface";
  desktop.launcher.set_screen_reader(true);
  run.handle().show();
  ASSERT_TRUE(run.until([&] { return host.shown() && host.presented_frames() >= 1; }));
  ASSERT_TRUE(host.accessibility().is_open());

  // An open adapter does not yet mean a published tree; the signal from the root path does.
  ASSERT_TRUE(run.until([&] { return client.seen(atspi::kRootPath, "ChildrenChanged", "add"); }));
  const Ref plug = desktop.registry.wait_for_plug(1);
  const Ref root(plug.get<0>(), sdbus::ObjectPath(atspi::kRootPath));
  EXPECT_EQ(client.property<std::string>(root, atspi::kAccessible, "Name"), "Talvo pill");
  const auto windows = client.call<std::vector<Ref>>(root, atspi::kAccessible, "GetChildren");
  ASSERT_EQ(windows.size(), 1u);

  // The pill takes a click from the screen reader like a press.
  std::optional<Ref> pill;
  // The pill is found by its accessible id, so the test depends neither on its object path nor on
  // its depth in the tree.
  for (const auto& [path, ref] : client.reachable(windows[0])) {
    if (client.property<std::string>(ref, atspi::kAccessible, "AccessibleId") == "pill") pill = ref;
  }
  ASSERT_TRUE(pill.has_value());
  // Counts afresh on each call; zero before the action shows that the later press came from it.
  const auto presses = [&] { return std::count(run.seen().begin(), run.seen().end(), runtime::EventKind::press); };
  EXPECT_EQ(presses(), 0);
  EXPECT_TRUE(client.call<bool>(*pill, atspi::kAction, "DoAction", std::int32_t{0}));
  // The true reply alone does not prove the press was handled, so the loop runs until it is
  // recorded.
  ASSERT_TRUE(run.until([&] { return presses() >= 1; }));

  desktop.launcher.set_screen_reader(false);
  ASSERT_TRUE(run.until([&] { return !host.accessibility().state().has_value(); }));
}

}  // namespace
}  // namespace kelp::windows::overlay

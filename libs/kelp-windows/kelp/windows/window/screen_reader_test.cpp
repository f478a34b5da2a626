// A kelp window on a real X server publishes its tree to a screen reader on
// private buses while the desktop says one is on, and acts on its requests.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <tuple>
#include <vector>

#include "kelp/a11y/atspi/testing/desktop.h"
#include "kelp/a11y/atspi/vocabulary.h"
#include "kelp/windows/testing/window_run.h"
#include "kelp/windows/window/host.h"

namespace kelp::windows {
namespace {

namespace atspi = a11y::atspi;
using atspi::Ref;

TEST(WindowHost, PublishesItsTreeWhileAScreenReaderIsOn) {
  atspi::testing::Desktop desktop;
  atspi::testing::Client client(desktop.a11y.address());
  WindowSpec spec;
  spec.key = "main";
  spec.title = "Talvo test";
  spec.size = Points{240, 160};
  testing::WindowRun run(std::move(spec));
  ASSERT_EQ(run.failure(), "");
  ASSERT_TRUE(run.until([&] { return run.host() && run.host()->launched() && run.host()->idle(); }));
  WindowHost& host = *run.host();
  ASSERT_TRUE(host.accessibility().is_open()) << "the adapter lives with the platform window";
  EXPECT_FALSE(host.accessibility().state().has_value()) << "no tree is built while nobody listens";

  desktop.launcher.set_screen_reader(true);
  ASSERT_TRUE(run.until([&] { return client.seen(atspi::kRootPath, "ChildrenChanged", "add"); }));
  const Ref plug = desktop.registry.wait_for_plug(1);
  const Ref root(plug.get<0>(), sdbus::ObjectPath(atspi::kRootPath));
  const auto windows = client.call<std::vector<Ref>>(root, atspi::kAccessible, "GetChildren");
  ASSERT_EQ(windows.size(), 1u);
  EXPECT_EQ(client.property<std::string>(windows[0], atspi::kAccessible, "Name"), "Talvo test");
  // On the screen the window stands where the X server placed it, as its whole frame.
  using Box = sdbus::Struct<std::int32_t, std::int32_t, std::int32_t, std::int32_t>;
  const platform::PhysicalPosition origin = host.window()->inner_position().value_or(platform::PhysicalPosition{});
  const platform::PhysicalPosition outer = host.window()->outer_position().value_or(platform::PhysicalPosition{});
  const platform::PhysicalSize outer_size = host.window()->outer_size();
  const Box on_screen = client.call<Box>(windows[0], atspi::kComponent, "GetExtents", std::uint32_t{0});
  EXPECT_EQ(std::make_tuple(on_screen.get<0>(), on_screen.get<1>(), on_screen.get<2>(), on_screen.get<3>()),
            std::make_tuple(outer.x, outer.y, static_cast<std::int32_t>(outer_size.width),
                            static_cast<std::int32_t>(outer_size.height)));
  EXPECT_GE(outer_size.width, 240u);
  EXPECT_GE(outer_size.height, 160u);

  // The pressable bar of the small view, found by its key, takes a click.
  std::optional<Ref> bar;
  for (const auto& [path, ref] : client.reachable(windows[0])) {
    if (client.property<std::string>(ref, atspi::kAccessible, "AccessibleId") == "bar") bar = ref;
  }
  ASSERT_TRUE(bar.has_value());
  EXPECT_EQ(client.call<std::uint32_t>(*bar, atspi::kAccessible, "GetRole"),
            static_cast<std::uint32_t>(atspi::AtspiRole::push_button));
  // Its content stands at the inner area's corner; a point there finds the bar.
  const Box bar_in_window = client.call<Box>(*bar, atspi::kComponent, "GetExtents", std::uint32_t{1});
  const Box bar_on_screen = client.call<Box>(*bar, atspi::kComponent, "GetExtents", std::uint32_t{0});
  EXPECT_EQ(bar_on_screen.get<0>(), bar_in_window.get<0>() + origin.x);
  EXPECT_EQ(bar_on_screen.get<1>(), bar_in_window.get<1>() + origin.y);
  const Ref hit = client.call<Ref>(windows[0], atspi::kComponent, "GetAccessibleAtPoint",
                                   bar_on_screen.get<0>() + bar_on_screen.get<2>() / 2,
                                   bar_on_screen.get<1>() + bar_on_screen.get<3>() / 2, std::uint32_t{0});
  EXPECT_EQ(std::string(hit.get<1>()), std::string(bar->get<1>()));
  const auto presses = [&] { return std::count(run.seen().begin(), run.seen().end(), runtime::EventKind::press); };
  EXPECT_EQ(presses(), 0);
  EXPECT_TRUE(client.call<bool>(*bar, atspi::kAction, "DoAction", std::int32_t{0}));
  ASSERT_TRUE(run.until([&] { return presses() >= 1; }));

  desktop.launcher.set_screen_reader(false);
  ASSERT_TRUE(run.until([&] { return !host.accessibility().state().has_value(); }));
}

}  // namespace
}  // namespace kelp::windows

#include "tray/tray_menu.h"

#include <gtest/gtest.h>

#include "dbus_layer/tray/status_item.h"

#include <atomic>
#include <chrono>

#include "dbus_layer/testing/private_bus.h"
#include "dbus_layer/testing/stand_in_watcher.h"
#include "dbus_layer/testing/tray_reader.h"
#include "dbus_layer/tray/events.h"
#include "tray/tray_host.h"
#include "tray/tray_icon.h"

namespace talvo::tray {
namespace {

using dbus_layer::fixtures::StandInWatcher;
using dbus_layer::fixtures::TrayReader;
using Entry = TrayReader::Entry;
using namespace std::chrono_literals;

// Flattens the menu to strings so that a whole layout compares in one assertion: a separator
// becomes "-", and a disabled entry gets " [disabled]" after its label.
std::vector<std::string> shown(const std::vector<Entry>& entries) {
  std::vector<std::string> out;
  for (const auto& e : entries) out.push_back(e.separator ? "-" : e.label + (e.enabled ? "" : " [disabled]"));
  return out;
}

// A host's call returns once the item's thread has handled it, so its event is queued by then.
std::optional<TrayAction> poll_after_host() { return poll_tray_menu_events(); }

// The event queues belong to no tray object, so events left by one test could reach the next;
// SetUp drains them first.
class Tray : public ::testing::Test {
 protected:
  void SetUp() override {
    while (poll_tray_menu_events()) {
    }
  }
  // As a fixture member the bus exists before a test body starts and outlasts the watcher, tray
  // and reader declared inside it.
  dbus_layer::fixtures::PrivateBus bus_;
};

TEST_F(Tray, BuildRegistersTheItemWithItsIconAndMenu) {
  StandInWatcher watcher(StandInWatcher::Host::registered);
  auto tray = TrayMenu::build();
  ASSERT_TRUE(tray) << tray.error().full();
  const std::string name = tray->icon()->bus_name();
  EXPECT_EQ(watcher.items(), std::vector<std::string>{name});

  TrayReader reader(name);
  EXPECT_EQ(reader.property_text("Id"), "talvo");
  EXPECT_EQ(reader.property_text("Title"), "Talvo");
  EXPECT_EQ(reader.tooltip_title(), "Talvo");
  const auto pixmaps = reader.pixmaps();
  ASSERT_EQ(pixmaps.size(), 1u);
  EXPECT_EQ(pixmaps[0].width, 64);
  EXPECT_EQ(pixmaps[0].height, 64);
  // The expected bytes take the same conversion as in build(), because the item publishes ARGB
  // while draw_tray_icon() returns RGBA.
  EXPECT_EQ(pixmaps[0].argb, dbus_layer::tray::Icon::from_rgba(kIconSize, kIconSize, draw_tray_icon())->argb32());

  const auto entries = reader.menu();
  EXPECT_EQ(shown(entries), (std::vector<std::string>{"Open Talvo", "-", "Quit"}));
  // Each click is polled before the next one; otherwise Quit would hide the Open before it, as one
  // drain returns a single action.
  reader.click(entries[0].number);
  EXPECT_EQ(poll_after_host(), TrayAction::Open);
  reader.click(entries[2].number);
  EXPECT_EQ(poll_after_host(), TrayAction::Quit);
  reader.click(entries[1].number);  // a separator does nothing
  EXPECT_EQ(poll_after_host(), std::nullopt);
}

TEST_F(Tray, WithoutAWorkingTrayHostTheBuildFails) {
  struct Case {
    std::optional<StandInWatcher::Host> host;  // none: no watcher on the bus
    std::string error;
  };
  const Case cases[] = {
      {StandInWatcher::Host::none, "This desktop has no tray host"},
      {StandInWatcher::Host::not_boolean, "IsStatusNotifierHostRegistered is not a boolean but \"s\""},
      {std::nullopt, "The name org.kde.StatusNotifierWatcher was not provided by any .service files"},
  };
  for (const auto& c : cases) {
    // Declared inside the loop, so each case's watcher is gone before the next case starts, and
    // the last case really runs without one.
    std::optional<StandInWatcher> watcher;
    if (c.host) watcher.emplace(*c.host);
    auto tray = TrayMenu::build();
    ASSERT_FALSE(tray);
    EXPECT_EQ(tray.error().message(), c.error);
    // A watcher that is present must have seen no registration, since the probe fails before the
    // icon is created.
    if (watcher) {
      EXPECT_TRUE(watcher->items().empty());
    }
  }
}

TEST_F(Tray, AWatcherThatNeverAnswersFailsTheBuildAfterTwoSeconds) {
  StandInWatcher watcher(StandInWatcher::Host::silent);
  const auto start = std::chrono::steady_clock::now();
  auto tray = TrayMenu::build();
  const auto waited = std::chrono::steady_clock::now() - start;
  ASSERT_FALSE(tray);
  EXPECT_EQ(tray.error().message(), "The desktop tray did not respond");
  // The lower bound shows that the probe waited its full two seconds; the upper one leaves two
  // more for a slow machine.
  EXPECT_GE(waited, 2s);
  EXPECT_LT(waited, 4s);
}

TEST_F(Tray, TheReadyUpdateShowsInTitleAndMenu) {
  StandInWatcher watcher(StandInWatcher::Host::registered);
  auto tray = TrayMenu::build();
  ASSERT_TRUE(tray) << tray.error().full();
  TrayReader reader(tray->icon()->bus_name());
  struct Step {
    std::optional<ReadyUpdate> ready;
    std::string title;
    std::vector<std::string> menu;
  };
  const std::vector<std::string> plain{"Open Talvo", "-", "Quit"};
  // Each step starts from the state the previous one left, so the order matters: nothing to do,
  // insert, enable, new version, disable, remove, then insert the same two items a second time.
  const Step steps[] = {
      {std::nullopt, "Talvo", plain},
      {ReadyUpdate{"1.5.0", true}, "Talvo: update ready",
       {"Restart to update (after dictation) [disabled]", "-", "Open Talvo", "-", "Quit"}},
      {ReadyUpdate{"1.5.0", false}, "Talvo: update ready", {"Restart to update (1.5.0)", "-", "Open Talvo", "-", "Quit"}},
      {ReadyUpdate{"1.6.0-nightly.2", false}, "Talvo: update ready",
       {"Restart to update", "-", "Open Talvo", "-", "Quit"}},
      {ReadyUpdate{"1.6.0-nightly.2", true}, "Talvo: update ready",
       {"Restart to update (after dictation) [disabled]", "-", "Open Talvo", "-", "Quit"}},
      {std::nullopt, "Talvo", plain},
      {ReadyUpdate{"2.0.0", false}, "Talvo: update ready", {"Restart to update (2.0.0)", "-", "Open Talvo", "-", "Quit"}},
  };
  for (const auto& step : steps) {
    SCOPED_TRACE(step.ready ? step.ready->version + (step.ready->busy ? " busy" : "") : "none");
    tray->update(step.ready);
    EXPECT_EQ(reader.property_text("Title"), step.title);
    EXPECT_EQ(reader.tooltip_title(), step.title);
    EXPECT_EQ(shown(reader.menu()), step.menu);
  }
  // The same state again changes nothing.
  std::uint32_t before = 0, after = 0;
  reader.menu(&before);
  // Equal to the last step's state, so update() returns before touching the title or menu, and the
  // number read with the menu must stay the same.
  tray->update(ReadyUpdate{"2.0.0", false});
  reader.menu(&after);
  EXPECT_EQ(before, after);

  reader.click(reader.menu()[0].number);
  EXPECT_EQ(poll_after_host(), TrayAction::Restart);
}

TEST_F(Tray, DrainingKeepsTheStrongestAction) {
  StandInWatcher watcher(StandInWatcher::Host::registered);
  auto tray = TrayMenu::build();
  ASSERT_TRUE(tray) << tray.error().full();
  tray->update(ReadyUpdate{"1.5.0", false});
  TrayReader reader(tray->icon()->bus_name());
  const auto entries = reader.menu();  // Restart, -, Open, -, Quit
  // The numbers are read from the menu rather than assumed; with the restart pair in front, Open
  // sits at index 2 and Quit at index 4.
  const std::int32_t restart = entries[0].number, open = entries[2].number, quit = entries[4].number;

  // Quit is neither first nor last here, so taking the first or the latest event would give Open
  // and fail.
  reader.click(open);
  reader.click(quit);
  reader.click(open);
  EXPECT_EQ(poll_after_host(), TrayAction::Quit);

  // The icon click and the menu click arrive through separate queues, and one poll weighs both:
  // Open (0) against Restart (1) gives Restart.
  reader.activate();  // a left click on the icon
  reader.click(restart);
  EXPECT_EQ(poll_after_host(), TrayAction::Restart);

  reader.activate();
  EXPECT_EQ(poll_after_host(), TrayAction::Open);

  reader.activate(false);  // the middle button opens nothing
  EXPECT_EQ(poll_after_host(), std::nullopt);

  // While a dictation runs the restart item is disabled, and a click on it is ignored.
  tray->update(ReadyUpdate{"1.5.0", true});
  // The number read earlier is used again, as update() changes the text and enabled state of the
  // item in place.
  reader.click(restart);
  EXPECT_EQ(poll_after_host(), std::nullopt);

  // Events of another icon identifier are not the tray's, though they wake the loop as any event does.
  std::atomic<int> wakes{0};
  // The callback refers to a local counter, so it is replaced with an empty function below, before
  // the counter goes out of scope.
  on_tray_event([&wakes] { ++wakes; });
  dbus_layer::tray::push_icon_event({dbus_layer::tray::TrayIconEvent::Kind::click, "other"});
  dbus_layer::tray::push_menu_event({"other.open"});
  on_tray_event({});
  EXPECT_EQ(wakes.load(), 2) << "each event wakes the loop that drains them";
  // Both foreign events are taken off the queues, but neither id matches, so no action results.
  EXPECT_EQ(poll_tray_menu_events(), std::nullopt);
}

TEST(RestartText, FollowsTheUpdateAndTheDictation) {
  struct Case {
    ReadyUpdate ready;
    const char* text;
  };
  // The busy state is tested before the version, so both busy rows give the same text.
  const Case cases[] = {
      {{"1.5.0", false}, "Restart to update (1.5.0)"},
      {{"1.5.0", true}, "Restart to update (after dictation)"},
      {{"1.6.0-nightly.2", false}, "Restart to update"},
      {{"1.6.0-nightly.2", true}, "Restart to update (after dictation)"},
  };
  for (const auto& c : cases) EXPECT_EQ(restart_text(c.ready), c.text) << c.ready.version;
}

}  // namespace
}  // namespace talvo::tray

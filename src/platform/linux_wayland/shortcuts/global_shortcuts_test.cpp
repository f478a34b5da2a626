#include "platform/linux_wayland/shortcuts/global_shortcuts.h"

#include <gtest/gtest.h>

#include <future>
#include <thread>

#include "dbus_layer/testing/private_bus.h"
#include "paste/paste_target.h"
#include "platform/linux_wayland/testing/stand_in_portal.h"
#include "platform/linux_wayland/portal_client.h"

namespace talvo::platform {
namespace {
using namespace std::chrono_literals;
using fixtures::StandInPortal;
using shortcut::HotkeyEvent;

class PortalShortcuts : public ::testing::Test {
 protected:
  // Declared first so that it is destroyed last, after the portal and the listener's future.
  dbus_layer::fixtures::PrivateBus bus;
  std::unique_ptr<StandInPortal> portal;
  // Copies share their state: the listener works on a copy, yet request_stop and `capturing` set
  // here still reach it.
  shortcut::ListenerFlags flags;
  std::optional<base::Receiver<HotkeyEvent>> events;
  std::future<std::expected<void, base::Error>> result;

  void SetUp() override { setenv("WAYLAND_DISPLAY", "wayland-test", 1); }
  void TearDown() override {
    flags.request_stop();
    // The future is no longer valid once finished has taken the result, and waiting on it then
    // would be undefined.
    if (result.valid()) result.wait();
    unsetenv("WAYLAND_DISPLAY");
  }

  void start(StandInPortal::Behaviour behaviour, bool with_portal = true) {
    if (with_portal) portal = std::make_unique<StandInPortal>(std::move(behaviour));
    auto [tx, rx] = base::channel<HotkeyEvent>();
    events.emplace(std::move(rx));
    // The lambda owns the sender because this function returns while the listener is still
    // running. launch::async matters as well: a deferred task would not start until its result was
    // asked for.
    result = std::async(std::launch::async, [tx = std::move(tx), f = flags] { return start_portal_shortcuts(tx, f); });
  }
  // Call it once for each start, since get leaves the future empty.
  std::expected<void, base::Error> finished() {
    EXPECT_EQ(result.wait_for(5s), std::future_status::ready);
    return result.get();
  }
  // Presses until the listener, once subscribed, reports it: repeated activations
  // without a release must give one Pressed.
  HotkeyEvent press_until_heard(const std::string& id) {
    // 250 tries of 20 ms give the listener about 5 seconds to bind and subscribe. No release is
    // sent, so push-to-talk is still held when this returns.
    for (int i = 0; i < 250; ++i) {
      portal->shortcut(id, true);
      if (auto e = events->recv_for(20ms)) return *e;
    }
    ADD_FAILURE() << "the listener never reported " << id;
    return shortcut::Cancelled{};
  }
  std::optional<HotkeyEvent> next(std::chrono::milliseconds wait = 2s) {
    auto e = events->recv_for(wait);
    if (!e) return std::nullopt;
    return *e;
  }
};

TEST_F(PortalShortcuts, BindsBothShortcutsAndTurnsSignalsIntoEvents) {
  start({});
  EXPECT_EQ(press_until_heard("push-to-talk"), HotkeyEvent(shortcut::Pressed{paste::kWaylandTarget}));
  EXPECT_EQ(portal->calls(), (std::vector<std::string>{"Register app.talvo.Talvo", "CreateSession", "BindShortcuts"}));
  EXPECT_EQ(portal->asked_shortcuts(),
            (std::vector<std::string>{"push-to-talk | Hold to dictate with Talvo | CTRL+SHIFT+space",
                                      "paste-last | Paste the last Talvo transcript | CTRL+SHIFT+v"}));
  // An id that was never bound must give no event; if it did, that event would be read below in
  // place of Released.
  portal->shortcut("another-id", true);
  // Paste last pressed while a combination is being captured: the release of
  // push-to-talk (always reported) shows that the press was seen.
  flags.capturing->store(true);
  portal->shortcut("paste-last", true);
  portal->shortcut("push-to-talk", false);
  auto released = next();
  ASSERT_TRUE(released.has_value());
  EXPECT_TRUE(std::holds_alternative<shortcut::Released>(*released));
  flags.capturing->store(false);
  portal->shortcut("paste-last", false);    // armed during capture: nothing
  portal->shortcut("push-to-talk", false);  // no reported press: nothing
  // Paste last fires on the release.
  portal->shortcut("paste-last", true);
  portal->shortcut("paste-last", false);
  // Signals are handled in order, so an event from either of the two silent releases would turn up
  // here instead of PasteLast.
  EXPECT_EQ(next(), HotkeyEvent(shortcut::PasteLast{paste::kWaylandTarget}));
  EXPECT_EQ(next(100ms), std::nullopt);

  flags.request_stop();
  EXPECT_TRUE(finished().has_value());
}

TEST_F(PortalShortcuts, EachFailingStepGivesItsText) {
  struct Case {
    StandInPortal::Behaviour behaviour;
    bool with_portal;
    std::string text;
  };
  // The rows follow the order of the listener's steps. The last one gets a successful bind
  // response that lacks push-to-talk, so the check of the bound ids is what fails.
  const std::vector<Case> cases{
      {{}, false, "could not register Talvo with the desktop portal"},
      {{.refuse_register = true}, true, "could not register Talvo with the desktop portal"},
      {{.global_shortcuts = false}, true, "the desktop has no Global Shortcuts portal"},
      {{.create_response = 2}, true, "could not create a Global Shortcuts session"},
      {{.bind_response = 1}, true, "the Global Shortcuts request was denied"},
      {{.bind_only = {"paste-last"}}, true, "the desktop did not bind Talvo's shortcut"},
  };
  for (const auto& c : cases) {
    start(c.behaviour, c.with_portal);
    auto r = finished();
    ASSERT_FALSE(r.has_value()) << c.text;
    EXPECT_EQ(r.error().message(), c.text);
    // Without this, the next start would construct its portal while the old one still existed,
    // because the assignment destroys the old one last.
    portal.reset();
  }
}

TEST_F(PortalShortcuts, PushToTalkWorksWhenOnlyItIsBound) {
  start({.bind_only = {"push-to-talk"}});
  // Unavailable is sent before the listener subscribes, so it is read first; otherwise
  // press_until_heard would return it as the answer to its press.
  EXPECT_EQ(next(), HotkeyEvent(shortcut::Unavailable{"The desktop did not bind the Paste last shortcut."}));
  EXPECT_EQ(press_until_heard("push-to-talk"), HotkeyEvent(shortcut::Pressed{paste::kWaylandTarget}));
}

TEST_F(PortalShortcuts, StoppingDuringTheBindDialogEndsQuietly) {
  start({.answer_bind = false});
  // Register, CreateSession and BindShortcuts make three calls, so a count of 3 means that the
  // bind request has arrived. The loop allows about 2 seconds for it.
  for (int i = 0; i < 200 && portal->calls().size() < 3; ++i) std::this_thread::sleep_for(10ms);
  ASSERT_EQ(portal->calls().back(), "BindShortcuts");
  const auto asked = std::chrono::steady_clock::now();
  flags.request_stop();
  EXPECT_TRUE(finished().has_value());
  // The portal never answers the bind, so only the stop's wake-up can end the wait this soon.
  EXPECT_LT(std::chrono::steady_clock::now() - asked, 1s);
  EXPECT_EQ(next(50ms), std::nullopt);
}

TEST_F(PortalShortcuts, ThePortalLeavingEndsTheStream) {
  start({});
  press_until_heard("push-to-talk");
  portal->leave();
  auto r = finished();
  ASSERT_FALSE(r.has_value());
  EXPECT_EQ(r.error().message(), "Global Shortcuts portal event stream closed");
}

TEST_F(PortalShortcuts, AGoneUiThreadClosesTheSession) {
  start({});
  press_until_heard("push-to-talk");
  // Dropping the receiver does nothing by itself. The release below makes the listener's next send
  // fail, and that leads it to Close.
  events.reset();
  portal->shortcut("push-to-talk", false);
  EXPECT_TRUE(finished().has_value());
  EXPECT_EQ(portal->calls().back(), "Close " + portal->session());
}

TEST_F(PortalShortcuts, ForgedActivationsFromAnotherClientAreIgnored) {
  start({});
  press_until_heard("push-to-talk");
  // The release matters: with push-to-talk still held, a forged press would be ignored as a repeat
  // and the test would prove nothing.
  portal->shortcut("push-to-talk", false);
  ASSERT_TRUE(next().has_value());
  auto forger = sdbus::createSessionBusConnection();
  auto forged = sdbus::createObject(*forger, kPortalPath);
  forged->registerSignal("org.freedesktop.portal.GlobalShortcuts", "Activated", "osta{sv}");
  forged->finishRegistration();
  for (int i = 0; i < 3; ++i) {
    // Path, interface, session and id all match the real signal, so only the sender's connection
    // differs.
    forged->emitSignal("Activated")
        .onInterface("org.freedesktop.portal.GlobalShortcuts")
        .withArguments(sdbus::ObjectPath(portal->session()), std::string("push-to-talk"), std::uint64_t{0},
                       StandInPortal::Options{});
  }
  EXPECT_EQ(next(200ms), std::nullopt);
  // A real press and release still get through, which shows that the silence above was not a
  // listener that had ended.
  portal->shortcut("paste-last", true);
  portal->shortcut("paste-last", false);
  EXPECT_EQ(next(), HotkeyEvent(shortcut::PasteLast{paste::kWaylandTarget}));
}

// The last id has 254 + 2 = 256 characters, one more than the 255 that D-Bus allows in a name. The
// other refused ids have a single element, an empty element, a leading digit or a space.
TEST(PortalAppId, Syntax) {
  for (const auto& [id, ok] : std::vector<std::pair<std::string, bool>>{
           {"app.talvo.Talvo", true}, {"org.example.my-app_2", true}, {"talvo", false}, {"app..Talvo", false},
           {"app.9talvo", false}, {"app.talvo.", false}, {"app.tal vo", false}, {std::string(254, 'a') + ".b", false}}) {
    EXPECT_EQ(is_portal_app_id(id), ok) << id;
  }
}

}  // namespace
}  // namespace talvo::platform

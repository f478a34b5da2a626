#include "kelp/shortcuts/portal/portal_backend.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "dbus_layer/portal/portal_request.h"
#include "dbus_layer/testing/private_bus.h"
#include "dbus_layer/testing/stand_in_shortcuts_portal.h"
#include "kelp/shortcuts/portal/portal_dbus.h"
#include "kelp/shortcuts/service/shortcut_service.h"
#include "kelp/shortcuts/testing/shortcut_app.h"

namespace kelp::shortcuts::portal {
namespace {

using namespace std::chrono_literals;
using dbus_layer::fixtures::StandInShortcutsPortal;
namespace Modifiers = keys::Modifiers;
// K is the tenth letter after A, so this relies on the letter codes being consecutive.
constexpr std::uint8_t kKeyK = keys::code::KeyA + 10;

// Collects activations from whichever thread delivers them. The callback keeps a plain pointer to
// this object, so it must outlive each back end that was given the callback; the tests hold the
// back end in a local, which is destroyed before the fixture's members.
struct Seen {
  std::mutex lock;
  std::condition_variable changed;
  std::vector<std::pair<std::uint32_t, std::optional<std::string>>> activations;
  SharedOnActivate callback() {
    return std::make_shared<const OnActivate>([this](std::uint32_t id, std::optional<std::string> token) {
      std::lock_guard guard(lock);
      activations.emplace_back(id, std::move(token));
      changed.notify_all();
    });
  }
  // Returns true as soon as at least n activations are in, counting those that came before the
  // call, and false when the limit runs out. More than n may have arrived, so a test that needs an
  // exact number checks the size as well.
  bool wait_for(std::size_t n, std::chrono::milliseconds limit = 5s) {
    std::unique_lock guard(lock);
    return changed.wait_for(guard, limit, [&] { return activations.size() >= n; });
  }
  std::size_t size() {
    std::lock_guard guard(lock);
    return activations.size();
  }
};

// A fresh fixture is made for each test, so the call log and the activations start out empty.
class PortalShortcutsTest : public ::testing::Test {
 protected:
  // The portal's own deadlines: a loaded machine can take seconds over a
  // request that the stand-in answers; only the case of a request it never
  // answers shortens the wait.
  void SetUp() override { saved_ = deadlines(); }
  // deadlines() is shared state that outlives the fixture, and TearDown also runs after a failed
  // ASSERT, so a shortened wait does not reach the next test.
  void TearDown() override { deadlines() = saved_; }

  std::unique_ptr<ShortcutBackend> start(StandInShortcutsPortal::Behaviour behaviour = {}) {
    portal = std::make_unique<StandInShortcutsPortal>(std::move(behaviour));
    auto backend = spawn(true, seen.callback());
    EXPECT_TRUE(backend) << backend.error().message();
    return backend ? std::move(*backend) : nullptr;
  }
  // The session path of registration `id` as the portal made it for this client.
  std::string session_of(std::uint32_t id) const {
    for (const std::string& call : portal->asked()) {
      // Entries of asked() read "session id | description | trigger". The space before the id
      // keeps a search for 2 from matching 12, and the text before the match is the session path.
      // The result is empty when the id was never bound.
      const std::string suffix = " " + std::to_string(id) + " | ";
      if (auto at = call.find(suffix); at != std::string::npos) return call.substr(0, at);
    }
    return "";
  }

  // Declared before the portal, so it is destroyed after it and the portal never outlives its bus.
  dbus_layer::fixtures::PrivateBus bus;
  std::unique_ptr<StandInShortcutsPortal> portal;
  Seen seen;
  Deadlines saved_;
};

TEST_F(PortalShortcutsTest, EachRegistrationHasItsOwnSessionAndActivatesFromIt) {
  auto backend = start();
  ASSERT_TRUE(backend);
  ASSERT_TRUE(backend->register_shortcut(1, {.key = kKeyK, .modifiers = Modifiers::Ctrl | Modifiers::Alt}));
  ASSERT_TRUE(backend->register_shortcut(2, {.key = 77, .modifiers = Modifiers::Ctrl | Modifiers::Shift}));
  const auto calls = portal->calls();
  // A registration takes two calls, CreateSession and then BindShortcuts, so two registrations
  // make four. The tokens carry the registration's id, which keeps the requests apart.
  ASSERT_EQ(calls.size(), 4u);
  EXPECT_EQ(calls[0], "CreateSession kelp_1_create kelp_1_session");
  EXPECT_EQ(calls[1], "BindShortcuts kelp_1_bind");
  EXPECT_EQ(calls[2], "CreateSession kelp_2_create kelp_2_session");
  const std::string second = session_of(2);
  ASSERT_FALSE(second.empty());
  EXPECT_NE(second, session_of(1));
  // Key 77 shows up twice: as pagedown in the description, and as Next, the X keysym name of the
  // same key, in the trigger.
  EXPECT_EQ(portal->asked().back(),
            second + " 2 | Shortcut ctrl+shift+pagedown | CTRL+SHIFT+Next");

  portal->activate(second, "2", {{"activation_token", sdbus::Variant(std::string("tok"))}});
  ASSERT_TRUE(seen.wait_for(1));
  // Another session's signal, unknown ids and ids that are no numbers are ignored.
  portal->activate(session_of(1), "2");
  portal->activate(second, "-2");
  portal->activate(second, "2a");
  // This is 2^32 + 2, which would become registration 2 if the number were cut to 32 bits.
  portal->activate(second, "4294967298");
  // "+01" parses to 1, so this one counts. Its token is a number and not a string, so the
  // activation arrives without a token.
  portal->activate(session_of(1), "+01", {{"activation_token", sdbus::Variant(std::uint32_t{5})}});
  ASSERT_TRUE(seen.wait_for(2));
  // Leaves time for an activation that should have been ignored to show up before the exact count
  // is checked.
  std::this_thread::sleep_for(100ms);
  {
    std::lock_guard guard(seen.lock);
    ASSERT_EQ(seen.activations.size(), 2u);
    EXPECT_EQ(seen.activations[0], (std::pair<std::uint32_t, std::optional<std::string>>{2, "tok"}));
    EXPECT_EQ(seen.activations[1], (std::pair<std::uint32_t, std::optional<std::string>>{1, std::nullopt}));
  }
  EXPECT_TRUE(backend->unregister(2));
  // The first unregister removed the id, so a second one finds nothing to close and reports it as
  // unknown.
  EXPECT_EQ(backend->unregister(2).error(), ShortcutError::unknown_registration());
  EXPECT_EQ(portal->calls().back(), "Close " + second);
  // Releasing the back end closes the sessions left.
  backend.reset();
  EXPECT_EQ(portal->calls().back(), "Close " + session_of(1));
}

TEST_F(PortalShortcutsTest, SignalsFromAnotherBusNameAreIgnored) {
  auto backend = start();
  ASSERT_TRUE(backend);
  ASSERT_TRUE(backend->register_shortcut(5, {.key = kKeyK, .modifiers = Modifiers::Ctrl}));
  // Another client emits the same signal on the same path and interface.
  auto forger = sdbus::createSessionBusConnection();
  // The path, interface, session and id all match a real activation; only the sender's bus name
  // differs, so that alone must cause the rejection.
  auto forged = sdbus::createObject(*forger, dbus_layer::portal::kObjectPath);
  forged->registerSignal(StandInShortcutsPortal::kInterface, "Activated", "osta{sv}");
  forged->finishRegistration();
  for (int i = 0; i < 3; ++i) {
    forged->emitSignal("Activated")
        .onInterface(StandInShortcutsPortal::kInterface)
        .withArguments(sdbus::ObjectPath(session_of(5)), std::string("5"), std::uint64_t{0},
                       StandInShortcutsPortal::Options{});
  }
  // Nothing signals that a message was ignored, so the test can only wait a fixed time and then
  // check that the list is still empty.
  std::this_thread::sleep_for(200ms);
  EXPECT_EQ(seen.size(), 0u);
  // The real portal's signal gets through afterwards, which shows that the back end was listening
  // all along. "05" parses to 5.
  portal->activate(session_of(5), "05");
  ASSERT_TRUE(seen.wait_for(1));
  EXPECT_EQ(seen.activations[0].first, 5u);
}

TEST_F(PortalShortcutsTest, AnswersMapOntoShortcutErrors) {
  struct Case {
    StandInShortcutsPortal::Behaviour behaviour;
    std::string text;
    std::string last_call;  // what the portal saw last ("" when not checked)
  };
  // Each case changes one answer of the stand-in's defaults.
  const auto with = [](auto change) {
    StandInShortcutsPortal::Behaviour behaviour;
    change(behaviour);
    return behaviour;
  };
  // The last call shows the cleanup. A failed bind ends with the session's Close; a refused create
  // ends with RequestClose, as there is no session yet; and a create that omits session_handle
  // leaves no session to name, so CreateSession stays last. Response 1 reads as declined and 2 as
  // a backend error. With confirm_bind off, the bind is answered but the shortcut is not
  // confirmed, which also counts as declined.
  const std::vector<Case> cases{
      {with([](auto& b) { b.bind_response = 1; }), "shortcut permission was declined", "Close"},
      {with([](auto& b) { b.bind_response = 2; }), "shortcut backend: portal response 2", "Close"},
      {with([](auto& b) { b.create_response = 1; }), "shortcut permission was declined", "RequestClose"},
      {with([](auto& b) { b.bind_error = "org.freedesktop.portal.Error.Exist"; }), "shortcut is already registered", "Close"},
      {with([](auto& b) { b.bind_error = "org.freedesktop.portal.Error.NotAllowed"; }), "shortcut permission was declined", "Close"},
      {with([](auto& b) { b.bind_error = "org.freedesktop.portal.Error.InvalidArgument"; }),
       "invalid accelerator: org.freedesktop.portal.Error.InvalidArgument: the stand-in refuses", "Close"},
      {with([](auto& b) { b.bind_error = "org.freedesktop.DBus.Error.UnknownMethod"; }),
       "shortcut backend: org.freedesktop.DBus.Error.UnknownMethod: the stand-in refuses", "Close"},
      {with([](auto& b) { b.omit_session_handle = true; }), "shortcut backend: portal omitted session_handle", "CreateSession"},
      {with([](auto& b) { b.confirm_bind = false; }), "shortcut permission was declined", "Close"},
      {with([](auto& b) { b.wrong_request_path = true; }), "shortcut backend: portal returned an unexpected request path", "Close"},
      {with([](auto& b) { b.answer_bind = false; }), "shortcut backend: portal request timed out", "Close"},
  };
  for (const Case& c : cases) {
    // Set anew in each round and before the back end starts, so the 1500 ms meant for the
    // unanswered bind would not carry over to a case added after it.
    deadlines().request = c.behaviour.answer_bind ? saved_.request : 1500ms;
    auto backend = start(c.behaviour);
    ASSERT_TRUE(backend);
    auto registered = backend->register_shortcut(9, {.key = kKeyK, .modifiers = Modifiers::Ctrl});
    ASSERT_FALSE(registered) << c.text;
    EXPECT_EQ(registered.error().message(), c.text);
    const auto calls = portal->calls();
    ASSERT_FALSE(calls.empty());
    // Compares only the start of the entry, because the path after the name varies. "RequestClose"
    // does not begin with "Close", so the two kinds of cleanup stay distinct.
    EXPECT_EQ(calls.back().substr(0, c.last_call.size()), c.last_call) << c.text;
    backend.reset();
    portal.reset();
  }
}

TEST_F(PortalShortcutsTest, AFailedRequestIsClosedAtThePredictedPath) {
  auto backend = start({.bind_response = 2});
  ASSERT_TRUE(backend);
  EXPECT_FALSE(backend->register_shortcut(4, {.key = kKeyK, .modifiers = Modifiers::Ctrl}));
  const auto calls = portal->calls();
  bool closed_request = false;
  // Looks through the whole log, since the session's Close follows the request's and is the last
  // entry. The path must end in the token kelp_4_bind, which is made from id 4.
  for (const auto& call : calls) closed_request |= call.ends_with("/kelp_4_bind") && call.starts_with("RequestClose ");
  EXPECT_TRUE(closed_request);
}

TEST_F(PortalShortcutsTest, AResponseBeforeTheReplyIsStillTheAnswer) {
  // The Response signal is sent ahead of the method's reply, so it is caught only if the back end
  // already listens on the request path it predicted.
  auto backend = start({.respond_before_reply = true});
  ASSERT_TRUE(backend);
  EXPECT_TRUE(backend->register_shortcut(6, {.key = kKeyK, .modifiers = Modifiers::Ctrl}));
}

TEST_F(PortalShortcutsTest, WithoutTheInterfaceOrThePortalTheStartIsUnsupported) {
  // Calls spawn directly, because start would record the expected failure as a test failure. The
  // first round has a portal without the shortcuts interface, the second has no portal at all, and
  // both must give the same error.
  portal = std::make_unique<StandInShortcutsPortal>(StandInShortcutsPortal::Behaviour{.global_shortcuts = false});
  auto without_interface = spawn(true, seen.callback());
  ASSERT_FALSE(without_interface);
  EXPECT_EQ(without_interface.error(), ShortcutError::unsupported());
  portal.reset();
  auto without_portal = spawn(true, seen.callback());
  ASSERT_FALSE(without_portal);
  EXPECT_EQ(without_portal.error(), ShortcutError::unsupported());
}

TEST_F(PortalShortcutsTest, ALostPortalDisconnects) {
  auto backend = start();
  ASSERT_TRUE(backend);
  ASSERT_TRUE(backend->register_shortcut(8, {.key = kKeyK, .modifiers = Modifiers::Ctrl}));
  portal->leave();
  // The task ends once it sees the portal go; every later command is refused.
  ShortcutResult result;
  // The session may not notice the loss at once, so early tries can fail with another error. The
  // pauses add up to at most 2 s, and each try uses a new id so that it cannot clash with an
  // earlier one.
  for (int i = 0; i < 100; ++i) {
    result = backend->register_shortcut(100 + i, {.key = kKeyK, .modifiers = Modifiers::Alt});
    if (!result && result.error().text == "portal disconnected") break;
    std::this_thread::sleep_for(20ms);
  }
  ASSERT_FALSE(result);
  // The text field holds the bare reason, while message() puts "shortcut backend: " in front of
  // it.
  EXPECT_EQ(result.error().message(), "shortcut backend: portal disconnected");
  const auto before = std::chrono::steady_clock::now();
  backend.reset();
  // The session has already ended, so the join in the destructor should have almost nothing to
  // wait for; a longer time would mean that the thread is stuck.
  EXPECT_LT(std::chrono::steady_clock::now() - before, 1s);
}

TEST_F(PortalShortcutsTest, TwoThreadsEachGetTheirOwnReply) {
  auto backend = start({.bind_response = 0});
  ASSERT_TRUE(backend);
  ShortcutResult a, b;
  // The two commands have opposite outcomes: 11 can be registered, and 12 was never registered.
  // Swapped replies would therefore fail both checks.
  std::thread one([&] { a = backend->register_shortcut(11, {.key = kKeyK, .modifiers = Modifiers::Ctrl}); });
  std::thread two([&] { b = backend->unregister(12); });
  one.join();
  two.join();
  EXPECT_TRUE(a);
  EXPECT_EQ(b.error(), ShortcutError::unknown_registration());
}

TEST_F(PortalShortcutsTest, TheServiceOnThePortalAnswersWithoutBlockingAndRunsTheHandler) {
  portal = std::make_unique<StandInShortcutsPortal>(StandInShortcutsPortal::Behaviour{});
  fixtures::ShortcutApp app;
  auto shortcuts = shortcuts_of(app.shared);
  std::optional<std::string> token;
  int ran = 0;
  shortcuts->add("ctrl+alt+k", [&](const el::HandlerStates&, runtime::Tx& tx) {
    token = tx.activation_token;
    ++ran;
  });
  ShortcutAttachment attachment = attach_shortcuts(shortcuts, app.shared, {.no_platform = false, .use_portal = true});
  // The errors and the portal's log are read right after this, so the registration must be
  // finished by the time settle returns.
  attachment.settle();
  ASSERT_TRUE(shortcuts->errors().empty()) << shortcuts->errors().front().message();
  const auto asked = portal->asked();
  ASSERT_EQ(asked.size(), 1u);
  const std::string session = asked[0].substr(0, asked[0].find(' '));
  // The service picks the id, so it is read from the log as the text between the first space and "
  // | ". In "/s 7 | x" these are at 2 and 4, so the id starts at 3 and is 4 - 2 - 1 = 1 character
  // long.
  const std::string id = asked[0].substr(asked[0].find(' ') + 1, asked[0].find(" | ") - asked[0].find(' ') - 1);
  portal->activate(session, id, {{"activation_token", sdbus::Variant(std::string("xdg-token"))}});
  app.pump_until([&] { return ran >= 1; });
  EXPECT_EQ(ran, 1);
  EXPECT_EQ(token, "xdg-token");
}

// Leading colons are dropped and dots become underscores, which gives the sender's part of the
// request path. The back end needs that path before the portal replies.
TEST(PortalNames, SenderPartsAndRequestPaths) {
  EXPECT_EQ(dbus_layer::portal::sender_part(":1.42"), "1_42");
  EXPECT_EQ(dbus_layer::portal::sender_part("::1.42"), "1_42");
  EXPECT_EQ(dbus_layer::portal::sender_part(":1.2.3"), "1_2_3");
  EXPECT_EQ(dbus_layer::portal::request_path(":1.42", "T"), "/org/freedesktop/portal/desktop/request/1_42/T");
  // One plus sign and leading zeros are accepted. The largest id is 2^32 - 1; one more, a minus
  // sign, or no digits at all gives no id.
  EXPECT_EQ(parse_shortcut_id("+5"), 5u);
  EXPECT_EQ(parse_shortcut_id("05"), 5u);
  EXPECT_EQ(parse_shortcut_id("4294967295"), 4294967295u);
  EXPECT_EQ(parse_shortcut_id("4294967296"), std::nullopt);
  EXPECT_EQ(parse_shortcut_id("-5"), std::nullopt);
  EXPECT_EQ(parse_shortcut_id("+"), std::nullopt);
  EXPECT_EQ(parse_shortcut_id(""), std::nullopt);
}

// The same D-Bus error means different things by origin: UnknownMethod from the bus reads as
// unsupported, but as the reply to a portal call it is a backend error that keeps its name. An
// empty message is shown as "no details".
TEST(PortalErrors, ByWhereTheyArise) {
  const auto reply = [](const char* name) { return base::Error::of(dbus_layer::DbusError{name, ""}); };
  EXPECT_EQ(map_error(reply("org.freedesktop.portal.Error.Cancelled"), ErrorOrigin::MethodReply),
            ShortcutError::declined());
  EXPECT_EQ(map_error(reply("org.freedesktop.DBus.Error.UnknownMethod"), ErrorOrigin::Bus),
            ShortcutError::unsupported());
  EXPECT_EQ(map_error(reply("org.freedesktop.DBus.Error.UnknownMethod"), ErrorOrigin::MethodReply).message(),
            "shortcut backend: org.freedesktop.DBus.Error.UnknownMethod: no details");
  // Not every bus error means unsupported: a denied access stays a backend error.
  EXPECT_EQ(map_error(reply("org.freedesktop.DBus.Error.AccessDenied"), ErrorOrigin::Bus).kind,
            ShortcutError::Kind::Backend);
  // An error that carries no D-Bus name keeps its own text behind the prefix.
  EXPECT_EQ(map_error(base::Error("socket closed"), ErrorOrigin::Bus).message(), "shortcut backend: socket closed");
}

}  // namespace
}  // namespace kelp::shortcuts::portal

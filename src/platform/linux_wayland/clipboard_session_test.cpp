/*
 * Sends hand-built SelectionOwnerChanged signals over a private bus and checks what
 * parse_owner_changed makes of them. Each case is a function that writes a signal body; parse()
 * emits it from one connection, runs the reactor until the handler on the other has stored a
 * result, and returns that. Real messages are needed because the parser walks the D-Bus containers
 * itself.
 */
#include "platform/linux_wayland/clipboard_session.h"

#include <gtest/gtest.h>

#include "dbus_layer/testing/private_bus.h"

namespace talvo::platform {
namespace {
using namespace std::chrono_literals;
using Fill = std::function<void(sdbus::Signal&)>;
using Strings = std::vector<std::string>;

// One dictionary entry of an owner-change body, its value written as `signature`.
Fill entry(const std::string& key, const std::string& signature, const std::function<void(sdbus::Signal&)>& value) {
  // Captures by value, since the returned function runs long after the arguments are gone. The
  // signature must match what `value` writes.
  return [=](sdbus::Signal& s) {
    s.openDictEntry("sv");
    s << key;
    s.openVariant(signature);
    value(s);
    s.closeVariant();
    s.closeDictEntry();
  };
}
Fill body(const std::vector<Fill>& entries) {
  return [=](sdbus::Signal& s) {
    // The writes follow the registered signature "oa{sv}": the session path first, then the
    // dictionary.
    s << sdbus::ObjectPath("/org/freedesktop/portal/desktop/session/1");
    s.openContainer("{sv}");
    for (const auto& e : entries) e(s);
    s.closeContainer();
  };
}
const Strings kTypes{"text/plain", "image/png"};
auto types = [](sdbus::Signal& s) { s << kTypes; };

// Signals sent on one connection, parsed as they arrive on another.
class OwnerChangedBodies : public ::testing::Test {
 protected:
  // Declared first so that the bus exists before the two connections are opened and is destroyed
  // after them.
  dbus_layer::fixtures::PrivateBus daemon;
  std::unique_ptr<sdbus::IConnection> sender = sdbus::createSessionBusConnection();
  std::unique_ptr<sdbus::IObject> object = sdbus::createObject(*sender, "/org/freedesktop/portal/desktop");
  std::unique_ptr<dbus_layer::Bus> bus = *dbus_layer::Bus::session();
  dbus_layer::Reactor reactor;

  void SetUp() override {
    object->registerSignal(kClipboardInterface, "SelectionOwnerChanged", "oa{sv}");
    object->finishRegistration();
    bus->attach(reactor);
  }
  // The reactor is declared after the bus and so is destroyed before it; the bus has to let go of
  // it first.
  void TearDown() override { bus->detach(); }

  std::expected<OwnerChange, base::Error> parse(const Fill& fill) {
    std::optional<std::expected<OwnerChange, base::Error>> parsed;
    // The handler refers to the local `parsed`; the subscription is declared later, so it ends
    // before that variable does.
    auto sub = bus->subscribe({sender->getUniqueName(), "", kClipboardInterface, "SelectionOwnerChanged"},
                              [&](sdbus::Message& m) { parsed = parse_owner_changed(m); });
    EXPECT_TRUE(sub.has_value());
    bus->connection().processPendingRequest();
    auto signal = object->createSignal(kClipboardInterface, "SelectionOwnerChanged");
    fill(signal);
    object->emitSignal(signal);
    // Runs the reactor in short slices for up to five seconds. A signal that never comes gives an
    // error text that no case expects, so it can't pass for a parser's refusal.
    const auto end = std::chrono::steady_clock::now() + 5s;
    while (!parsed && std::chrono::steady_clock::now() < end) reactor.run_once(50ms);
    if (!parsed) return std::unexpected(base::Error("no signal arrived"));
    return *parsed;
  }
};

TEST_F(OwnerChangedBodies, AreReadAsThePortalSendsThem) {
  struct Case {
    std::string name;
    Fill fill;
    // The error side is plain text because only the message is compared.
    std::expected<OwnerChange, std::string> expected;
  };
  const std::string invalid = "the desktop returned invalid clipboard formats";
  const std::string wrong_type = "the desktop sent a clipboard signal of an unexpected type";
  // The good cases cover a bare list, one and two structures around it, unknown keys and missing
  // keys. The bad ones separate the two messages: a string or a two-field structure is no format
  // list at all, while an array of numbers, a non-boolean owner or a body without a session path
  // has the wrong type.
  const std::vector<Case> cases{
      {"as and owner", body({entry("mime_types", "as", types), entry("session_is_owner", "b", [](auto& s) { s << true; })}),
       OwnerChange{kTypes, true}},
      {"(as)", body({entry("mime_types", "(as)", [](auto& s) { s.openStruct("as"); s << kTypes; s.closeStruct(); })}),
       OwnerChange{kTypes, false}},
      {"((as)) among other keys",
       body({entry("other", "i", [](auto& s) { s << std::int32_t{4}; }),
             entry("mime_types", "((as))",
                   [](auto& s) {
                     // openStruct takes the signature of the contents, so for "((as))" the outer
                     // call names "(as)" and the inner one "as".
                     s.openStruct("(as)");
                     s.openStruct("as");
                     s << kTypes;
                     s.closeStruct();
                     s.closeStruct();
                   }),
             entry("session_is_owner", "b", [](auto& s) { s << false; })}),
       OwnerChange{kTypes, false}},
      {"empty dictionary", body({}), OwnerChange{{}, false}},
      {"a string", body({entry("mime_types", "s", [](auto& s) { s << std::string("text/plain"); })}),
       std::unexpected(invalid)},
      {"a two-field structure",
       body({entry("mime_types", "(ass)", [](auto& s) { s.openStruct("ass"); s << kTypes << std::string("x"); s.closeStruct(); })}),
       std::unexpected(invalid)},
      {"an array of numbers", body({entry("mime_types", "ai", [](auto& s) { s << std::vector<std::int32_t>{1}; })}),
       std::unexpected(wrong_type)},
      {"owner as a string", body({entry("session_is_owner", "s", [](auto& s) { s << std::string("yes"); })}),
       std::unexpected(wrong_type)},
      {"another body", [](sdbus::Signal& s) { s << std::string("not a path"); }, std::unexpected(wrong_type)},
  };
  for (const auto& c : cases) {
    auto parsed = parse(c.fill);
    if (c.expected) {
      ASSERT_TRUE(parsed) << c.name << ": " << parsed.error().full();
      EXPECT_EQ(*parsed, *c.expected) << c.name;
    } else {
      // A wrongly accepted body fails here, before error() is read from a result that has none.
      ASSERT_FALSE(parsed) << c.name;
      EXPECT_EQ(parsed.error().message(), c.expected.error()) << c.name;
    }
  }
}

}  // namespace
}  // namespace talvo::platform

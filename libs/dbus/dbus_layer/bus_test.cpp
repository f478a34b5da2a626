/*
 * Drives a Bus through a Reactor on the test thread, against a private bus daemon and an echo
 * service that answers from its own connection and thread. A call is built with method, filled,
 * sent, and then waited for by running the reactor, so replies, error replies and timeouts all
 * come back through the same result. The signal tests subscribe by the service's unique name and
 * check what reaches the handler. The last test joins a second bus by its address and needs
 * neither the service nor a reactor.
 */
#include "dbus_layer/bus.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <string>
#include <thread>

#include "dbus_layer/testing/private_bus.h"

namespace dbus_layer {
namespace {
using namespace std::chrono_literals;

constexpr const char* kName = "org.talvo.Echo";
constexpr const char* kPath = "/org/talvo/Echo";
constexpr const char* kIface = "org.talvo.Echo";

// A service on its own connection and thread: Echo, Fail, Silent (never answers)
// and Pipe (returns the read end of a pipe holding "hello").
struct EchoService {
  // Declared before the object, which is built on it and so is destroyed first.
  std::unique_ptr<sdbus::IConnection> connection = sdbus::createSessionBusConnection(kName);
  std::unique_ptr<sdbus::IObject> object = sdbus::createObject(*connection, kPath);
  EchoService() {
    object->registerMethod(kIface, "Echo", "s", "s", [](sdbus::MethodCall call) {
      std::string text;
      call >> text;
      auto reply = call.createReply();
      reply << text;
      reply.send();
    });
    object->registerMethod(kIface, "Fail", "", "", [](sdbus::MethodCall call) {
      call.createErrorReply(sdbus::Error("org.talvo.Error.Refused", "refused on purpose")).send();
    });
    // Returns without a reply, which leaves the caller's timeout as the way out of the wait.
    object->registerMethod(kIface, "Silent", "", "", [](sdbus::MethodCall) {});
    object->registerMethod(kIface, "Pipe", "", "h", [](sdbus::MethodCall call) {
      int fds[2];
      if (pipe(fds) != 0) return;
      [[maybe_unused]] auto n = write(fds[1], "hello", 5);
      // With the write end closed, the five bytes are all a reader can get before end of file.
      close(fds[1]);
      auto reply = call.createReply();
      // adopt_fd hands the descriptor over without duplicating it, so the UnixFd closes it after
      // the reply is sent.
      reply << sdbus::UnixFd(fds[0], sdbus::adopt_fd);
      reply.send();
    });
    object->registerSignal(kIface, "Ping", "s");
    object->finishRegistration();
    connection->enterEventLoopAsync();
  }
  ~EchoService() { connection->leaveEventLoop(); }
};

class BusTest : public ::testing::Test {
 protected:
  // The order of these members matters: the daemon must run before the service and the bus connect
  // to it, and it is destroyed after them.
  fixtures::PrivateBus daemon;
  EchoService service;
  std::unique_ptr<Bus> bus = *Bus::session();
  Reactor reactor;
  void SetUp() override { bus->attach(reactor); }
  // The reactor is declared after the bus and so dies first; detaching here separates them while
  // both still exist.
  void TearDown() override { bus->detach(); }

  // Makes one call from start to finish. The stop condition never holds, so the wait ends with a
  // reply or an error, and the result is copied out before the Pending is released.
  std::expected<sdbus::MethodReply, base::Error> call(const std::string& member, std::chrono::microseconds timeout,
                                                      const std::function<void(sdbus::MethodCall&)>& fill = {}) {
    auto c = bus->method(kName, kPath, kIface, member);
    if (fill) fill(c.message);
    auto pending = bus->send(std::move(c), timeout);
    wait_for(reactor, *pending, [] { return false; });
    return pending->result();
  }
};

TEST_F(BusTest, RepliesAndErrorsArriveThroughTheReactor) {
  auto echoed = call("Echo", 0us, [](sdbus::MethodCall& m) { m << std::string("talvo"); });
  ASSERT_TRUE(echoed.has_value()) << echoed.error().full();
  std::string text;
  *echoed >> text;
  EXPECT_EQ(text, "talvo");

  auto failed = call("Fail", 0us);
  ASSERT_FALSE(failed.has_value());
  EXPECT_EQ(failed.error().message(), "refused on purpose");

  // A timeout arrives as an ordinary error result, which is why the same helper can wait for a
  // method that does not answer.
  auto silent = call("Silent", 50ms);
  ASSERT_FALSE(silent.has_value());
  EXPECT_EQ(silent.error().message(), "the method call timed out");
}

TEST_F(BusTest, FileDescriptorsPassInReplies) {
  auto reply = call("Pipe", 0us);
  ASSERT_TRUE(reply.has_value()) << reply.error().full();
  sdbus::UnixFd fd;
  *reply >> fd;
  char buffer[8] = {};
  // Asks for up to 8 bytes and gets 5; the zeroed rest of the buffer ends the string for the
  // comparison below.
  ASSERT_EQ(read(fd.get(), buffer, sizeof buffer), 5);
  EXPECT_EQ(std::string(buffer), "hello");
}

TEST_F(BusTest, SignalsFromAnotherSenderAreIgnored) {
  // A subscription takes a unique name, so the well-known name is resolved first. The call blocks
  // and needs no reactor round.
  auto owner = bus->name_owner(kName);
  ASSERT_TRUE(owner.has_value()) << owner.error().full();
  std::vector<std::string> seen;
  auto subscription = bus->subscribe({*owner, kPath, kIface, "Ping"}, [&](sdbus::Message& m) {
    std::string text;
    m >> text;
    seen.push_back(text);
  });
  ASSERT_TRUE(subscription.has_value()) << subscription.error().full();

  // A forger on a connection of its own emits the same signal from the same path.
  auto forger = sdbus::createSessionBusConnection();
  auto forged = sdbus::createObject(*forger, kPath);
  forged->registerSignal(kIface, "Ping", "s");
  forged->finishRegistration();
  forged->emitSignal("Ping").onInterface(kIface).withArguments(std::string("forged"));
  service.object->emitSignal("Ping").onInterface(kIface).withArguments(std::string("genuine"));
  reactor.run_until([&] { return !seen.empty(); });
  // One more round of up to 30 ms gives a forged signal that arrives after the genuine one the
  // chance to show up in the list.
  reactor.run_once(30ms);
  EXPECT_EQ(seen, std::vector<std::string>{"genuine"});
}

TEST_F(BusTest, SubscriptionsRefuseMatchesThatAreNotNamesOrPaths) {
  // Each entry spoils one field and keeps the others well formed, so a refusal can be traced to
  // that field. In the third, the quote would end the interface value and add an eavesdrop key to
  // the match rule.
  for (const SignalMatch& bad : std::vector<SignalMatch>{
           {"org.talvo.Echo", kPath, kIface, "Ping"},  // a well-known name can be taken over
           {":1.1", "/bad'path", kIface, "Ping"},
           {":1.1", kPath, "a',eavesdrop='true", "Ping"},
       }) {
    auto result = bus->subscribe(bad, [](sdbus::Message&) {});
    ASSERT_FALSE(result.has_value()) << bad.sender << bad.path << bad.interface;
    EXPECT_EQ(result.error().message(), "invalid signal match");
  }
}

TEST(BusAtAddress, JoinsTheBusAtTheAddressOrSaysWhyNot) {
  fixtures::PrivateBus beside(fixtures::PrivateBus::Use::beside);
  auto joined = Bus::at_address(beside.address());
  ASSERT_TRUE(joined.has_value()) << joined.error().message();
  // rfind with position 0 can match only at the start, so this checks the prefix of a name such as
  // ":1.3".
  EXPECT_EQ((*joined)->unique_name().rfind(":1.", 0), 0u) << (*joined)->unique_name();
  // getenv may return null, from which no std::string may be built, hence the test before the
  // conversion.
  EXPECT_NE(std::getenv("DBUS_SESSION_BUS_ADDRESS") == nullptr ? std::string() : std::getenv("DBUS_SESSION_BUS_ADDRESS"),
            beside.address())
      << "a bus beside the session bus does not take its place";
  EXPECT_FALSE(Bus::at_address("unix:path=/nonexistent/talvo-bus").has_value());
}

}  // namespace
}  // namespace dbus_layer

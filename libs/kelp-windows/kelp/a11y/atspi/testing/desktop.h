#pragma once
// A desktop with accessibility for tests: a private session bus with the bus
// launcher, a private accessibility bus with the registry, and a client that
// reads the published tree and hears its change signals as a screen reader
// would.

#include <algorithm>
#include <array>
#include <chrono>
#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include <sdbus-c++/sdbus-c++.h>

#include "dbus_layer/testing/private_bus.h"
#include "kelp/a11y/atspi/objects.h"
#include "kelp/a11y/atspi/testing/stand_ins.h"

namespace kelp::a11y::atspi::testing {

// How long a test waits for the adapter before it fails rather than hangs.
inline constexpr auto kPatience = std::chrono::seconds(60);

// Made before the window, so that its adapter finds this session bus.
struct Desktop {
  dbus_layer::fixtures::PrivateBus session;
  dbus_layer::fixtures::PrivateBus a11y{dbus_layer::fixtures::PrivateBus::Use::beside};
  StandInLauncher launcher{a11y.address()};
  StandInRegistry registry{a11y.address()};
};

struct Signal {
  std::string path, member, detail;
  std::int32_t detail1 = 0;
};

// One connection for calls, one that hears the change signals.
class Client {
 public:
  explicit Client(const std::string& address)
      : calls_(sdbus::createSessionBusConnectionWithAddress(address)),
        events_(sdbus::createSessionBusConnectionWithAddress(address)) {
    match_ = events_->addMatch("type='signal',interface='org.a11y.atspi.Event.Object'", [this](sdbus::Message& m) {
      Signal s{.path = m.getPath(), .member = m.getMemberName()};
      m >> s.detail >> s.detail1;
      {
        std::lock_guard lock(mutex_);
        signals_.push_back(std::move(s));
      }
      changed_.notify_all();
    });
    events_->enterEventLoopAsync();
  }
  ~Client() { events_->leaveEventLoop(); }
  Client(const Client&) = delete;
  Client& operator=(const Client&) = delete;

  template <class R, class... A>
  R call(const Ref& at, const char* interface, const char* method, const A&... args) {
    auto proxy = sdbus::createProxy(*calls_, at.get<0>(), at.get<1>());
    R out;
    proxy->callMethod(method).onInterface(interface).withArguments(args...).storeResultsTo(out);
    return out;
  }
  // A call answered with four integers (x, y, width, height), not one struct.
  template <class... A>
  std::array<std::int32_t, 4> call_box(const Ref& at, const char* interface, const char* method, const A&... args) {
    auto proxy = sdbus::createProxy(*calls_, at.get<0>(), at.get<1>());
    std::array<std::int32_t, 4> out{};
    proxy->callMethod(method).onInterface(interface).withArguments(args...).storeResultsTo(out[0], out[1], out[2],
                                                                                          out[3]);
    return out;
  }
  template <class R>
  R property(const Ref& at, const char* interface, const char* name) {
    auto proxy = sdbus::createProxy(*calls_, at.get<0>(), at.get<1>());
    return proxy->getProperty(name).onInterface(interface).get<R>();
  }
  // Whether `n` such signals have come.
  bool seen(const std::string& path, const std::string& member, const std::string& detail, int n = 1) {
    std::lock_guard lock(mutex_);
    return count(path, member, detail) >= n;
  }
  // Waits until `n` such signals have come.
  bool wait_for(const std::string& path, const std::string& member, const std::string& detail, int n = 1) {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, kPatience, [&] { return count(path, member, detail) >= n; });
  }
  // Every object below `from`, by path, `from` included.
  std::map<std::string, Ref> reachable(const Ref& from) {
    std::map<std::string, Ref> out;
    std::vector<Ref> todo{from};
    while (!todo.empty()) {
      const Ref at = todo.back();
      todo.pop_back();
      out.emplace(std::string(at.get<1>()), at);
      for (const Ref& c : call<std::vector<Ref>>(at, kAccessible, "GetChildren")) todo.push_back(c);
    }
    return out;
  }

 private:
  long count(const std::string& path, const std::string& member, const std::string& detail) const {
    return std::ranges::count_if(signals_, [&](const Signal& s) {
      return s.path == path && s.member == member && s.detail == detail;
    });
  }
  std::unique_ptr<sdbus::IConnection> calls_, events_;
  sdbus::Slot match_;
  std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<Signal> signals_;
};

}  // namespace kelp::a11y::atspi::testing

#pragma once
// The desktop's accessibility services for tests, on private buses: the bus
// launcher on the session bus (the accessibility bus's address and whether
// assistive technology is on) and the registry on the accessibility bus
// (which records the applications that embed themselves).

#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include <sdbus-c++/sdbus-c++.h>

namespace kelp::a11y::atspi::testing {

class StandInLauncher {
 public:
  explicit StandInLauncher(std::string a11y_address) : address_(std::move(a11y_address)) {
    connection_ = sdbus::createSessionBusConnection("org.a11y.Bus");
    object_ = sdbus::createObject(*connection_, "/org/a11y/bus");
    object_->registerMethod("GetAddress").onInterface("org.a11y.Bus").implementedAs([this] { return address_; });
    object_->registerProperty("IsEnabled").onInterface("org.a11y.Status").withGetter([this] { return flag(); });
    object_->registerProperty("ScreenReaderEnabled").onInterface("org.a11y.Status").withGetter([this] {
      return flag();
    });
    object_->finishRegistration();
    connection_->enterEventLoopAsync();
  }
  ~StandInLauncher() {
    connection_->leaveEventLoop();
    object_.reset();
    connection_.reset();
  }
  StandInLauncher(const StandInLauncher&) = delete;
  StandInLauncher& operator=(const StandInLauncher&) = delete;

  // Turns assistive technology on or off and tells the bus.
  void set_screen_reader(bool on) {
    {
      std::lock_guard lock(mutex_);
      on_ = on;
    }
    object_->emitPropertiesChangedSignal("org.a11y.Status", {"IsEnabled", "ScreenReaderEnabled"});
  }

 private:
  bool flag() const {
    std::lock_guard lock(mutex_);
    return on_;
  }
  std::string address_;
  mutable std::mutex mutex_;
  bool on_ = false;
  std::unique_ptr<sdbus::IConnection> connection_;
  std::unique_ptr<sdbus::IObject> object_;
};

class StandInRegistry {
 public:
  using Ref = sdbus::Struct<std::string, sdbus::ObjectPath>;

  explicit StandInRegistry(const std::string& a11y_address) {
    connection_ = sdbus::createSessionBusConnectionWithAddress(a11y_address);
    connection_->requestName("org.a11y.atspi.Registry");
    object_ = sdbus::createObject(*connection_, "/org/a11y/atspi/accessible/root");
    object_->registerMethod("Embed").onInterface("org.a11y.atspi.Socket").implementedAs([this](const Ref& plug) {
      {
        std::lock_guard lock(mutex_);
        plugs_.push_back(plug);
      }
      changed_.notify_all();
      return Ref(connection_->getUniqueName(), sdbus::ObjectPath("/org/a11y/atspi/accessible/root"));
    });
    object_->finishRegistration();
    connection_->enterEventLoopAsync();
  }
  ~StandInRegistry() {
    connection_->leaveEventLoop();
    object_.reset();
    connection_.reset();
  }
  StandInRegistry(const StandInRegistry&) = delete;
  StandInRegistry& operator=(const StandInRegistry&) = delete;

  std::string unique_name() const { return connection_->getUniqueName(); }
  // Waits for the `n`th embedding (counted from 1) and answers its plug.
  Ref wait_for_plug(std::size_t n) {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [&] { return plugs_.size() >= n; });
    return plugs_[n - 1];
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<Ref> plugs_;
  std::unique_ptr<sdbus::IConnection> connection_;
  std::unique_ptr<sdbus::IObject> object_;
};

}  // namespace kelp::a11y::atspi::testing

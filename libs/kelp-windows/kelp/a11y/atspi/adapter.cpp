#include "kelp/a11y/atspi/adapter.h"

#include <pthread.h>

#include <map>
#include <mutex>
#include <optional>
#include <thread>
#include <utility>
#include <vector>

#include "base/thread_name.h"
#include "dbus_layer/bus.h"
#include "dbus_layer/reactor.h"
#include "kelp/a11y/atspi/objects.h"
#include "kelp/a11y/atspi/published.h"

namespace kelp::a11y::atspi {

namespace {

constexpr const char* kBusName = "org.a11y.Bus";
constexpr const char* kBusPath = "/org/a11y/bus";
constexpr const char* kStatus = "org.a11y.Status";
constexpr const char* kProperties = "org.freedesktop.DBus.Properties";
constexpr const char* kRegistry = "org.a11y.atspi.Registry";
constexpr auto kCallLimit = std::chrono::seconds(5);

using Dict = std::map<std::string, sdbus::Variant>;

// Takes the status flags out of a property dictionary; absent ones stay.
void read_status(const Dict& values, bool& enabled, bool& screen_reader) {
  const auto read = [&values](const char* name, bool& into) {
    const auto found = values.find(name);
    if (found == values.end()) return;
    try {
      into = found->second.get<bool>();
    } catch (const sdbus::Error&) {
      // A flag that is not a boolean says nothing.
    }
  };
  read("IsEnabled", enabled);
  read("ScreenReaderEnabled", screen_reader);
}

// The value a reply or signal carries; none when it carries something else,
// which a peer on the bus may send.
template <class T>
std::optional<T> read(sdbus::Message& message) {
  try {
    T value;
    message >> value;
    return value;
  } catch (const sdbus::Error&) {
    return std::nullopt;
  }
}

}  // namespace

struct Adapter::Inner {
  std::string app_name;
  std::unique_ptr<Handler> handler;
  dbus_layer::Reactor reactor;

  // Shared with the UI thread.
  std::mutex mutex;
  std::vector<tree::TreeUpdate> updates;
  Frame frame;
  bool stop = false;

  // The adapter's thread only.
  std::unique_ptr<dbus_layer::Bus> session;
  std::string owner;  // the unique name of the accessibility bus launcher
  std::shared_ptr<dbus_layer::Pending> status_call, address_call, embed_call;
  dbus_layer::Subscription status_watch;
  bool enabled = false, screen_reader = false;
  std::unique_ptr<dbus_layer::Bus> a11y;
  PublishedTree tree;
  std::unique_ptr<Objects> objects;
  bool told_active = false;  // the handler heard the activation
  std::thread thread;

  void run();
  void drive(std::vector<tree::TreeUpdate> taken, const Frame& frame);
  void ask_status(const std::string& destination);
  void watch_status();
  void activate(const std::string& address);
  void deactivate(bool tell);
  bool stopping() {
    const std::lock_guard lock(mutex);
    return stop;
  }
};

Adapter::Adapter(std::string app_name, std::unique_ptr<Handler> handler) : inner_(std::make_unique<Inner>()) {
  inner_->app_name = std::move(app_name);
  inner_->handler = std::move(handler);
  inner_->thread = std::thread([inner = inner_.get()] { inner->run(); });
}

Adapter::~Adapter() {
  {
    const std::lock_guard lock(inner_->mutex);
    inner_->stop = true;
  }
  inner_->reactor.wake();
  inner_->thread.join();
}

void Adapter::set_frame(Frame frame) {
  {
    const std::lock_guard lock(inner_->mutex);
    inner_->frame = frame;
  }
  inner_->reactor.wake();
}

void Adapter::update(tree::TreeUpdate update) {
  {
    const std::lock_guard lock(inner_->mutex);
    inner_->updates.push_back(std::move(update));
  }
  inner_->reactor.wake();
}

void Adapter::Inner::run() {
  base::name_this_thread("kelp-a11y");
  if (auto bus = dbus_layer::Bus::session()) {
    session = std::move(*bus);
    session->attach(reactor);
    // Asked by its well-known name, which starts the launcher when the bus
    // starts it on demand; the reply names its owner.
    ask_status(kBusName);
  }
  bool broken = false;
  while (true) {
    std::vector<tree::TreeUpdate> taken;
    Frame now;
    {
      const std::lock_guard lock(mutex);
      if (stop) break;
      taken = std::exchange(updates, {});
      now = frame;
    }
    if (!broken) {
      try {
        drive(std::move(taken), now);
      } catch (const sdbus::Error&) {
        broken = true;
      }
    }
    if (broken && session) {
      // A bus that failed under us: publish nothing more; wait to be stopped.
      deactivate(true);
      session->detach();
      session.reset();
    }
    try {
      reactor.run_once(std::nullopt);
    } catch (const sdbus::Error&) {
      broken = true;
    }
  }
  deactivate(false);
  status_watch = {};
  if (session) session->detach();
}

void Adapter::Inner::drive(std::vector<tree::TreeUpdate> taken, const Frame& now) {
  if (status_call && status_call->done()) {
    auto result = std::move(status_call->result());
    status_call.reset();
    if (result) {
      read_status(read<Dict>(*result).value_or(Dict{}), enabled, screen_reader);
      if (owner.empty() && !result->getSender().empty()) {
        owner = result->getSender();
        watch_status();
      }
    }
  }
  const bool wanted = enabled || screen_reader;
  if (wanted && !a11y && !address_call && !owner.empty()) {
    address_call = session->send(session->method(owner, kBusPath, kBusName, "GetAddress"), kCallLimit);
  }
  if (address_call && address_call->done()) {
    auto& result = address_call->result();
    const std::string address = result ? read<std::string>(*result).value_or("") : "";
    address_call.reset();
    if (wanted && !address.empty()) activate(address);
  }
  if (!wanted && a11y) deactivate(true);
  if (embed_call && embed_call->done()) {
    auto& result = embed_call->result();
    if (result && objects) {
      if (std::optional<Ref> parent = read<Ref>(*result)) objects->set_parent(std::move(*parent));
    }
    embed_call.reset();
    // Announced once the registry answered (or failed to): the tree the host
    // sends next then hangs below the desktop from the start.
    if (objects) {
      told_active = true;
      handler->activated();
    }
  }
  if (!objects) return;
  for (const tree::TreeUpdate& update : taken) {
    const std::vector<Change> changes = tree.apply(update);
    objects->sync();
    objects->emit(changes);
  }
  objects->set_frame(now);
}

void Adapter::Inner::ask_status(const std::string& destination) {
  auto call = session->method(destination, kBusPath, kProperties, "GetAll");
  call.message << std::string(kStatus);
  status_call = session->send(std::move(call), kCallLimit);
}

// Watches the status changes of the launcher, then asks once more, so that
// no change falls between the first answer and the watch.
void Adapter::Inner::watch_status() {
  auto watch = session->subscribe({.sender = owner, .path = kBusPath, .interface = kProperties,
                                   .member = "PropertiesChanged"},
                                  [this](sdbus::Message& message) {
                                    const std::optional<std::string> interface = read<std::string>(message);
                                    if (interface != kStatus) return;
                                    const std::optional<Dict> changed = read<Dict>(message);
                                    if (changed) read_status(*changed, enabled, screen_reader);
                                  });
  if (!watch) return;
  status_watch = std::move(*watch);
  ask_status(owner);
}

void Adapter::Inner::activate(const std::string& address) {
  auto bus = dbus_layer::Bus::at_address(address);
  if (!bus) return;
  a11y = std::move(*bus);
  a11y->attach(reactor);
  objects = std::make_unique<Objects>(*a11y, tree, app_name, [this](actions::Request request) {
    handler->requested(std::move(request));
  });
  auto call = a11y->method(kRegistry, kRootPath, "org.a11y.atspi.Socket", "Embed");
  call.message << objects->app_ref();
  embed_call = a11y->send(std::move(call), kCallLimit);
}

void Adapter::Inner::deactivate(bool tell) {
  if (!a11y) return;
  embed_call.reset();
  objects.reset();
  tree.clear();
  a11y->detach();
  a11y.reset();
  if (tell && std::exchange(told_active, false)) handler->deactivated();
}

}  // namespace kelp::a11y::atspi

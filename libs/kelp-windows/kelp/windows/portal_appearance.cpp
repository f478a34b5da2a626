/*
 * Reads the desktop's colour scheme over D-Bus and keeps an AppearanceState up to date with it. A
 * detached thread runs run_watch, which attaches a session bus to its own reactor, lets set_up
 * subscribe and read the first value, reports through setup_done and then runs the reactor for
 * later signals. The first value and later changes both go through set_preference. The state is
 * held by reference throughout, so it has to outlive the thread. The method calls of one setup
 * share one deadline.
 */
#include "kelp/windows/portal_appearance.h"

#include <pthread.h>

#include <future>
#include <optional>
#include <string>
#include <system_error>
#include <thread>

#include "base/thread_name.h"
#include "dbus_layer/bus.h"
#include "dbus_layer/reactor.h"

namespace kelp::windows::portal_appearance {
namespace {

using Clock = std::chrono::steady_clock;

// Sends a call and runs the reactor until its reply, or a failure once the
// setup's deadline has passed.
std::expected<sdbus::MethodReply, base::Error> call_until(dbus_layer::Bus& bus, dbus_layer::Reactor& reactor,
                                                          dbus_layer::Bus::Call call, Clock::time_point deadline) {
  // The time left is cut to whole microseconds, so less than one counts as none. If one call uses
  // 4 of 10 seconds, the next has 6.
  const auto left = std::chrono::duration_cast<std::chrono::microseconds>(deadline - Clock::now());
  if (left.count() <= 0) return std::unexpected(base::Error("the method call timed out"));
  auto pending = bus.send(std::move(call), left);
  dbus_layer::wait_for(reactor, *pending, [] { return false; });
  return std::move(pending->result());
}

std::expected<sdbus::MethodReply, base::Error> read_setting(dbus_layer::Bus& bus, dbus_layer::Reactor& reactor,
                                                            const char* member, Clock::time_point deadline) {
  auto call = bus.method(portal_name, portal_path, settings_interface, member);
  call.message << std::string("org.freedesktop.appearance") << std::string("color-scheme");
  return call_until(bus, reactor, std::move(call), deadline);
}

// The portal sends this signal for its other settings too, hence the check on namespace and key.
// The three values must be read in the order the signal carries them.
void on_setting_changed(AppearanceState& state, sdbus::Message& message) {
  try {
    std::string name_space, key;
    sdbus::Variant value;
    message >> name_space >> key >> value;
    if (name_space == "org.freedesktop.appearance" && key == "color-scheme") set_preference(state, value);
  } catch (const sdbus::Error&) {
    // A body that cannot be read is ignored.
  }
}

// Subscribes to changes first, then reads the current value.
std::optional<dbus_layer::Subscription> set_up(AppearanceState& state, dbus_layer::Bus& bus,
                                               dbus_layer::Reactor& reactor, Clock::time_point deadline) {
  // Signals carry their sender's unique bus name, so the well-known name is resolved first and the
  // subscription is made for that owner. The bus answers with an error when nobody owns the name,
  // which ends setup.
  auto owner_call = bus.method("org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", "GetNameOwner");
  owner_call.message << std::string(portal_name);
  auto owner_reply = call_until(bus, reactor, std::move(owner_call), deadline);
  if (!owner_reply) return std::nullopt;
  std::string owner;
  try {
    *owner_reply >> owner;
  } catch (const sdbus::Error&) {
    return std::nullopt;
  }
  // Subscribing before the read leaves no gap in which a change could go unnoticed.
  auto subscription = bus.subscribe({owner, portal_path, settings_interface, "SettingChanged"},
                                    [&state](sdbus::Message& m) { on_setting_changed(state, m); });
  if (!subscription) return std::nullopt;
  auto reply = read_setting(bus, reactor, "ReadOne", deadline);
  // A portal without ReadOne answers with an error, and Read is tried in what remains of the same
  // deadline.
  if (!reply) reply = read_setting(bus, reactor, "Read", deadline);
  if (!reply) return std::nullopt;
  try {
    sdbus::Variant value;
    *reply >> value;
    set_preference(state, value);
  } catch (const sdbus::Error&) {
    return std::nullopt;
  }
  if (Clock::now() > deadline) return std::nullopt;
  return std::move(*subscription);
}

}  // namespace

void set_preference(AppearanceState& state, const sdbus::Variant& value) {
  try {
    // Read wraps its answer in one more variant than ReadOne: a variant around a variant around 1
    // takes one turn of the loop, then 1 is stored.
    sdbus::Variant inner = value;
    while (inner.containsValueOfType<sdbus::Variant>()) inner = inner.get<sdbus::Variant>();
    if (!inner.containsValueOfType<std::uint32_t>()) return;
    state.store(inner.get<std::uint32_t>());
  } catch (const sdbus::Error&) {
  }
}

void run_watch(AppearanceState& state, const std::function<void()>& setup_done, std::chrono::nanoseconds setup_limit) {
  // The reactor outlives the bus attached to it.
  dbus_layer::Reactor reactor;
  auto bus = dbus_layer::Bus::session();
  if (!bus) return setup_done();
  (*bus)->attach(reactor);
  std::optional<dbus_layer::Subscription> subscription;
  try {
    subscription = set_up(state, **bus, reactor, Clock::now() + std::chrono::duration_cast<Clock::duration>(setup_limit));
  } catch (const sdbus::Error&) {
    subscription.reset();
  }
  // Called whether or not setup worked, so that a waiting caller goes on; it has to come before
  // the endless loop below.
  setup_done();
  if (!subscription) return;
  try {
    while (true) reactor.run_once(std::nullopt);
  } catch (const sdbus::Error&) {
    // The bus connection closed: the preference keeps its last value.
  }
}

void watch(AppearanceState& state) {
  // Shared with the thread: when the wait below times out, this function returns while the thread
  // still has to fulfil the promise.
  auto setup = std::make_shared<std::promise<void>>();
  auto finished = setup->get_future();
  try {
    std::thread thread([&state, setup] {
      // Linux keeps the first 15 bytes of a thread's name.
      base::name_this_thread("kelp-appearance-portal");
      run_watch(state, [&setup] { setup->set_value(); });
    });
    // Gives the first value a chance to be there when the caller goes on. A slower setup is not
    // cancelled and stores its value later.
    finished.wait_for(std::chrono::milliseconds(100));
    // Destroying a std::thread that is still joinable ends the program, so it is detached whatever
    // the wait returned.
    thread.detach();
  } catch (const std::system_error&) {
    // The thread could not start: no preference.
  }
}

}  // namespace kelp::windows::portal_appearance

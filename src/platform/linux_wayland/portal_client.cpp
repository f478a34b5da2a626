/*
 * Keeps one session bus connection and drives it from the calling thread. Connecting notes the
 * portal's unique name and watches for its loss; after that, calls and requests are sent and then
 * waited for in run_until, which turns the reactor until they finish or a stop is asked for.
 * Replies, signals and the loss of the portal are therefore noticed only while some wait is
 * running the reactor.
 */
#include "platform/linux_wayland/portal_client.h"

#include <sys/epoll.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <random>

#include "dbus_layer/portal/portal_request.h"
#include "platform/linux_wayland/portal_request.h"

namespace talvo::platform {
namespace {
using namespace std::chrono_literals;

bool element_char(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-';
}
}  // namespace

// "app.talvo.Talvo" splits at 3 and 9 and ends at 15, giving three elements. "a.b." fails: after
// the last dot start is 4, the size, so the final element is empty.
bool is_portal_app_id(const std::string& id) {
  if (id.empty() || id.size() > 255) return false;
  std::size_t elements = 0;
  std::size_t start = 0;
  while (true) {
    // With no dot left, find gives npos, and min turns that into the end of the string.
    const std::size_t end = std::min(id.find('.', start), id.size());
    const std::string_view element(id.data() + start, end - start);
    if (element.empty() || (element[0] >= '0' && element[0] <= '9') ||
        !std::all_of(element.begin(), element.end(), element_char)) {
      return false;
    }
    ++elements;
    if (end == id.size()) break;
    start = end + 1;
  }
  return elements >= 2;
}

std::expected<std::unique_ptr<PortalClient>, base::Error> PortalClient::connect(std::function<bool()> stop,
                                                                               std::optional<int> wake) {
  auto bus = dbus_layer::Bus::session();
  if (!bus) return std::unexpected(bus.error());
  auto owner = (*bus)->name_owner(kPortalName);
  if (!owner) return std::unexpected(owner.error());
  std::unique_ptr<PortalClient> client(new PortalClient());
  client->bus_ = std::move(*bus);
  client->portal_ = *owner;
  client->stop_ = std::move(stop);
  if (wake) {
    const int fd = *wake;
    // The read takes the eventfd's count back to zero, or the descriptor would stay readable and
    // wake the reactor again and again. The stop itself is looked up in run_until.
    client->reactor_.watch(fd, EPOLLIN, [fd](std::uint32_t) {
      std::uint64_t count = 0;
      [[maybe_unused]] const auto read = ::read(fd, &count, sizeof count);
    });
  } else {
    client->wait_limit_ = 50ms;
  }
  client->bus_->attach(client->reactor_);
  // The handler keeps this plain pointer. It stays valid when the unique_ptr is moved to the
  // caller, and owner_watch_, declared after bus_, is destroyed before it.
  auto* raw = client.get();
  auto watch = client->bus_->subscribe(
      {"org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", "NameOwnerChanged"},
      [raw](sdbus::Message& m) {
        std::string name, old_owner, new_owner;
        m >> name >> old_owner >> new_owner;
        // With portal_ ":1.42", a change from ":1.42" to nothing or to ":1.57" sets the flag.
        // Nothing here clears it, and portal_ keeps the old name.
        if (old_owner == raw->portal_ && new_owner != raw->portal_) raw->portal_gone_ = true;
      });
  if (!watch) return std::unexpected(watch.error());
  client->owner_watch_ = std::move(*watch);
  return client;
}

std::string PortalClient::token() {
  // The counter keeps tokens of one client apart, the random part those of different clients.
  // Letters, digits and '_' also fit in an object path element.
  static thread_local std::mt19937_64 random{std::random_device{}()};
  return "talvo" + std::to_string(++next_token_) + "_" + std::to_string(random() % 1'000'000'000);
}

dbus_layer::Bus::Call PortalClient::method(const std::string& interface, const std::string& member,
                                           const std::string& path) {
  return bus_->method(kPortalName, path, interface, member);
}

std::expected<void, base::Error> PortalClient::run_until(const std::function<bool()>& done) {
  // Looking at done first means finished work is returned even if a stop was asked for meanwhile,
  // and nothing is waited for when the result is already there.
  while (!done()) {
    if (stop_ && stop_()) return std::unexpected(base::Error::of(PortalStopped{}));
    reactor_.run_once(wait_limit_);
  }
  return {};
}

std::expected<sdbus::MethodReply, base::Error> PortalClient::call(dbus_layer::Bus::Call call,
                                                                  std::chrono::milliseconds timeout) {
  auto pending = bus_->send(std::move(call), timeout);
  // Two failures are kept apart: the wait being stopped, returned here, and the call's own error,
  // which travels inside the result.
  if (auto ran = run_until([&] { return pending->done(); }); !ran) return std::unexpected(ran.error());
  return std::move(pending->result());
}

std::expected<PortalResponse, base::Error> PortalClient::request(dbus_layer::Bus::Call call, const std::string& token,
                                                                 const std::string& call_failed) {
  auto op = request_op(*this, std::move(call), token, call_failed);
  dbus_layer::Poll<PortalResponse> result;
  auto ran = run_until([&] {
    // Polling ends with the first result. The response's code is not looked at here, so the caller
    // must check it for a refusal.
    if (!result) result = op.poll();
    return result.has_value();
  });
  if (!ran) return std::unexpected(ran.error());
  return std::move(*result);
}

std::optional<std::string> session_handle(const PortalResponse& response) {
  auto it = response.results.find("session_handle");
  if (it == response.results.end()) return std::nullopt;
  try {
    // The type is checked before get, which throws on a mismatch. A missing key, another type or
    // an sdbus error all end as no handle.
    if (it->second.containsValueOfType<std::string>()) return it->second.get<std::string>();
    if (it->second.containsValueOfType<sdbus::ObjectPath>()) return std::string(it->second.get<sdbus::ObjectPath>());
  } catch (const sdbus::Error&) {
  }
  return std::nullopt;
}

}  // namespace talvo::platform

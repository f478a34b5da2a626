/*
 * Waits on one epoll instance for watched descriptors, timers, sources and the wake-up, and calls
 * back whatever is ready. Every registration gets an id that travels in the epoll data and is also
 * its key in entries_ or sources_. A round asks the sources for their interest, waits, and then
 * looks up each ready id afresh, so callbacks may cancel other registrations. Failures of the
 * system calls that set up or wait are fatal.
 */
#include "dbus_layer/reactor.h"

#include <sys/epoll.h>
#include <sys/timerfd.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include "base/fatal.h"

namespace dbus_layer {
namespace {
// Ids given out start at 1, so 0 cannot clash with a watch, timer or source.
constexpr Reactor::Id kWakeId = 0;

void fail(const char* what) { base::fatal(std::string("reactor: ") + what + ": " + std::strerror(errno)); }
}  // namespace

Reactor::Reactor() {
  epoll_ = epoll_create1(EPOLL_CLOEXEC);
  if (epoll_ < 0) fail("epoll_create1");
  epoll_event ev{};
  ev.events = EPOLLIN;
  ev.data.u64 = kWakeId;
  if (epoll_ctl(epoll_, EPOLL_CTL_ADD, wake_.fd(), &ev) != 0) fail("epoll_ctl");
}

Reactor::~Reactor() {
  // Only timer descriptors are closed here; a watched descriptor stays with the caller.
  for (auto& [id, entry] : entries_) {
    if (entry.owns_fd) close(entry.fd);
  }
  close(epoll_);
}

Reactor::Id Reactor::add(int fd, std::uint32_t events, Entry entry) {
  const Id id = next_++;
  epoll_event ev{};
  ev.events = events;
  ev.data.u64 = id;
  if (epoll_ctl(epoll_, EPOLL_CTL_ADD, fd, &ev) != 0) fail("epoll_ctl");
  entries_.emplace(id, std::move(entry));
  return id;
}

Reactor::Id Reactor::watch(int fd, std::uint32_t events, std::function<void(std::uint32_t)> callback) {
  return add(fd, events, Entry{fd, false, false, std::move(callback)});
}

Reactor::Id Reactor::timer(std::chrono::nanoseconds after, Callback callback) {
  const int fd = timerfd_create(CLOCK_MONOTONIC, TFD_CLOEXEC | TFD_NONBLOCK);
  if (fd < 0) fail("timerfd_create");
  // A zero value would disarm the timer, so the shortest wait is one nanosecond.
  const auto ns = std::max<std::int64_t>(after.count(), 1);
  itimerspec spec{};
  // tv_nsec must stay below one billion: 1'500'000'000 ns becomes 1 s and 500'000'000 ns.
  spec.it_value.tv_sec = ns / 1'000'000'000;
  spec.it_value.tv_nsec = ns % 1'000'000'000;
  if (timerfd_settime(fd, 0, &spec, nullptr) != 0) fail("timerfd_settime");
  return add(fd, EPOLLIN, Entry{fd, true, true, [cb = std::move(callback)](std::uint32_t) { cb(); }});
}

void Reactor::cancel(Id id) {
  // Entries and sources draw ids from one counter, so an id is in at most one of the two maps.
  auto it = entries_.find(id);
  if (it != entries_.end()) {
    // Leaves epoll before the descriptor is closed, since the call needs a valid one.
    epoll_ctl(epoll_, EPOLL_CTL_DEL, it->second.fd, nullptr);
    if (it->second.owns_fd) close(it->second.fd);
    entries_.erase(it);
    return;
  }
  auto source = sources_.find(id);
  if (source != sources_.end()) {
    epoll_ctl(epoll_, EPOLL_CTL_DEL, source->second->fd(), nullptr);
    sources_.erase(source);
  }
}

void Reactor::add_source(Source& source) {
  const Id id = next_++;
  epoll_event ev{};
  // No interest yet: run_once sets the real events from prepare before each wait.
  ev.events = 0;
  ev.data.u64 = id;
  if (epoll_ctl(epoll_, EPOLL_CTL_ADD, source.fd(), &ev) != 0) fail("epoll_ctl");
  sources_.emplace(id, &source);
}

void Reactor::remove_source(Source& source) {
  for (auto& [id, s] : sources_) {
    if (s == &source) {
      // Erases from the map being iterated, so the loop must end at once.
      cancel(id);
      return;
    }
  }
}

void Reactor::wake() {
  wake_.signal();
}

void Reactor::run_once(std::optional<std::chrono::milliseconds> timeout) {
  // All sources get the same timeout by reference, so the shortest wish among them can win.
  for (auto& [id, source] : sources_) {
    epoll_event ev{};
    ev.events = source->prepare(timeout);
    ev.data.u64 = id;
    if (epoll_ctl(epoll_, EPOLL_CTL_MOD, source->fd(), &ev) != 0) fail("epoll_ctl");
  }
  std::array<epoll_event, 32> ready{};
  // No timeout becomes -1, an unlimited wait, and a negative one such as -5 ms becomes 0.
  const int wait_ms = timeout ? static_cast<int>(std::max<std::int64_t>(timeout->count(), 0)) : -1;
  const int n = epoll_wait(epoll_, ready.data(), static_cast<int>(ready.size()), wait_ms);
  if (n < 0) {
    // An interrupted wait counts as a round in which nothing was ready.
    if (errno == EINTR) return;
    fail("epoll_wait");
  }
  for (int i = 0; i < n; ++i) {
    const Id id = ready[static_cast<std::size_t>(i)].data.u64;
    const std::uint32_t events = ready[static_cast<std::size_t>(i)].events;
    if (id == kWakeId) {
      // Without this the wake-up would stay readable and end every later wait at once.
      wake_.consume();
      continue;
    }
    if (auto source = sources_.find(id); source != sources_.end()) {
      source->second->dispatch(events);
      continue;
    }
    // An earlier callback of this round may have cancelled this one.
    auto it = entries_.find(id);
    if (it == entries_.end()) continue;
    // Copied because cancelling, here or inside the callback, destroys the entry that holds the
    // function.
    auto callback = it->second.callback;
    if (it->second.one_shot) cancel(id);
    callback(events);
  }
}

void Reactor::run_until(const std::function<bool()>& done) {
  while (!done()) run_once(std::nullopt);
}

}  // namespace dbus_layer

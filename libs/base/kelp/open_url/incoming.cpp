/*
 * Keeps the process's one registry of link listeners behind a poisoning lock. Whichever function
 * takes the lock checks for poisoning before it touches a field, and listeners are called with the
 * lock released.
 */
#include "kelp/open_url/incoming.h"

#include <utility>
#include <vector>

#include "base/fatal.h"
#include "base/poison_lock.h"

namespace kelp::open_url::incoming {
namespace {

struct IncomingUrls {
  std::vector<std::pair<std::uint64_t, Listener>> listeners;
  std::optional<std::vector<std::string>> pending;
  std::uint64_t next_id = 0;
  bool accepting = false;  // only a platform source opens it
};

base::PoisonLock<IncomingUrls>& incoming_urls() {
  static base::PoisonLock<IncomingUrls> registry;
  return registry;
}

// A holder that ended abnormally left the registry in an unknown state.
void stop_if_poisoned(const base::PoisonLock<IncomingUrls>::Guard& registry) {
  if (registry.poisoned()) base::fatal("called `Result::unwrap()` on an `Err` value");
}

}  // namespace

std::optional<Subscription> listen(Listener listener) {
  if (!listener) return std::nullopt;
  std::vector<std::string> arrived;
  Subscription subscription;
  {
    auto registry = incoming_urls().lock();
    stop_if_poisoned(registry);
    if (!registry->accepting) return std::nullopt;
    subscription.id = registry->next_id++;
    registry->listeners.emplace_back(subscription.id, listener);
    // Taking the queue out leaves none behind, so the first listener gets the waiting links and a
    // later one doesn't get them again.
    arrived = std::exchange(registry->pending, std::nullopt).value_or(std::vector<std::string>{});
  }
  // Runs after the guard's scope has ended, so a listener that calls back into this registry
  // doesn't wait on a lock its own thread holds.
  for (const std::string& url : arrived) (*listener)(url);
  return subscription;
}

void clear() {
  auto registry = incoming_urls().lock();
  stop_if_poisoned(registry);
  registry->pending.reset();
  if (registry->accepting && registry->listeners.empty()) registry->accepting = false;
}

void prepare() {
  const auto registry = incoming_urls().lock();
  stop_if_poisoned(registry);
}

}  // namespace kelp::open_url::incoming

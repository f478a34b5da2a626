/*
 * Moves the billing state when a page is asked for or a checkout is abandoned, leaving the slow
 * request to a detached thread that reports through the event channel.
 */
#include "base/detached_thread.h"
#include "history/local_store.h"
#include "history/store_workers.h"

namespace talvo::history {

void LocalStore::open_billing_page(BillingKind kind) {
  if (!stats_) return;  // no account service
  if (std::holds_alternative<billing::Opening>(billing_)) return;  // one request at a time
  billing_ = billing::Opening{};
  const bool portal = kind == BillingKind::portal;
  // The worker owns copies of everything it needs; the generation travels with its answer.
  base::spawn_detached([client = stats_->client, account = stats_->account, events = events_tx_, portal,
                        generation = stats_generation_]() mutable {
    worker::billing_page(std::move(client), std::move(account), std::move(events), portal, generation);
  });
  ++revision_;
}

void LocalStore::cancel_checkout() {
  if (!std::holds_alternative<billing::AwaitingPurchase>(billing_)) return;
  billing_ = billing::Idle{};
  ++revision_;
}

}  // namespace talvo::history

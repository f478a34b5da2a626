#include "kelp/runtime/live/live_cell.h"

namespace kelp::runtime::live {

namespace {
std::atomic<std::uint64_t> next_cell_id{1};
}

LiveCell::LiveCell() : id_(next_cell_id.fetch_add(1)) {}

LiveCell::~LiveCell() {
  Node* node = head_.load(std::memory_order_acquire);
  while (node != nullptr) {
    std::unique_ptr<Node> owned(node);
    node = node->next;
  }
}

std::shared_ptr<LiveSubscription> LiveCell::subscribe(const std::shared_ptr<WakeHandle>& handle) const {
  for (Node* n = head_.load(std::memory_order_acquire); n != nullptr; n = n->next) {
    const std::weak_ptr<WakeHandle>& h = n->sub->handle;
    if (!h.owner_before(handle) && !handle.owner_before(h)) {
      n->sub->in_use.store(1, std::memory_order_release);
      return n->sub;
    }
  }
  auto sub = std::make_shared<LiveSubscription>();
  sub->handle = handle;
  sub->cell_id = id_;
  auto node = std::make_unique<Node>();
  node->sub = sub;
  node->next = head_.load(std::memory_order_acquire);
  while (!head_.compare_exchange_weak(node->next, node.get(), std::memory_order_acq_rel, std::memory_order_acquire)) {
  }
  static_cast<void>(node.release());
  return sub;
}

std::size_t LiveCell::subscriber_count() const {
  std::size_t n = 0;
  for (Node* node = head_.load(std::memory_order_acquire); node != nullptr; node = node->next) ++n;
  return n;
}

void LiveCell::notify() const {
  for (Node* n = head_.load(std::memory_order_acquire); n != nullptr; n = n->next) {
    if (n->sub->in_use.load(std::memory_order_acquire) == 0) continue;
    if (const std::shared_ptr<WakeHandle> h = n->sub->handle.lock()) h->request();
  }
}

}  // namespace kelp::runtime::live

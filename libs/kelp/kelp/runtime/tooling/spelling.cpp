/*
 * Hands out the thread's spelling cache one borrow at a time: borrow_mut sets a flag that the
 * Borrow destructor clears, and a second borrow in between is fatal.
 */
#include "kelp/runtime/tooling/spelling.h"

#include "base/fatal.h"

namespace kelp::runtime::tooling {
namespace {

enum class SlotState : std::uint8_t { Unset, Alive, Destroyed };

// Kept outside Slot so that it can still be read after the slot's destructor has run at thread
// exit.
thread_local SlotState slot_state = SlotState::Unset;

struct Slot {
  SpellingCache cache;
  Slot() { slot_state = SlotState::Alive; }
  ~Slot() { slot_state = SlotState::Destroyed; }
};

SpellingCache& thread_cache() {
  if (slot_state == SlotState::Destroyed) {
    base::fatal("cannot access a Thread Local Storage value during or after destruction");
  }
  thread_local Slot slot;
  return slot.cache;
}

}  // namespace

SpellingCache::Borrow SpellingCache::borrow_mut() {
  SpellingCache& cache = thread_cache();
  if (cache.borrowed_) base::fatal("RefCell already borrowed");
  cache.borrowed_ = true;
  return Borrow(&cache);
}

SpellingCache::Borrow::~Borrow() { cache_->borrowed_ = false; }

void learn_spelling(std::string_view /*word*/) {
  SpellingCache::Borrow cache = SpellingCache::borrow_mut();
  cache.entries().clear();
}

}  // namespace kelp::runtime::tooling

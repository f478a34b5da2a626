/*
 * Checks when a guard leaves the mark: an exception that ends its holder does, while one already
 * in flight when the guard was taken does not.
 */
#include "base/poison_lock.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <thread>

namespace base {
namespace {

TEST(PoisonLock, AHolderEndedByAnExceptionMarksTheValueButLeavesTheLockUsable) {
  PoisonLock<std::string> lock("kept");
  { *lock.lock() += " and changed"; }
  EXPECT_FALSE(lock.poisoned()) << "a holder that ends normally leaves no mark";

  try {
    auto guard = lock.lock();
    *guard += " halfway";
    throw std::runtime_error("the holder fails");
  } catch (const std::runtime_error&) {
  }
  EXPECT_TRUE(lock.poisoned());
  // Locking from a second thread shows that the mutex is free for others and that they see the
  // mark.
  std::thread([&] {
    auto guard = lock.lock();  // no deadlock: the failed holder released it
    EXPECT_TRUE(guard.poisoned());
    EXPECT_EQ(*guard, "kept and changed halfway");
  }).join();
}

TEST(PoisonLock, AGuardTakenWhileAnotherExceptionIsInFlightIsJudgedByItsOwnEnd) {
  PoisonLock<int> lock(1);
  struct Cleanup {
    PoisonLock<int>& lock;
    ~Cleanup() {
      // The guard counts one uncaught exception when taken and still one at its end, so it sets no
      // mark.
      auto guard = lock.lock();  // taken and released during unwinding, without failing itself
      *guard = 2;
    }
  };
  try {
    Cleanup cleanup{lock};
    throw std::runtime_error("unrelated");
  } catch (const std::runtime_error&) {
  }
  EXPECT_FALSE(lock.poisoned());
  EXPECT_EQ(*lock.lock(), 2);
}

}  // namespace
}  // namespace base

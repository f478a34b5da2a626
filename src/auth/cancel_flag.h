#pragma once
// The cancellation flag of one sign-in attempt, shared between the worker that
// runs it and whoever may cancel it, with a process-wide sequence number that
// tells attempts apart.

#include <atomic>
#include <cstdint>
#include <memory>

namespace talvo::auth {

class CancelFlag {
 public:
  CancelFlag();

  void cancel() const { flag_->store(true); }
  bool is_set() const { return flag_->load(); }
  std::uint64_t sequence() const { return sequence_; }
  const std::atomic<bool>& flag() const { return *flag_; }

 private:
  std::shared_ptr<std::atomic<bool>> flag_;
  std::uint64_t sequence_;
};

}  // namespace talvo::auth

/*
 * Each post or take holds a flag for the whole call, and a second access that finds it set ends
 * the program.
 */
#include "kelp/runtime/events/inbox.h"

#include <utility>

#include "base/fatal.h"

namespace kelp::runtime {

class Inbox::Borrow {
 public:
  explicit Borrow(bool& flag) : flag_(flag) {
    if (flag_) base::fatal("already borrowed");
    flag_ = true;
  }
  // Runs on scope exit, after take() has built its return value.
  ~Borrow() { flag_ = false; }
  Borrow(const Borrow&) = delete;
  Borrow& operator=(const Borrow&) = delete;

 private:
  bool& flag_;
};

void Inbox::post(InboxRecord record) {
  const Borrow borrow(borrowed_);
  records_.push_back(std::move(record));
}

std::vector<InboxRecord> Inbox::take() {
  const Borrow borrow(borrowed_);
  return std::exchange(records_, {});
}

}  // namespace kelp::runtime

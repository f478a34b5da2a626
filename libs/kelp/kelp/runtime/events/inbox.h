#pragma once
// Records that other parts of the application post to a window (finished
// drags by element key), drained by every frame. Shared on the UI thread by
// the hosts that post; a nested access while a take or post runs is a broken
// invariant and stops the program.

#include <string>
#include <vector>

namespace kelp::runtime {

struct InboxRecord {
  std::string key;
  bool flag = false;
};

class Inbox {
 public:
  void post(InboxRecord record);
  // Every record, leaving the inbox empty.
  std::vector<InboxRecord> take();
  bool empty() const { return records_.empty(); }

 private:
  class Borrow;
  std::vector<InboxRecord> records_;
  bool borrowed_ = false;
};

}  // namespace kelp::runtime

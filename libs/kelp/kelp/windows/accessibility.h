#pragma once
// The accessibility glue of one window or overlay. The adapter that speaks to
// screen readers runs on its own thread: it leaves action requests and its
// activation in a shared inbox and wakes the window. On the UI thread the
// host drains the inbox into the runtime (events) and, after a step, hands the
// adapter the runtime's tree update (update).

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/poison_lock.h"

namespace kelp::windows::accessibility {

// One request of an assistive technology: focus, click, reveal and the others.
struct ActionRequest {
  std::string action;  // the action's name, as logged
  std::uint64_t target = 0;
  std::optional<std::string> data;
};

struct InboxContents {
  std::vector<ActionRequest> requests;
  bool activated = false;
  bool deactivated = false;
};

// Shared between the adapter's thread and the UI thread.
using Inbox = base::PoisonLock<InboxContents>;

// Moves the requests and both flags out, leaving them empty; a broken lock
// yields nothing.
InboxContents take_inbox(Inbox& inbox);

// The runtime's accessibility record: present only while a client listens.
struct TreeState {
  std::vector<std::uint64_t> sent_nodes;
  std::string name;
  bool full_update = true;
  std::uint64_t bookkeeping = 0;
};

// An update of the tree, as the adapter forwards it.
struct TreeUpdate {
  std::size_t node_count = 0;
};

// What the glue reaches of the window's runtime and adapter.
struct Window {
  std::optional<TreeState>& state;
  // Performs or queues one request; true when it was queued.
  std::function<bool(const ActionRequest&)> perform;
  // The changed part of the tree (all of it after a full-update flag); none
  // without a state or when nothing changed.
  std::function<std::optional<TreeUpdate>(std::optional<TreeState>&)> build;
  // Forwards an update to the platform while a client listens.
  std::function<void(TreeUpdate)> forward;
};

// Whether accessibility lines are printed: `KELP_A11Y_LOG` set to anything
// but "0", read once per process.
bool logging();

class Glue {
 public:
  explicit Glue(std::shared_ptr<Inbox> inbox, bool log = logging()) : inbox_(std::move(inbox)), log_(log) {}

  // Drains the inbox and acts on it; true when a request was queued.
  bool handle_events(Window window, std::string_view title);
  // Builds the tree update and gives it to the adapter.
  void push_update(Window window);

  const std::shared_ptr<Inbox>& inbox() const { return inbox_; }

 private:
  std::shared_ptr<Inbox> inbox_;
  bool log_;
  bool events_ran_ = false;
  bool update_ran_ = false;
};

}  // namespace kelp::windows::accessibility

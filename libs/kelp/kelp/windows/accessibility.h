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
#include "kelp/a11y/actions.h"
#include "kelp/a11y/update.h"

namespace kelp::windows::accessibility {

struct InboxContents {
  std::vector<a11y::actions::Request> requests;
  bool activated = false;
  bool deactivated = false;
};

// Shared between the adapter's thread and the UI thread.
using Inbox = base::PoisonLock<InboxContents>;

// Moves the requests and both flags out, leaving them empty; a broken lock
// yields nothing.
InboxContents take_inbox(Inbox& inbox);

// What the glue reaches of the window: its runtime, the runtime's
// accessibility state (present only while a client listens) and the
// adapter's update call.
struct Window {
  runtime::Runtime& rt;
  std::optional<a11y::tree::TreeState>& state;
  std::function<void(const a11y::tree::TreeUpdate&)> forward;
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
  // The overlay's form: both halves in one call; the result of the first.
  bool handle_and_push(Window window, std::string_view title);

  const std::shared_ptr<Inbox>& inbox() const { return inbox_; }

 private:
  std::shared_ptr<Inbox> inbox_;
  bool log_;
  // Set by the first use of either half, which releases a state left from
  // before the glue existed. One flag for both: a state that an activation
  // created before the first update must survive that update.
  bool used_ = false;
};

}  // namespace kelp::windows::accessibility

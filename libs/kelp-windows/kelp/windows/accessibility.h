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
#include "kelp/a11y/atspi/adapter.h"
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

// The adapter's handler of one window: on the adapter's thread it leaves
// what it learns in the inbox, then calls `wake` so that the host drains it.
std::unique_ptr<a11y::atspi::Handler> inbox_handler(std::shared_ptr<Inbox> inbox, std::function<void()> wake);

// What a window or overlay host holds for accessibility: the inbox, the
// glue, the adapter while the platform window exists, and the runtime's
// tree state (present only while a client listens).
class HostAccessibility {
 public:
  // `wake` asks the host's loop to wake it for the accessibility kind; it is
  // called from the adapter's thread.
  explicit HostAccessibility(std::function<void()> wake, bool log = logging());

  // Starts the adapter (once; later calls keep the running one).
  void open(std::string title);
  // Stops the adapter; the published tree leaves the bus.
  void close() { adapter_.reset(); }
  // The window's place and focus, kept for an adapter made later.
  void set_frame(a11y::atspi::Frame frame);
  bool is_open() const { return adapter_ != nullptr; }

  bool handle_events(runtime::Runtime& rt, std::string_view title) { return glue_.handle_events(window(rt), title); }
  void push_update(runtime::Runtime& rt) { glue_.push_update(window(rt)); }
  bool handle_and_push(runtime::Runtime& rt, std::string_view title) {
    return glue_.handle_and_push(window(rt), title);
  }
  const std::optional<a11y::tree::TreeState>& state() const { return state_; }

 private:
  Window window(runtime::Runtime& rt);

  std::function<void()> wake_;
  std::shared_ptr<Inbox> inbox_ = std::make_shared<Inbox>();
  Glue glue_;
  std::optional<a11y::tree::TreeState> state_;
  a11y::atspi::Frame frame_;
  std::unique_ptr<a11y::atspi::Adapter> adapter_;
};

}  // namespace kelp::windows::accessibility

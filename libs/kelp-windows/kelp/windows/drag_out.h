#pragma once
// The finished drags out of one runtime: the host hands a drag-out to the
// platform drag (none leaves this application: every one ends cancelled), its
// outcome comes back here, and the runtime's next full frame delivers one
// drag end per entry, in arrival order. UI thread only.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "kelp/input/dispatch/payloads.h"
#include "kelp/windows/drag_image.h"

namespace kelp::runtime {
class Runtime;
}  // namespace kelp::runtime

namespace kelp::windows {

struct DragOutcomeEntry {
  std::string key;  // the dragged element's key path
  input::DragOutcome outcome = input::DragOutcome::cancelled;
  bool operator==(const DragOutcomeEntry&) const = default;
};

class DragOutHost {
 public:
  void append(DragOutcomeEntry entry) { outcomes_.push_back(std::move(entry)); }
  bool has_outcomes() const { return !outcomes_.empty(); }
  // Queues a drag end for each outcome into `rt`, oldest first, and forgets them.
  void deliver(runtime::Runtime& rt);

 private:
  std::vector<DragOutcomeEntry> outcomes_;
};

// What a drag's completion needs: which element, whose outcome list, and
// the host's waker (may be empty).
struct DragCompletion {
  std::string key;
  std::shared_ptr<DragOutHost> host;
  std::function<void()> waker;
};

// The drag's end: records the outcome and wakes the host.
void drag_out_done(DragCompletion completion, input::DragOutcome outcome);

// The platform drag start, with the dragged element's picture when the host
// could make one: no drag leaves the application, so every one ends at once,
// cancelled, and the picture is released.
void begin_drag_out(DragCompletion completion, std::optional<drag_out::DragImage> image = std::nullopt);

}  // namespace kelp::windows

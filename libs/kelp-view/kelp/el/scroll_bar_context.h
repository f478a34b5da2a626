#pragma once
// What a window tells the scroll bars of its view while the view is built:
// which window it is and how its scroll bars show. Published per thread for
// the length of a build; outside one there is none.

#include <cstdint>
#include <optional>

namespace kelp::el {

enum class ScrollBarMode : std::uint8_t { Automatic = 0, WhenScrolling = 1, Always = 2 };

struct ScrollBarContext {
  std::uint64_t window = 0;
  ScrollBarMode mode = ScrollBarMode::WhenScrolling;
  bool automatic_hides = true;      // in automatic mode the bars hide when idle
  bool track_click_jumps = false;   // a press on the track moves the thumb there
};

// The context of the build running on this thread, if any (none once the
// thread's slot is destroyed).
std::optional<ScrollBarContext> scroll_bar_context();

// Publishes `context` until destroyed, restoring the one before it. Installing
// one after the thread's slot was destroyed, as a build started from another
// thread-local value's teardown would, stops the program.
class ScrollBarContextScope {
 public:
  explicit ScrollBarContextScope(ScrollBarContext context);
  ~ScrollBarContextScope();
  ScrollBarContextScope(const ScrollBarContextScope&) = delete;
  ScrollBarContextScope& operator=(const ScrollBarContextScope&) = delete;

 private:
  std::optional<ScrollBarContext> previous_;
};

}  // namespace kelp::el

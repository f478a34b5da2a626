#pragma once
// The presses that multiple clicks and text fields depend on: how a press
// counts against the one before it, the field steps waiting for the dispatch,
// the last press on a field and the field an active press is on. Window
// points; times on the runtime clock in seconds.

#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <string_view>

#include "kelp/el/shape.h"

namespace kelp::window_state {

using el::Point;

// A press turns into a drag beyond this distance on either axis.
inline constexpr float kSlop = 4.0f;
inline constexpr double kDoublePressInterval = 0.5;

// A press remembered for counting the next one.
struct PressMemory {
  std::string key;
  double time = 0.0;
  Point point;
  std::uint32_t count = 0;

  // The same element again, soon enough and close enough to count as a repeat.
  bool repeated_by(std::string_view at, double now, Point p, double interval) const;
};

// The count of a press at `key`: one more than the remembered press it
// repeats, else 1.
std::uint32_t press_count(const std::optional<PressMemory>& last, std::string_view key, double now, Point p,
                          double interval);

enum class EditPhase : std::uint8_t { press = 0, shift_press = 1, drag = 2, ended = 3 };

// One pointer step over a text field, waiting for the dispatch.
struct EditPointerEntry {
  std::string key;
  EditPhase phase = EditPhase::press;
  std::uint8_t count = 1;
};

struct PressTracker {
  std::deque<EditPointerEntry> pending;
  std::optional<PressMemory> last;    // the last press on a field, counting toward double and triple presses
  std::optional<std::string> target;  // the field under the active press
  bool active = false;                // a press in a field is held

  // Records a press in the field `key` and returns its click count, at most
  // 3; an extending press counts 1 and starts no sequence.
  std::uint8_t press(const std::string& key, double now, Point p, double interval, bool extend);
  // Focus moved to `key` (none: nowhere): a last press elsewhere no longer
  // counts, and the drags of a press whose field lost the focus end.
  void set_keys(const std::optional<std::string>& key);
  // Forgets everything but the queue, whose drags end.
  void reset();
  // The active press no longer selects: its queued drags end.
  void cancel_target();
  // Takes the front step when it belongs to `key`.
  std::optional<EditPointerEntry> take(std::string_view key);

 private:
  void end_drags();
};

}  // namespace kelp::window_state

/*
 * Opens a microphone on a background thread before it is needed and hands it over on request.
 * aim_capture_ahead records the selection, capture_ahead opens it, and take_capture_ahead collects
 * the result, all through one slot guarded by its mutex.
 */
#include "audio/capture_ahead.h"

#include <condition_variable>
#include <mutex>
#include <thread>
#include <utility>

#include "audio/microphone.h"

namespace talvo::audio {
namespace {

using Opened = std::expected<Microphone, base::Error>;

struct AheadSlot {
  std::mutex lock;
  std::condition_variable done;
  std::optional<InputDevice> aimed;
  // True from the start of an opening until its result is stored; it allows only one opening at a
  // time.
  bool opening = false;
  std::optional<InputDevice> opened_for;  // the selection of `opened`
  std::optional<Opened> opened;
};

AheadSlot& slot() {
  static AheadSlot s;
  return s;
}

}  // namespace

void warm_capture_path() {
  std::thread([] { (void)alsa::default_input_device(); }).detach();
}

void aim_capture_ahead(const std::optional<InputDevice>& selection) {
  std::lock_guard guard(slot().lock);
  if (slot().aimed != selection) slot().aimed = selection;
}

void capture_ahead() {
  std::optional<Opened> untaken;
  std::optional<InputDevice> selection;
  {
    std::lock_guard guard(slot().lock);
    if (slot().opening) return;
    slot().opening = true;
    untaken = std::exchange(slot().opened, std::nullopt);
    selection = slot().aimed;
  }
  untaken.reset();  // closes a microphone that no press took, outside the lock
  std::thread([selection = std::move(selection)] {
    Opened opened = open_microphone(selection);
    {
      std::lock_guard guard(slot().lock);
      slot().opened_for = selection;
      slot().opened = std::move(opened);
      slot().opening = false;
    }
    // Notified after the lock is released, so a woken waiter can take it at once.
    slot().done.notify_all();
  }).detach();
}

// Waits for an opening in progress. A result for another selection is discarded; a failed opening
// for this one is returned with its error.
std::optional<Opened> take_capture_ahead(const std::optional<InputDevice>& selection) {
  std::optional<Opened> taken;
  std::optional<InputDevice> opened_for;
  {
    std::unique_lock guard(slot().lock);
    slot().done.wait(guard, [] { return !slot().opening; });
    taken = std::exchange(slot().opened, std::nullopt);
    opened_for = std::exchange(slot().opened_for, std::nullopt);
  }
  if (!taken || opened_for != selection) return std::nullopt;
  return taken;
}

}  // namespace talvo::audio

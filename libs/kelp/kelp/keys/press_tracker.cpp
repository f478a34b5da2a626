/*
 * Drops the remembered click and pressed field when focus moves to another key, then has the
 * pointer queue end its edit drags.
 */
#include "kelp/keys/press_tracker.h"

#include "kelp/input/pointer/queue.h"

namespace kelp::keys::press_tracker {

void set_keys(input::PointerState& ptr, const std::optional<std::string>& key) {
  // A click record with an empty key survives every focus move.
  if (ptr.edit_click && !ptr.edit_click->key.empty() && key != ptr.edit_click->key) ptr.edit_click.reset();
  if (!ptr.edit_press_key || key == ptr.edit_press_key) return;
  ptr.edit_press_key.reset();
  input::pointer::end_edit_drags(ptr);
}

}  // namespace kelp::keys::press_tracker

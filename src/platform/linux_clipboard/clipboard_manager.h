#pragma once
// Handing the clipboard this program serves to a clipboard manager before the
// program ends: the SAVE_TARGETS conversion of the CLIPBOARD_MANAGER selection,
// which a manager answers once it has copied the contents and serves them itself.

#include <xcb/xcb.h>

#include <chrono>
#include <expected>
#include <span>

#include "base/error.h"

namespace talvo::platform {

enum class ManagerHandOff {
  not_owner,   // CLIPBOARD is not served by this program: nothing to hand over
  no_manager,  // nobody owns CLIPBOARD_MANAGER
  saved,       // the manager answered that it keeps the contents
  refused,     // the manager answered that it could not
  no_answer,   // the manager did not answer within the limit
};

// How long the program waits for the manager at exit, as long as the other exit steps.
inline constexpr std::chrono::milliseconds kManagerWait = std::chrono::seconds(2);

// Asks the clipboard manager, if one runs, to save `targets` of CLIPBOARD and
// waits for its answer at most `limit`. The owner keeps serving meanwhile.
std::expected<ManagerHandOff, base::Error> ask_manager_to_save(std::span<const xcb_atom_t> targets,
                                                               std::chrono::nanoseconds limit);

}  // namespace talvo::platform

/*
 * Words the messages for a snapshot that ran out of its byte or time budget.
 */
#include "platform/linux_clipboard/snapshot_budget.h"

namespace talvo::platform {

std::string SnapshotBudgetSpent::message() const {
  return budget == Budget::bytes ? "the clipboard held more than a paste keeps"
                                 : "the clipboard took longer to read than a paste waits";
}

// The limits are taken from the constants, bytes shifted down to MiB and the wait cut to whole
// seconds. Time spent with 3 of 7 kept ends in "since reading the rest would have taken longer
// than 4 s."
std::string snapshot_stopped_sentence(SnapshotBudgetSpent::Budget budget, std::size_t kept, std::size_t listed) {
  const std::string why =
      budget == SnapshotBudgetSpent::Budget::bytes
          ? "the rest would have passed the " + std::to_string(kSnapshotBytes >> 20) + " MiB a paste keeps"
          : "reading the rest would have taken longer than " +
                std::to_string(std::chrono::duration_cast<std::chrono::seconds>(kSnapshotWait).count()) + " s";
  return "Talvo kept " + std::to_string(kept) + " of the clipboard's " + std::to_string(listed) +
         " formats while pasting, since " + why + ".";
}

}  // namespace talvo::platform

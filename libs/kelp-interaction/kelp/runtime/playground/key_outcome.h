#pragma once
// What the playground's key handler answers for a key; the key dispatch acts on it.

#include <cstdint>
#include <variant>

#include "kelp/runtime/tx_requests.h"

namespace kelp::runtime::playground {

struct Pass {};         // the handler does not take the key
struct Handled {};      // the key is consumed
struct EnterSide {};    // the focus moves into the side column
struct EnterStage {};   // the keys go to the stage
struct FocusFilter {};  // the focus moves to the filter field
struct LeaveToList {};  // the focus goes back to the list
struct MoveInSide {
  std::int32_t step = 0;  // within the side column's controls
};

using KeyOutcome =
    std::variant<Pass, Handled, PlaygroundRequest, EnterSide, EnterStage, FocusFilter, LeaveToList, MoveInSide>;

}  // namespace kelp::runtime::playground

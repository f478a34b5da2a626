#pragma once
// One frame of a scroll container's horizontal motion. An animated offset
// request leaves a target that a spring settles on; a fling leaves a velocity
// that decays exponentially and stops at either end of the range. Horizontal
// wheel scrolling moves the offset at once and leaves neither. The spring and
// the glide of one axis serve the vertical motion too.

#include <optional>

#include "kelp/commit/scroll_requests.h"
#include "kelp/runtime/tx_requests.h"

namespace kelp::input::scroll_x {

// The spring of a request that names none.
inline constexpr runtime::SpringSpec kSettleSpring{.duration = 0.32f, .bounce = 0.0f};

// One settle-spring step of `dt` seconds toward `target`; true once the axis has come
// to rest there (its target and velocity are then cleared). The vertical axis shares
// it, with the range's end as its target when none is set.
bool settle(commit::scroll_requests::AxisScroll& axis, double target, runtime::SpringSpec spring, float dt);

// One momentum step of `dt` seconds; true while the axis was fast enough to move.
// Momentum stops at either end of [0, max].
bool glide(commit::scroll_requests::AxisScroll& axis, float dt);

// Advances `axis` by `dt` seconds: the settle spring (with the container's
// `spring`, else the default) while a target is set, else the momentum of its
// velocity. The offset ends inside [0, max].
void advance(commit::scroll_requests::AxisScroll& axis, const std::optional<runtime::SpringSpec>& spring, float dt);

// A spring or momentum still moves the axis.
bool moving(const commit::scroll_requests::AxisScroll& axis);

}  // namespace kelp::input::scroll_x

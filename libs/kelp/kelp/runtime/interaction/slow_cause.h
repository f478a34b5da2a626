#pragma once
// Why a slow interaction was slow: the frame clock decides it, the interaction
// summary and the exporter carry it.

#include <cstdint>
#include <string_view>

namespace kelp::runtime::interaction {

enum class SlowCause : std::uint8_t { cpu = 0, blocked = 1, scheduler_wait = 2, queued = 3 };

std::string_view text_of(SlowCause cause);

}  // namespace kelp::runtime::interaction

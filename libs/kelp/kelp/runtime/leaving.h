#pragma once
// Whether a retained node is on its way out: it or one of its ancestors is
// leaving while its exit motion runs.

#include <cstdint>

namespace kelp::runtime {

struct Runtime;

bool in_leaving_subtree(const Runtime& rt, std::uint32_t node);

}  // namespace kelp::runtime

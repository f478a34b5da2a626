#pragma once
// How many processors the system lets this process run on.

#include <optional>

namespace base {

// The processors of the process's affinity mask; none when the system does
// not say.
std::optional<unsigned> available_processors();

}  // namespace base

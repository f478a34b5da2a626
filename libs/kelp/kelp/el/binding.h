#pragma once
// A binding entry: a source that other threads may also hold (counted
// atomically) and the kind and parameters by which the commit reads it.

#include <array>
#include <cstdint>
#include <memory>

namespace kelp::el {

struct Binding {
  std::shared_ptr<const void> source;
  std::uint8_t kind = 0;
  std::array<float, 4> params{};
};

}  // namespace kelp::el

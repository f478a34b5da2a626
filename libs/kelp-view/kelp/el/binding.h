#pragma once
// A binding entry: a live source that other threads may also hold (counted
// atomically), the property it drives and how the property moves. The
// runtime keeps what it last read of the source beside it.

#include <cstdint>
#include <memory>
#include <optional>

#include "kelp/runtime/live/binding_source.h"
#include "kelp/runtime/tx_requests.h"

namespace kelp::el {

struct Binding {
  std::shared_ptr<const runtime::live::BindingSource> source;
  // 0 opacity, 1 offset, 2 scale, 3 fill colour, 4 frame, 5 blur, 6 property 95.
  std::uint8_t kind = 0;
  std::optional<runtime::SpringSpec> spring;
  // The second leg of a two-point motion; for one-lane properties also the
  // spring used when the value falls.
  std::optional<runtime::SpringSpec> second_spring;
  runtime::live::SampleState state;
};

}  // namespace kelp::el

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

// The property a binding drives: a motion property of the element, or its frame.
enum class BoundProperty : std::uint8_t { opacity = 0, offset = 1, scale = 2, fill = 3, frame = 4, blur = 5, trim = 6 };

struct Binding {
  std::shared_ptr<const runtime::live::BindingSource> source;
  BoundProperty kind = BoundProperty::opacity;
  std::optional<runtime::SpringSpec> spring;
  // The second leg of a two-point motion; for one-lane properties also the
  // spring used when the value falls.
  std::optional<runtime::SpringSpec> second_spring;
  runtime::live::SampleState state;
};

}  // namespace kelp::el

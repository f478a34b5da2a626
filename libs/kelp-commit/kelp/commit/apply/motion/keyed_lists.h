#pragma once
// The paint data kept for the elements in flight beside the list of those elements:
// the landings the paint samples (each keyed by its node) and the nodes drawn without
// a clip. Whenever the list of elements in flight changes, the apply and the paint
// pass keep both lists in step with it, so that the data of elements that are gone
// is dropped.

#include <cstdint>
#include <span>
#include <vector>

#include "kelp/runtime/motion/flight_record.h"

namespace kelp::commit::apply::motion {

struct SettleEntry;

struct KeyedLists {
  std::vector<runtime::motion::FlightRecord>& records;
  std::vector<std::uint64_t>& keys;

  // Keeps the entries of both lists whose key is the key of an entry of `reference`,
  // in their order; an empty reference empties both.
  void retain_listed(std::span<const SettleEntry> reference);
};

}  // namespace kelp::commit::apply::motion

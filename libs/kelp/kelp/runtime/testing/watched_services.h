#pragma once
// Services that behave as the minimal ones and write down every call a frame
// makes, with what the frame handed them; tests read the order and steer the
// answers (handler results, virtual lists that keep re-windowing, layout reads).

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "kelp/runtime/services_minimal.h"

namespace kelp::runtime::testing {

struct FrameWatch {
  std::vector<std::string> log;            // service calls in order
  std::vector<double> paint_clocks;        // the clock at each paint: one per sub-frame
  std::vector<std::uint16_t> commit_reasons;  // `commit_reasons` at each commit
  std::vector<std::string> routed;         // "<kind>@<paint count>" per routed event
  // The handler result of an event; false when unset.
  std::function<bool(const InputEvent&)> handler_changes;
  bool rewindow = false;          // some virtual list needs a new window
  bool builder_rewindow = false;  // a builder list still re-windows after paint
  bool reads_queued = false;
  std::function<bool()> answer_reads;  // whether answering changed an answer
  bool scroll_motion = false;
  bool animations = false;  // what paint answers
};

Services watched_services(FrameWatch& watch);

}  // namespace kelp::runtime::testing

#pragma once
// An input script's JSON expanded into timed records: one written event
// often becomes several (a tap is a move, a press and a release 80 ms later).

#include <expected>
#include <string>
#include <vector>

#include "json/value.h"
#include "kelp/tooling/mark_time.h"
#include "kelp/tooling/script/script_event.h"

namespace kelp::tooling::script {

// The records sorted by time, records of equal time in the order they were
// made; or the message that ends the run.
std::expected<std::vector<ScriptEvent>, std::string> parse(const json::Value& events);

// The script's marks in time order, for "--at" and "--start".
std::vector<Mark> marks_of(const std::vector<ScriptEvent>& events);

}  // namespace kelp::tooling::script

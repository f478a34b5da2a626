#pragma once
// The script file of "--script": read and parsed as JSON, its events taken
// from the top-level array or from an object's "events" member, expanded.

#include <expected>
#include <optional>
#include <string>
#include <vector>

#include "json/value.h"
#include "kelp/tooling/frame_plan.h"
#include "kelp/tooling/script/script_event.h"
#include "kelp/tooling/tooling_args.h"

namespace kelp::tooling::script {

// The file's JSON; none without "--script". A file that cannot be read or
// holds no valid JSON ends the process with "{path}: {error}".
std::optional<json::Value> read_file(const ToolingArgs& options);
// The same with the message returned.
std::expected<json::Value, std::string> read_json(const std::string& path);

// The expanded events of the script's JSON: an object gives its "events"
// (none when it has no such member), any other value is used as it is.
std::expected<std::vector<ScriptEvent>, std::string> load(const json::Value& script);

// What the frame plan reads of the events.
headless::ScriptTimes script_times(const std::vector<ScriptEvent>& events);

}  // namespace kelp::tooling::script

/*
 * Turns a script path into JSON, the JSON into sorted events, and the events into the times a
 * frame plan reads. read_file wraps read_json and exits on its error, while load hands the event
 * array to parse, whose time order script_times relies on.
 */
#include "kelp/tooling/script/load.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <sstream>

#include "json/reader.h"
#include "kelp/tooling/exit_with_message.h"
#include "kelp/tooling/script/parse.h"

namespace kelp::tooling::script {

std::expected<json::Value, std::string> read_json(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::unexpected(path + ": " + std::strerror(errno));
  std::ostringstream text;
  text << in.rdbuf();
  if (in.bad()) return std::unexpected(path + ": " + std::strerror(errno));
  auto value = json::read_document(text.str(), [](json::Reader& r) { return json::Value::from_json(r); });
  if (!value) return std::unexpected(path + ": " + value.error().message());
  return std::move(*value);
}

std::optional<json::Value> read_file(const ToolingArgs& options) {
  if (!options.script) return std::nullopt;
  auto value = read_json(*options.script);
  if (!value) exit_with_message(value.error());
  return std::move(*value);
}

std::expected<std::vector<ScriptEvent>, std::string> load(const json::Value& script) {
  if (const json::Value::Object* object = script.as_object()) {
    const auto events = object->find("events");
    // A missing "events" stands for an empty array, so {"displays":[]} gives no events instead of
    // parse's complaint about the shape.
    return parse(events == object->end() ? json::Value(json::Value::Array{}) : events->second);
  }
  return parse(script);
}

headless::ScriptTimes script_times(const std::vector<ScriptEvent>& events) {
  headless::ScriptTimes times{.marks = marks_of(events), .has_events = !events.empty()};
  // The last event is the latest because parse sorted them: a last record at 1.58 s gives an end
  // of 2.58 s.
  if (!events.empty()) times.end = events.back().time + 1.0;
  // With several marks named "end" the first match counts, which is the earliest.
  const auto end = std::ranges::find(times.marks, std::string("end"), &Mark::name);
  if (end != times.marks.end()) times.end_mark = end->time;
  return times;
}

}  // namespace kelp::tooling::script

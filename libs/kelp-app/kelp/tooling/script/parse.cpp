/*
 * Expands a JSON array element by element into one list of records and sorts it by time. The first
 * element that fails ends the parse with its message, and the records made so far are dropped.
 * marks_of keeps the order of the list it is given, so it needs the sorted one to return marks in
 * time order.
 */
#include "kelp/tooling/script/parse.h"

#include <algorithm>
#include <compare>

#include "kelp/tooling/script/expand.h"
#include "kelp/tooling/script/members.h"

namespace kelp::tooling::script {
namespace {

// One written event's records: a shorthand form, else a typed one.
std::expected<void, std::string> expand_element(const json::Value& element, Records& out) {
  const double time = number_or(element, "t", 0);
  // There are three outcomes: an error, true when a shorthand form made the records, and false
  // when the element must be read by its type.
  const auto shorthand = expand_shorthand(element, time, out);
  if (!shorthand) return std::unexpected(shorthand.error());
  if (*shorthand) return {};
  return expand_typed(element, time, out);
}

}  // namespace

std::unexpected<std::string> too_many_records() {
  return std::unexpected("the script expands to more than " + std::to_string(kMostRecords) + " input records");
}

std::expected<std::vector<ScriptEvent>, std::string> parse(const json::Value& events) {
  const json::Value::Array* elements = events.as_array();
  if (elements == nullptr) return std::unexpected("script must be an array of events or {\"events\": [...]}");
  Records out;
  for (const json::Value& element : *elements) {
    if (auto expanded = expand_element(element, out); !expanded) return std::unexpected(expanded.error());
    // Checked after each element, so one that adds records without counting them first cannot let
    // the list keep growing.
    if (out.size() > kMostRecords) return too_many_records();
  }
  // A tap's move and press share one time, so the sort must be stable to keep them in order.
  // strong_order gives a total order over doubles, as a sort needs.
  std::ranges::stable_sort(out, [](const ScriptEvent& a, const ScriptEvent& b) {
    return std::strong_order(a.time, b.time) < 0;
  });
  return out;
}

std::vector<Mark> marks_of(const std::vector<ScriptEvent>& events) {
  std::vector<Mark> marks;
  for (const ScriptEvent& e : events)
    if (const auto* m = std::get_if<kind::Mark>(&e.kind)) marks.push_back({.name = m->name, .time = e.time});
  return marks;
}

}  // namespace kelp::tooling::script

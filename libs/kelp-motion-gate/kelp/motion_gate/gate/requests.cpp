/*
 * Turns "label|field|field" values into requests. Both request functions go through asked, which
 * matches the label and splits the rest, and then read frame numbers with parse_frame. They differ
 * on a bad number: a dump falls back to its defaults, while a sheet gives no request.
 */
#include "kelp/motion_gate/gate/requests.h"

#include <charconv>
#include <vector>

namespace kelp::motion_gate::gate {
namespace {

std::vector<std::string_view> fields_of(std::string_view rest) {
  std::vector<std::string_view> out;
  // The piece after the last bar is pushed too, so there is at least one field: "3|" gives "3" and
  // "".
  for (std::size_t start = 0;;) {
    const std::size_t bar = rest.find('|', start);
    out.push_back(rest.substr(start, bar == std::string_view::npos ? std::string_view::npos : bar - start));
    if (bar == std::string_view::npos) return out;
    start = bar + 1;
  }
}

// The fields after the label, when the label asks this run.
std::optional<std::vector<std::string_view>> asked(std::string_view value, std::string_view label) {
  const std::size_t bar = value.find('|');
  // A value without a bar asks nothing, even when it equals the label.
  if (bar == std::string_view::npos) return std::nullopt;
  const std::string_view wanted = value.substr(0, bar);
  if (!wanted.empty() && wanted != label) return std::nullopt;
  return fields_of(value.substr(bar + 1));
}

}  // namespace

std::optional<std::uint64_t> parse_frame(std::string_view field) {
  if (field.starts_with('+')) field.remove_prefix(1);
  if (field.empty()) return std::nullopt;
  std::uint64_t v = 0;
  const auto [end, ec] = std::from_chars(field.data(), field.data() + field.size(), v);
  // "12a" stops short of the end and a number too large for 64 bits sets ec; both give none.
  if (ec != std::errc{} || end != field.data() + field.size()) return std::nullopt;
  return v;
}

std::optional<DumpRequest> dump_request(std::string_view value, std::string_view label) {
  const auto fields = asked(value, label);
  if (!fields) return std::nullopt;
  // A missing field reads as empty, so "run|row" dumps from frame 0 with no upper bound.
  const auto field = [&](std::size_t i) { return i < fields->size() ? (*fields)[i] : std::string_view{}; };
  return DumpRequest{.selector = std::string(field(0)),
                     .from = parse_frame(field(1)).value_or(0),
                     .to = parse_frame(field(2))};
}

std::optional<SheetRequest> sheet_request(std::string_view value, std::string_view label) {
  const auto fields = asked(value, label);
  if (!fields) return std::nullopt;
  const std::optional<std::uint64_t> centre = parse_frame((*fields)[0]);
  if (!centre) return std::nullopt;
  return SheetRequest{.centre = *centre, .selector = fields->size() > 1 ? std::string((*fields)[1]) : std::string()};
}

}  // namespace kelp::motion_gate::gate

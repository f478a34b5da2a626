#pragma once
// The debugging outputs a run can ask the gate for through the environment: a text dump of
// element tracks (MOTION_GATE_DUMP) and a contact sheet (MOTION_GATE_SHEET), each
// "label|fields" and made only when its label is empty or the run's.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace kelp::motion_gate::gate {

struct DumpRequest {
  std::string selector;
  std::uint64_t from = 0;
  std::optional<std::uint64_t> to;  // none: no bound
  bool operator==(const DumpRequest&) const = default;
};

struct SheetRequest {
  std::uint64_t centre = 0;
  std::string selector;
  bool operator==(const SheetRequest&) const = default;
};

// An unsigned decimal with one optional leading '+'; none for anything else.
std::optional<std::uint64_t> parse_frame(std::string_view field);

std::optional<DumpRequest> dump_request(std::string_view value, std::string_view label);
std::optional<SheetRequest> sheet_request(std::string_view value, std::string_view label);

}  // namespace kelp::motion_gate::gate

#pragma once
// The fixed table of motion defect kinds and the record of one reported defect.

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace kelp::motion_gate {

struct DefectKind {
  std::string_view name;
  std::string_view rule;  // for people reading a report
  float threshold = 0;
};

extern const std::array<DefectKind, 27> DEFECTS;

struct Finding {
  std::string_view kind;  // a name of `DEFECTS`
  std::string subject;
  std::uint64_t frame = 0;
  std::string detail;
  bool operator==(const Finding&) const = default;
};

// A finding of an element, kept with its track until the ancestor filter has seen it.
struct Candidate {
  std::size_t track = 0;
  Finding finding;
};

namespace check {

// The kind's threshold; +infinity for a name the table does not hold.
float threshold_of(std::string_view name);

}  // namespace check

}  // namespace kelp::motion_gate

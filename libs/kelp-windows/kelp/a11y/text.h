#pragma once
// The accessible text of an element: one run per laid-out line with, per
// character, its byte length, left edge and advance, and where words begin;
// a text field's selection expressed in those runs; and the links of its text.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "kelp/a11y/node.h"
#include "kelp/a11y/tree.h"

namespace kelp::a11y::text {

struct Run {
  std::vector<std::uint8_t> character_lengths;  // capped at 255
  std::vector<float> character_positions;       // points from the run's left edge
  std::vector<float> character_widths;          // points
  std::vector<std::uint8_t> word_starts;        // character indices, the first character not listed
  std::uint32_t start = 0, end = 0;             // bytes of the text
  float x = 0, y = 0, width = 0, height = 0;    // window points
};

inline constexpr std::size_t kTextLimit = 65536;

// The runs of flat node `index`; none without a text layout or past the text limit.
std::optional<std::vector<Run>> runs(const runtime::Runtime& rt, std::uint32_t index);

struct Located {
  std::uint32_t run = 0;
  std::uint32_t character = 0;
};
// The run and character at a byte offset of the runs' text.
std::optional<Located> locate(const std::vector<Run>& runs, std::uint32_t offset);

// The link nodes under element `id`: one per link of its text that lies on screen.
std::vector<tree::Emitted> link_nodes(const runtime::Runtime& rt, std::uint32_t index, std::uint64_t id);

// The run nodes under element `id`, and on `element` its text selection.
std::vector<tree::Emitted> run_nodes(const runtime::Runtime& rt, std::uint32_t index, std::uint64_t id,
                                     node::Node& element);

}  // namespace kelp::a11y::text

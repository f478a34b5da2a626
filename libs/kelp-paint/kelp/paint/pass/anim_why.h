#pragma once
// The runtime's reasons for animating, as the paint pass assembles them.

#include <cstdint>
#include <string>
#include <vector>

namespace kelp::paint::pass {

namespace anim_why {
inline constexpr std::uint16_t TRACKS = 1u << 0;
inline constexpr std::uint16_t GROWTH = 1u << 1;
inline constexpr std::uint16_t SCROLL = 1u << 2;
inline constexpr std::uint16_t REVEAL = 1u << 3;
inline constexpr std::uint16_t LOOP = 1u << 4;
inline constexpr std::uint16_t SCALE_SETTLE = 1u << 5;
inline constexpr std::uint16_t VIDEO = 1u << 6;
inline constexpr std::uint16_t TEXT_FLIGHT = 1u << 7;
inline constexpr std::uint16_t LIVE = 1u << 8;
inline constexpr std::uint16_t VIRTUAL_FILL = 1u << 9;
}  // namespace anim_why

// The names the tooling prints, in bit order.
std::vector<std::string> anim_why_names(std::uint16_t set);

// What the pass found, for its result.
struct PassReasons {
  std::uint16_t low = 0;  // bits 0 to 3, and 8 from the scroll reports
  bool loop = false;
  bool scale_settle_builder = false;
  bool scale_settle_snap = false;
  bool video = false;
  bool text_flights = false;
  bool virtual_unfilled = false;
  bool motion = false;  // the combined motion flag
  bool events_queued = false;  // drawn-layout or visibility events of this pass
  bool live_rect_wants_frame = false;
};

struct PassResult {
  std::uint16_t why = 0;
  bool another_frame = false;
};

PassResult pass_result(const PassReasons& reasons);

}  // namespace kelp::paint::pass

#pragma once
// Why a commit runs: a 16-bit set. The bit order and the names are fixed, since
// telemetry lists the set bits by name.

#include <cstdint>
#include <string>

namespace kelp::runtime {

namespace reason {
inline constexpr std::uint16_t poll = 1u << 0;      // the application or playground tick changed state
inline constexpr std::uint16_t input = 1u << 1;     // a handler changed state while an event was routed
inline constexpr std::uint16_t layout = 1u << 2;    // a layout notification's handler changed state
inline constexpr std::uint16_t read = 1u << 3;      // a layout read's answer changed
inline constexpr std::uint16_t dirty = 1u << 4;     // `needs_commit`
inline constexpr std::uint16_t relayout = 1u << 5;  // `needs_relayout`
inline constexpr std::uint16_t settle = 1u << 6;    // `settle_pending`
inline constexpr std::uint16_t virtual_rows = 1u << 7;  // a list scrolled past its materialised rows
inline constexpr std::uint16_t route = 1u << 8;     // the commit runs before an event is routed
inline constexpr std::uint16_t instant = 1u << 9;   // a commit of the frame asked for an instant change (the frame's activity only)
}  // namespace reason

// The names of the set bits in bit order, joined by ",".
std::string reason_names(std::uint16_t reasons);

}  // namespace kelp::runtime

/*
 * Looks up each set bit's name by its position in a table, so 0 gives an empty string.
 */
#include "kelp/runtime/commit_reason.h"

#include <array>
#include <string_view>

namespace kelp::runtime {

std::string reason_names(std::uint16_t reasons) {
  // Index equals bit number: 0x11 gives "poll,dirty". Bits 10 to 15 have no entry and are ignored.
  static constexpr std::array<std::string_view, 10> kNames = {"poll",     "input",  "layout",  "read",  "dirty",
                                                              "relayout", "settle", "virtual", "route", "instant"};
  std::string out;
  for (std::size_t bit = 0; bit < kNames.size(); ++bit) {
    if ((reasons & (1u << bit)) == 0) continue;
    if (!out.empty()) out += ',';
    out += kNames[bit];
  }
  return out;
}

}  // namespace kelp::runtime

/*
 * Names the bits of an animation reason set and folds a pass's findings into such a set plus a
 * wish for another frame.
 */
#include "kelp/paint/pass/anim_why.h"

#include <array>

namespace kelp::paint::pass {

std::vector<std::string> anim_why_names(std::uint16_t set) {
  // The position in this array is the bit number, so the order must match the anim_why constants:
  // a set of 0x11 gives "tracks" and "loop". Bits from 10 up give no name.
  static constexpr std::array<const char*, 10> names = {"tracks", "growth",     "scroll", "reveal",      "loop",
                                                        "scale-settle", "video", "text-flight", "live", "virtual-fill"};
  std::vector<std::string> out;
  for (std::size_t bit = 0; bit < names.size(); ++bit) {
    if ((set & (1u << bit)) != 0) out.emplace_back(names[bit]);
  }
  return out;
}

PassResult pass_result(const PassReasons& r) {
  std::uint16_t why = r.low;
  if (r.loop) why |= anim_why::LOOP;
  if (r.scale_settle_builder || r.scale_settle_snap) why |= anim_why::SCALE_SETTLE;
  if (r.video) why |= anim_why::VIDEO;
  if (r.text_flights) why |= anim_why::TEXT_FLIGHT;
  // Some findings ask for a frame without setting a bit here, such as queued events, and bits in
  // low do not ask for one by themselves.
  const bool another = r.scale_settle_builder || r.scale_settle_snap || r.loop || r.virtual_unfilled || r.motion ||
                       r.events_queued || r.live_rect_wants_frame || r.video || r.text_flights;
  return {.why = why, .another_frame = another};
}

}  // namespace kelp::paint::pass

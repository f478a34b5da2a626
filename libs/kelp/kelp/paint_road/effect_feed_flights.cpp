/*
 * Prunes finished settle entries from the shared flight state, then hands the effect inputs what
 * remains.
 */
#include "kelp/paint_road/effect_feed_flights.h"

#include <algorithm>

namespace kelp::paint_road {

void FlightFeed::gather(const kelp_motion::Scene* scene, paint::EffectInputs& in) {
  ids_.clear();
  if (!state_ || !scene) return;
  commit::apply::motion::FlightState& s = *state_;
  const std::size_t before = s.settle.size();
  // An entry stays while its travel runs or its node is leaving; it goes only when neither holds.
  std::erase_if(s.settle, [&](const commit::apply::motion::SettleEntry& e) {
    return !scene->store.is_running(e.id, kelp_motion::prop::Travel) &&
           scene->presence_state(e.id).first != kelp_motion::Leaving;
  });
  if (s.settle.size() != before) commit::apply::motion::trim_to_settle(s);
  for (const commit::apply::motion::SettleEntry& e : s.settle)
    if (std::ranges::find(ids_, e.id) == ids_.end()) ids_.push_back(e.id);
  in.flights = ids_;
  in.unclipped_flights = s.flight_ids;
  // A pointer into the flight state, which must outlive its use.
  in.flight_records = &s.landed;
}

}  // namespace kelp::paint_road

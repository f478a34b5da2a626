#include "kelp/paint/feed/effect_feed_flights.h"

#include <algorithm>

#include "kelp/commit/flat_node.h"
#include "kelp/paint/build/build.h"

namespace kelp::paint::feed {

void FlightFeed::gather(const kelp_motion::Scene* scene, paint::build::EffectInputs& in) {
  ids_.clear();
  if (!state_ || !scene) return;
  commit::apply::motion::FlightState& s = *state_;
  const std::size_t before = s.settle.size();
  std::erase_if(s.settle, [&](const commit::apply::motion::SettleEntry& e) {
    return !scene->store.is_running(e.id, kelp_motion::prop::Travel) &&
           scene->presence_state(e.id).first != kelp_motion::Leaving && std::ranges::find(held_, e.id) == held_.end();
  });
  if (s.settle.size() != before) s.flight_data().retain_listed(s.settle);
  for (const commit::apply::motion::SettleEntry& e : s.settle)
    if (std::ranges::find(ids_, e.id) == ids_.end()) ids_.push_back(e.id);
  in.flights = ids_;
  in.unclipped_flights = s.flight_ids;
  in.flight_records = &s.landed;
}

namespace {

// How node i was placed: the state its children start from, in which a point p of its
// layout space is drawn at (p + displacement - translation) x scale + origin. A node the
// build did not store was not placed.
commit::apply::motion::PaintedNode placed(const paint::build::PaintTables& tables, std::size_t stored, std::size_t i) {
  if (i >= stored || tables.stored[i] == 0) return {};
  const paint::build::PaintState& st = tables.states[i];
  return {.origin = {st.zoom_origins[2], st.zoom_origins[3]},
          .scale = st.zoom,
          .translation = {st.zoom_origins[0], st.zoom_origins[1]},
          .displacement = st.translation};
}

}  // namespace

void FlightFeed::record(const paint::build::PaintTables& tables, std::span<const commit::FlatNode> nodes) {
  if (!state_) return;
  commit::apply::motion::FlightState& s = *state_;
  const std::size_t n = nodes.size();
  // The three tables are resized together: another length means another record.
  const bool whole = s.painted.size() == s.painted_ids.size() && s.painted_shift.size() == s.painted_ids.size();
  const std::span<const std::uint8_t> fates =
      recorded_.fates(tables, &s, whole ? s.painted_ids.size() : ~std::size_t{0}, n, 1.0f);
  // Every entry is written below or was written so; resizing keeps the storage.
  s.painted_ids.resize(n);
  s.painted.resize(n);
  s.painted_shift.resize(n);
  const std::vector<float>& shifts = tables.effects.growth.offset;
  const std::size_t shifted = std::min(shifts.size(), n);
  const std::size_t stored = std::min({tables.stored.size(), tables.states.size(), n});
  std::copy_n(shifts.begin(), shifted, s.painted_shift.begin());
  std::fill(s.painted_shift.begin() + static_cast<std::ptrdiff_t>(shifted), s.painted_shift.end(), 0.0f);
  each_changed(fates, n, [&](std::size_t i) {
    s.painted_ids[i] = nodes[i].id;
    s.painted[i] = placed(tables, stored, i);
  });
  recorded_.wrote(tables, &s, 1.0f);
  s.painted_current = true;
}

}  // namespace kelp::paint::feed

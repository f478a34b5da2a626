#pragma once
// The commit driver: the one entry through which a window's runtime brings its
// retained node tree up to date with the application state. It chooses the
// cheapest road to the next tree, keeps focus consistent with it, hands the
// prepared tree to the apply and times the whole step against the optional
// budget. `commit` reads as the list of its steps.

#include <cstdint>
#include <memory>

#include "kelp/commit/apply/apply.h"
#include "kelp/commit/apply/apply_state.h"
#include "kelp/commit/apply/motion_steps.h"
#include "kelp/commit/driver_road.h"
#include "kelp/commit/retained.h"
#include "kelp/runtime/services.h"

namespace kelp::commit::driver {

class Driver final : public runtime::CommitService {
 public:
  explicit Driver(std::unique_ptr<apply::MotionSteps> motion = std::make_unique<apply::MotionSteps>());

  void commit(runtime::Runtime& rt, runtime::Tx& tx) override;
  void layout_label(runtime::Runtime& rt, FlatNode& node) override;

  // What the driver keeps of the window between commits. The node list,
  // layout store and memo table live in the runtime and are lent to
  // `retained` for the length of one commit.
  Retained retained;
  apply::ApplyState state;
  // Set by the frame driver: nothing changed the application state since
  // the window was last applied, so a partial road may do.
  bool partial_ok = false;
  bool answers_changed = false;
  Road last_road = Road::Full;  // the road the last commit took

 private:
  apply::Prepared prepare(runtime::Runtime& rt, const runtime::Tx& tx, Road road);
  apply::Prepared full_view(runtime::Runtime& rt);
  std::optional<apply::Prepared> remount_rows(runtime::Runtime& rt, bool relayout_only);
  RoadFacts facts(const runtime::Runtime& rt, const runtime::Tx& tx, bool partial) const;

  std::unique_ptr<apply::MotionSteps> motion_;
  IdMap layout_index_;  // the layout phase's id index, kept for its storage
};

}  // namespace kelp::commit::driver

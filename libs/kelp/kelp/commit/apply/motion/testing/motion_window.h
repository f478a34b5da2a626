#pragma once
// The apply with scene motion on a bare window, for the motion tests: commit
// flat lists one after another and step the scene frame by frame. The window
// owns its runtime; `rt` is what the apply reads and changes of it.

#include <gtest/gtest.h>

#include <utility>

#include "kelp/commit/apply/apply.h"
#include "kelp/commit/apply/motion/scene_motion.h"
#include "kelp/runtime/commit_driver/apply_window.h"
#include "kelp/runtime/testing/bare_window.h"
#include "kelp/window_state/window_state.h"

namespace kelp::commit::apply::motion::testing {

class MotionWindow : public ::testing::Test {
 protected:
  static constexpr double kSceneFrame = 1.0 / 60.0;

  runtime::testing::BareWindow window;
  window_state::WindowState& rt = window.state();
  Retained retained;
  ApplyState state;
  SceneMotion steps;

  kelp_motion::Scene& scene() { return *rt.motion; }
  void commit(FlatList list, const runtime::Tx& tx = runtime::Tx{}) {
    apply(runtime::commit_driver::apply_window(window.runtime()), retained, state, {.flat = {.list = std::move(list)}},
          tx, steps);
  }
  // `n` frames of the scene, 1/60 s apart.
  void frames(int n) {
    for (int i = 0; i < n; ++i) {
      scene().store.set_time(scene().store.time() + kSceneFrame);
      scene().frame();
    }
  }
};

}  // namespace kelp::commit::apply::motion::testing

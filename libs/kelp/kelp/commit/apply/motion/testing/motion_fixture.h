#pragma once
// The apply with scene motion on a bare runtime, for the motion tests: commit
// flat lists one after another and step the scene frame by frame.

#include <gtest/gtest.h>

#include <utility>

#include "kelp/commit/apply/apply.h"
#include "kelp/commit/apply/motion/scene_motion.h"
#include "kelp/el/el.h"
#include "kelp/runtime/commit_driver/apply_window.h"
#include "kelp/runtime/runtime.h"
#include "kelp/text/text_cx.h"

namespace kelp::commit::apply::motion::testing {
using runtime::commit_driver::apply_window;

class ApplyMotion : public ::testing::Test {
 protected:
  static constexpr double kSceneFrame = 1.0 / 60.0;

  runtime::Runtime rt{runtime::WindowDescription{}, [](el::StateRef) { return el::El(); }, runtime::app_state(0), true,
                      nullptr, 400.0f, 300.0f, 1.0f};
  Retained retained;
  ApplyState state;
  SceneMotion steps;

  kelp_motion::Scene& scene() { return *rt.motion; }
  void commit(FlatList list, const runtime::Tx& tx = runtime::Tx{}) {
    apply(apply_window(rt), retained, state, {.flat = {.list = std::move(list)}}, tx, steps);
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

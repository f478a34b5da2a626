#pragma once
// The motion window for tests that read its runtime whole: here `rt` names
// the runtime itself, over the window state of the same name.

#include "kelp/commit/apply/motion/testing/motion_window.h"
#include "kelp/el/el.h"
#include "kelp/runtime/runtime.h"
#include "kelp/text/text_cx.h"

namespace kelp::commit::apply::motion::testing {
using runtime::commit_driver::apply_window;

class ApplyMotion : public MotionWindow {
 protected:
  runtime::Runtime& rt = window.runtime();
};

}  // namespace kelp::commit::apply::motion::testing

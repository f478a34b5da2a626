#pragma once
// The main window's frame drawn the way its window draws it: through the
// runtime's paint road and the renderer, in the light appearance at scale 1,
// after two seconds for its motion to settle. Snapshots of the headless runs
// are compared with it.

#include <functional>

#include "kelp/pixels/image_decode.h"
#include "main_window/main_window.h"

namespace talvo::main::testing {

// `change` is made to the window's state before the first frame.
kelp::pixels::RgbaImage window_frame(const std::function<void(main_window::MainWindow&)>& change = {});

}  // namespace talvo::main::testing

#pragma once
// A display of a run as the windows opened on it see it.

namespace kelp::app {

struct Display {
  float scale = 2;
  bool primary = true;
};

}  // namespace kelp::app

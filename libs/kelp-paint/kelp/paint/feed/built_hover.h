#pragma once
// Hover brought up to date against the frame just built: at the end of a build the hit
// targets its walk recorded are handed to input, and the pointer is probed there, so an
// element that moved under a resting pointer is hovered in the frame that drew it there.

#include "kelp/paint/build/build.h"

namespace kelp::runtime {
class Runtime;
}  // namespace kelp::runtime

namespace kelp::paint_road {

class BuiltHover final : public paint::HoverRefresh {
 public:
  BuiltHover(runtime::Runtime& rt, const paint::PaintTables& tables) : rt_(rt), tables_(tables) {}

  // Publishes the build's hit targets, probes the pointer and updates hover; true when
  // hover changed. Only called while the runtime knows the pointer's position.
  bool update() override;
  // The build's hit targets already reached input.
  bool published() const { return published_; }

 private:
  runtime::Runtime& rt_;
  const paint::PaintTables& tables_;
  bool published_ = false;
};

}  // namespace kelp::paint_road

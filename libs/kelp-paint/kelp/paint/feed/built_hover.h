#pragma once
// Hover brought up to date against the frame just built: at the end of a build the hit
// targets its walk recorded are handed to input, and the pointer is probed there, so an
// element that moved under a resting pointer is hovered in the frame that drew it there.

#include "kelp/paint/build/build.h"
#include "kelp/paint/feed/effect_feed.h"
#include "kelp/paint/feed/since_build.h"

namespace kelp::window_state {
struct WindowState;
}  // namespace kelp::window_state

namespace kelp::paint::feed {

class BuiltHover final : public paint::build::HoverRefresh {
 public:
  // `feed`'s index maps the window's node ids to their positions for the frame being
  // built. `published`, when given, knows what input's tables were last written from.
  BuiltHover(window_state::WindowState& window, const paint::build::PaintTables& tables, const EffectFeed& feed,
             SinceBuild* published = nullptr)
      : window_(window), tables_(tables), feed_(feed), since_(published) {}

  // Publishes the build's hit targets, probes the pointer and updates hover; true when
  // hover changed. Only called while the window knows the pointer's position.
  bool update() override;
  // The build's hit targets already reached input.
  bool published() const { return published_; }

 private:
  window_state::WindowState& window_;
  const paint::build::PaintTables& tables_;
  const EffectFeed& feed_;
  SinceBuild* since_ = nullptr;
  bool published_ = false;
};

}  // namespace kelp::paint::feed

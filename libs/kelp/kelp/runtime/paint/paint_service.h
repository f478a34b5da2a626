#pragma once
// The runtime's paint pass: paints the window through the window paint, with the
// runtime's colours and clocks, and hands the list to the renderer's frame preparation
// when a renderer is attached. Encoding and presenting stay with the owner of the
// surface.
//
// A visible stepping loop leaves its next step as the runtime's `motion_wake`, so
// that the window sleeps in between. Image elements are drawn from the window's image
// atlas, whose changed rows go to the renderer with the frame; a picture decoded off the
// frame's thread wakes the runtime through its wake handle.

#include <cstdint>

#include "kelp/commit/apply/unseen.h"
#include "kelp/commit/view_cx.h"
#include "kelp/paint/build/build.h"
#include "kelp/paint/feed/effect_feed.h"
#include "kelp/paint/feed/window_paint.h"
#include "kelp/render/frame_resources.h"
#include "kelp/render/renderer.h"
#include "kelp/runtime/cache_layer_trim.h"
#include "kelp/runtime/index/kept_nodes.h"
#include "kelp/runtime/live/wake_handle.h"
#include "kelp/runtime/paint/pass_steps.h"
#include "kelp/runtime/services.h"
#include "kelp/video/paint_frames.h"

namespace kelp::runtime::commit_driver {
class Driver;
}  // namespace kelp::runtime::commit_driver

namespace kelp::runtime::paint {

// The target's size in device pixels for a viewport in points.
struct TargetSize {
  std::uint32_t width = 0, height = 0;
};
TargetSize target_size(std::array<float, 2> viewport, float scale);

class PaintRoad final : public runtime::PaintService, public runtime::CacheLayerOwner {
 public:
  bool paint(runtime::Runtime& rt, bool instant, double dt) override;
  void trim_cache_layers(runtime::Runtime& rt, bool any_cached) override;

  // Frames built from now on are prepared by `renderer` with `resources` (whose atlas
  // must be the runtime's text atlas).
  void attach(render::Renderer& renderer, render::FrameResources& resources);
  // Frames are built without preparing them (the renderer is gone).
  void detach() { renderer_ = nullptr; resources_ = nullptr; }
  // Whether the window blends sRGB-encoded colours (its target stores them
  // unconverted), so that its view uses translucent colours as given; false when
  // the renderer blends in linear light. While no renderer is attached, the
  // blending its host expects it to draw with (true unless told otherwise).
  bool srgb_blend() const;
  // The blending the host's renderer will have: the views built before it is
  // attached (a window's first commit, made for its clear colour before the
  // window exists) then need no second build in other colours once it is.
  void expect_srgb_blend(bool encoded) { expected_srgb_blend_ = encoded; }
  // The scroll states the window's commit keeps; none: no container scrolls.
  void read_scrolls(commit::ScrollStates* states) { window_.read_scrolls(states); }
  // The requests the commit keeps pending, which each paint settles against what it drew.
  void settle_pending(std::vector<runtime::scroll_requests::ScrollRequest>* pending) { window_.settle_pending(pending); }
  // Where each paint leaves what the next commit's apply reads of it; none: nowhere.
  void write_last_paint(commit::apply::LastPaint* out) { window_.write_last_paint(out); }
  // The commit that keeps the window's list: after the scene's frame each paint takes
  // the ghosts whose exits ended out of it. None: the next commit lets them go.
  void drop_exits_of(commit_driver::Driver* driver) { list_owner_ = driver; }
  // Whether a leaving node that the last paint did not show still plays its exit; by
  // default it leaves at once.
  void play_unseen_exits(bool on) { plays_unseen_exits_ = on; }
  // The reveal marks the commit schedules for texts that show word by word.
  void read_reveals(commit::apply::motion::WordSchedules* marks) { window_.read_reveals(marks); }

  // A change of the device scale: texts in flight carry glyphs of the old one.
  void drop_text_flights() { window_.text_flights().clear(); }
  // The texts in the air, as the last paint placed them.
  const kelp::paint::feed::TextFlights& text_flights() const { return window_.text_flights(); }

  const kelp::paint::build::PaintTables& tables() const { return window_.tables(); }
  // The size of the last prepared frame.
  TargetSize prepared_size() const { return prepared_; }
  std::uint64_t builds() const { return window_.builds(); }
  // Why the last frame's paint asked for more frames (`kelp::paint::pass::anim_why` bits).
  std::uint16_t anim_why() const { return window_.anim_why(); }
  // The icon glyphs each paint draws with an apron, listed while `mark_glyphs` is on.
  void mark_glyphs(bool on) { window_.mark_glyphs(on); }
  const std::vector<kelp::paint::FilteredFootprint>* marked_glyphs() const { return window_.marked_glyphs(); }
  kelp::paint::feed::EffectFeed& feed() { return window_.feed(); }
  kelp::paint::WindowImages& images() { return window_.images(); }

 private:
  kelp::paint::feed::WindowPaint window_;
  render::Renderer* renderer_ = nullptr;
  render::FrameResources* resources_ = nullptr;
  commit_driver::Driver* list_owner_ = nullptr;
  bool expected_srgb_blend_ = true;
  bool plays_unseen_exits_ = false;
  TargetSize prepared_;
  // The players of the window's video elements, stepped to each frame's clock.
  kelp::video::PaintFrames video_;
  // The wake handle the window's pictures wake (the runtime's, which its host replaces).
  const live::WakeHandle* woken_ = nullptr;
  // The nodes whose elements publish their rectangles.
  KeptNodes publishers_{publishes_rect};
};

}  // namespace kelp::runtime::paint

#include "kelp/runtime/paint/paint_service.h"

#include <cmath>
#include <memory>
#include <utility>

#include "kelp/commit/frame_snapshot.h"
#include "kelp/paint/pass/observers.h"
#include "kelp/runtime/commit_driver/driver.h"
#include "kelp/runtime/frame/clocks.h"
#include "kelp/runtime/paint/feed_frame.h"
#include "kelp/runtime/paint/finished_exits.h"
#include "kelp/runtime/paint/moving_flights.h"
#include "kelp/runtime/paint/pass_steps.h"
#include "kelp/runtime/paint/rested_groups.h"
#include "kelp/runtime/runtime.h"
#include "kelp/runtime/timing/text_phase.h"

namespace kelp::runtime::paint {

TargetSize target_size(std::array<float, 2> viewport, float scale) {
  const auto side = [&](float points) { return static_cast<std::uint32_t>(std::ceil(std::fmax(points * scale, 0.0f))); };
  return {.width = side(viewport[0]), .height = side(viewport[1])};
}

void PaintRoad::attach(render::Renderer& renderer, render::FrameResources& resources) {
  renderer_ = &renderer;
  resources_ = &resources;
}

bool PaintRoad::srgb_blend() const { return renderer_ != nullptr ? renderer_->srgb_encode() : expected_srgb_blend_; }

namespace {

// The elements that watch their own rectangle hear, in the next input pass, where this
// paint put them: first those placed in the window, then those placed on the screen.
// Once the layout reads have been quiet for a few frames in a row, the rectangles are
// taken without events.
void collect_layout_changes(runtime::Runtime& rt) {
  const bool silent = rt.read_streak > runtime::kReadStreakLimit;
  rt.services.reads->collect_changes(rt, silent, false);
  rt.services.reads->collect_changes(rt, silent, true);
}

}  // namespace

bool PaintRoad::paint(runtime::Runtime& rt, bool, double) {
  rt.paint_lead = 0.0;
  if (rt.text_cx) runtime::timing::time_text_phase(*rt.text_cx);
  if (!rt.motion) {
    runtime::paint_scrolling(rt);
    collect_layout_changes(rt);
    return false;
  }
  for (kelp::paint::feed::TextFlight& f : std::exchange(rt.new_text_flights, {})) {
    window_.text_flights().start(std::move(f));
  }
  // A decoded picture wakes the window through its current wake handle, as a live value
  // written on another thread does; the frame that follows draws it.
  if (woken_ != rt.wake_handle.get()) {
    woken_ = rt.wake_handle.get();
    window_.images().wake_with([handle = std::weak_ptr<live::WakeHandle>(rt.wake_handle)] {
      if (const std::shared_ptr<live::WakeHandle> h = handle.lock()) h->request();
    });
  }
  // Video elements show their players' pictures for this frame's clock.
  video_.begin(rt.on_virtual_time() ? kelp::video::FrameClock(rt.clock) : kelp::video::FrameClock(std::chrono::steady_clock::now()),
               rt.wake_handle);
  window_.feed().use_video(&video_);
  const bool srgb = renderer_ && renderer_->srgb_encode();
  auto* retained = resources_ ? &resources_->retained_layers : nullptr;
  kelp::paint::feed::WindowFrame frame = feed_frame(rt);
  frame.window_blend = srgb_blend();
  // The scene settles the frame's motion before scrolling steps, so that scrolling
  // sees the nodes as this frame shows them; the nodes whose exits it ended go first.
  // Before it: exits nobody sees end.
  if (list_owner_ && !plays_unseen_exits_) {
    drop_unseen_exits(rt.nodes, list_owner_->state.live_nodes, list_owner_->state.last_paint, *rt.motion);
  }
  window_.settle_scene(rt);
  if (list_owner_) {
    drop_finished_exits(rt, *list_owner_);
    window_.feed().flights().hold(moving_flights(rt, *list_owner_));
  }
  release_rested_groups(rt);
  runtime::paint_scrolling(rt);
  bool again = window_.paint(rt, frame, rt.tree, srgb, retained, [&rt] { collect_layout_changes(rt); });
  // A rectangle this window reads itself (its wake handle, or its own live values, were
  // marked by the write) needs the frame that shows it.
  const std::span<const std::uint8_t> exiting =
      rt.key_state.exit_mask.valid ? std::span<const std::uint8_t>(rt.key_state.exit_mask.flags) : std::span<const std::uint8_t>();
  // The publishers are found again only when a commit changed the nodes.
  const std::span<const std::uint32_t> publishers = publishers_.of(rt.nodes, rt.commit_generation, &rt.node_succession);
  if (publish_live_rects(rt.nodes, publishers, window_.tables().drawn_rect, exiting) &&
      ((rt.wake_handle && rt.wake_handle->requested()) || rt.live_dirty)) {
    again = true;
  }
  // A reader's sink gets the frame's nodes as painted.
  if (auto* sink = dynamic_cast<commit::FrameSnapshotSink*>(rt.snapshot_sink.get())) {
    sink->fill(rt.nodes, {rt.viewport[0], rt.viewport[1]});
  }
  // The loops of the visible nodes: a stepping one wakes the window at its next step.
  const kelp::paint::sequences::SequenceWakes& wakes = window_.tables().effects.wakes;
  rt.motion_wake.reset();
  if (wakes.next) rt.motion_wake = runtime::MotionWake{.wake_at = wakes.next->running, .motion_target = wakes.next->motion};
  // A video playing on the real clock wakes the window when its next picture is due,
  // unscaled by the motion time.
  if (const std::optional<double> in = video_.next_picture_in(); in && !rt.on_virtual_time()) {
    const std::optional<double> stored = rt.motion_wake ? std::optional(rt.motion_wake->wake_at) : std::nullopt;
    const std::optional<double> at = kelp::paint::pass::wake_deadline(stored, *in, 0.0, 1.0f, rt.clock);
    if (at != stored) {
      rt.motion_wake = runtime::MotionWake{.wake_at = *at, .motion_target = rt.motion_wake ? rt.motion_wake->motion_target : 0.0};
    }
  }
  rt.min_step = wakes.min_step;
  if (renderer_) {
    prepared_ = target_size(rt.viewport, rt.scale);
    renderer_->upload_images(window_.images().atlas().pages);
    // The video frames of the list's surface records are drawn between its instances.
    renderer_->prepare_surfaces(window_.tables().list.surfaces);
    renderer_->prepare(*resources_, window_.tables().list.instances, prepared_.width, prepared_.height);
  }
  return again;
}

}  // namespace kelp::runtime::paint

/*
 * Draws the captions and ripples over recorded frames through a separate runtime with a
 * transparent window. For each frame `frame` asks `visible_at` what to show, copies it into the
 * view's state when it differs from the last time, and steps the runtime; `encode` then renders
 * the prepared result over the target. `frame` has to come first, as `encode` draws only what has
 * been prepared.
 */
#include "kelp/tooling/keycaps/overlay.h"
#include "kelp/tooling/window_paint_road.h"

#include <utility>

#include "kelp/runtime/app_state.h"
#include "kelp/runtime/paint/paint_service.h"
#include "kelp/runtime/paint/window_services.h"
#include "kelp/runtime/runtime.h"
#include "kelp/text/text_cx.h"

namespace kelp::tooling::keycaps {
namespace {

using el::overlay::Placement;

el::El overlay_view(el::StateRef state) { return el::overlay::input_overlay(state.as<el::overlay::OverlayState>()); }

}  // namespace

el::overlay::Placement placement_of(KeysCorner corner) {
  switch (corner) {
    case KeysCorner::bottom_left: break;
    case KeysCorner::bottom: return Placement::bottom;
    case KeysCorner::bottom_right: return Placement::bottom_right;
    case KeysCorner::top_left: return Placement::top_left;
    case KeysCorner::top: return Placement::top;
    case KeysCorner::top_right: return Placement::top_right;
  }
  // Reached for `bottom_left`, which is also the corner the constructor falls back to when no keys
  // option is given.
  return Placement::bottom_left;
}

// Ordinals go over as `number`, so a caption that grows or counts up keeps its number from one
// view state to the next.
el::overlay::OverlayState view_state(const Shown& shown, el::overlay::Placement placement) {
  el::overlay::OverlayState out{.theme = shown.theme, .placement = placement};
  for (const ShownCaption& c : shown.captions) out.keys.push_back({.number = c.ordinal, .label = c.text});
  for (const ShownRipple& r : shown.ripples) out.presses.push_back({.number = r.ordinal, .x = r.at.x, .y = r.at.y});
  return out;
}

// The initialisers follow the order of the members: `resources_` points at the atlas inside `rt_`,
// so the runtime must exist first.
KeycapOverlay::KeycapOverlay(const ToolingArgs& options, const OverlaySetup& setup, const gpu::GpuContext& context,
                             gpu::vk::TextureFormat format)
    : state_(start_state(options.keys.has_value(), options.pointer, options.keys_theme)),
      rt_(std::make_unique<runtime::Runtime>(
          runtime::WindowDescription{.title = "keycaps", .transparent = true}, overlay_view,
          runtime::app_state(el::overlay::OverlayState{
              .placement = placement_of(options.keys.value_or(KeysCorner::bottom_left))}),
          true,
          std::make_unique<text::TextCx>(std::vector<std::vector<std::uint8_t>>{}, setup.sans_family,
                                         setup.mono_family),
          setup.width, setup.height, setup.scale, runtime::paint::window_services())),
      renderer_(context, format),
      resources_{.atlas = &rt_->text_cx->atlas} {
  road_of(*rt_).attach(renderer_, resources_);
}

// Detaches while the renderer and its resources are still alive; the members are destroyed only
// after this body.
KeycapOverlay::~KeycapOverlay() { road_of(*rt_).detach(); }

void KeycapOverlay::frame(el::overlay::CapTheme when_auto, double t) {
  // The first call has no earlier time to measure from and steps by zero. Calls at 2.0 and then
  // 2.5 step by 0.5.
  const double dt = last_t_ ? t - *last_t_ : 0.0;
  last_t_ = t;
  Shown now = visible_at(state_, when_auto, t);
  // An empty `shown` differs from any value, so the first frame always fills the view. Later
  // frames with the same content leave the view alone and ask for no commit.
  if (now != state_.shown) {
    auto& view = rt_->handler_states().get<el::overlay::OverlayState>();
    // The placement is carried over from the old view state, because `Shown` does not hold one.
    view = view_state(now, view.placement);
    state_.shown = std::move(now);
    rt_->needs_commit = true;
  }
  // All of it the paint's, as the run steps its window, so the overlay's clock
  // keeps the run's time.
  rt_->frame(0.0, dt);
}

void KeycapOverlay::encode(gpu::vk::CommandEncoder& encoder, const std::shared_ptr<gpu::vk::TextureView>& view) {
  const runtime::paint::TargetSize size = road_of(*rt_).prepared_size();
  // Nothing has been prepared to draw, so the target is left as it is.
  if (size.width == 0 || size.height == 0) return;
  renderer_.render(encoder, view, gpu::vk::LoadKeep{});
  // The overlay's uploads go out before the frame they belong to.
  if (renderer_.belt()) renderer_.belt()->flush();
}

}  // namespace kelp::tooling::keycaps

#include "kelp/runtime/paint/paint_service.h"

#include <cmath>

#include "kelp/commit/flat_node.h"
#include "kelp/fields/field_scrolls.h"
#include "kelp/keys/upkeep.h"
#include "kelp/paint/feed/built_hover.h"
#include "kelp/paint/feed/node_content.h"
#include "kelp/paint/feed/painted_input.h"
#include "kelp/runtime/paint/feed_frame.h"
#include "kelp/runtime/runtime.h"
#include "kelp/selection/paint_ranges.h"

namespace kelp::runtime::paint {

TargetSize target_size(std::array<float, 2> viewport, float scale) {
  const auto side = [&](float points) { return static_cast<std::uint32_t>(std::ceil(std::fmax(points * scale, 0.0f))); };
  return {.width = side(viewport[0]), .height = side(viewport[1])};
}

void PaintRoad::attach(render::Renderer& renderer, render::FrameResources& resources) {
  renderer_ = &renderer;
  resources_ = &resources;
}

bool PaintRoad::paint(runtime::Runtime& rt, bool, double) {
  rt.paint_lead = 0.0;
  if (!rt.motion) return false;
  // A scroll since the frame's commit moves the stacks' visible rows; their
  // handlers hear of it in the next input pass.
  rt.services.selection->virtual_window_refresh(rt);
  keys::before_paint(rt);
  // The apply put the committed nodes in the scene; the frame steps their
  // motion to the motion clock and resolves what is drawn.
  const bool animating = rt.motion->frame().animating;
  const bool srgb = renderer_ && renderer_->srgb_encode();
  images_.begin_frame();
  content_.begin(rt.nodes,
                 {.device_scale = rt.scale,
                  .encode_srgb = srgb,
                  .now = rt.anim_t,
                  .text = rt.text_cx.get(),
                  .images = &images_.placer()},
                 &rt, &images_, fields::field_scrolls(rt.text_cx.get()));
  auto* retained = resources_ ? &resources_->retained_layers : nullptr;
  const kelp::paint::EffectInputs& effects = feed_.gather(rt, feed_frame(rt), scrolls_, retained, srgb);
  const std::vector<kelp::paint::SelectedRange> selected = selection::frame_ranges(rt);
  runtime::frame::tree_index(rt.nodes, rt.tree);
  kelp::paint::feed::BuiltHover hover(rt, tables_);
  const kelp::paint::BuildInputs in{.nodes = rt.nodes,
                              .scene = rt.motion.get(),
                              .scale = rt.scale,
                              .viewport = rt.viewport,
                              .frame_time = rt.anim_t,
                              .dark = rt.dark,
                              .paint_order = rt.tree.paint_order,
                              .any_top_layer = rt.tree.any_top_layer,
                              .top_layer_ids = rt.tree.top_layer_ids,
                              .focused_key = rt.focused_key,
                              .focus_visible = rt.key_state.focus.focus_visible,
                              .programmatic_focus = rt.key_state.focus.programmatic_focus,
                              .selected_ranges = selected,
                              // Outside an open modal nothing takes input: no caret, no regions.
                              .modal_mask = rt.input.modal ? std::span<const std::uint8_t>(*rt.input.modal)
                                                           : std::span<const std::uint8_t>(),
                              .exiting = rt.key_state.exit_mask.valid
                                             ? std::span<const std::uint8_t>(rt.key_state.exit_mask.flags)
                                             : std::span<const std::uint8_t>(),
                              .pointer_known = rt.input.pointer.inside,
                              .content = &content_,
                              .hover = &hover,
                              .events = &rt.events,
                              .real_time_clock = rt.start_instant.has_value(),
                              .effects = &effects,
                              .field_scrolls = fields::field_scrolls(rt.text_cx.get()),
                              .text = rt.text_cx.get()};
  // True when painting queued events: they want another input and paint pass.
  const bool queued = kelp::paint::build(in, tables_);
  images_.end_frame();
  // A picture whose size painting just learnt may give an image box its ratio: the
  // next frame's aspect watch looks.
  const bool sizes_learnt = images_.sizes().take_changed();
  // Where the platform's input method goes: the focused field's caret.
  rt.key_state.focus.ime_cursor_area.reset();
  if (const std::optional<kelp::paint::ImeArea> a = tables_.ime_area) rt.key_state.focus.ime_cursor_area = {a->x, a->y, a->w, a->h};
  feed_.finish(rt, retained);
  // The loops of the visible nodes: a stepping one wakes the window at its next step,
  // a running one keeps frames coming.
  const kelp::paint::sequences::SequenceWakes& wakes = tables_.effects.wakes;
  rt.motion_wake.reset();
  if (wakes.next) rt.motion_wake = runtime::MotionWake{.wake_at = wakes.next->running, .motion_target = wakes.next->motion};
  rt.min_step = wakes.min_step;
  if (!hover.published()) kelp::paint::feed::publish_input(tables_, rt.nodes, rt.input.painted);
  if (last_paint_) kelp::paint::feed::record_last_paint(tables_, rt.nodes, rt.scale, *last_paint_);
  feed_.flights().record(tables_, rt.nodes);
  rt.input.regions_stale = false;
  ++builds_;
  if (renderer_) {
    prepared_ = target_size(rt.viewport, rt.scale);
    renderer_->upload_images(images_.atlas().pages);
    renderer_->prepare(*resources_, tables_.list.instances, prepared_.width, prepared_.height);
  }
  // A container that still moves on its own, and rows of following stacks that still
  // chase their extents, need the next frames as well.
  const bool scrolling = rt.services.scroll && rt.services.scroll->any_motion(rt);
  // Snapped edges still easing onto whole pixels need the next frames too, and
  // a picture whose size was just learnt needs one for the boxes that take its
  // aspect ratio.
  return queued || animating || wakes.running || scrolling || feed_.growth().moving() ||
         tables_.pixel_snap.converging || sizes_learnt;
}

}  // namespace kelp::runtime::paint

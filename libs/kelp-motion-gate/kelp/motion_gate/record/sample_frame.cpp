/*
 * Adds one painted frame of a runtime to a recording. `sample_frame` first takes the frame's
 * activity flags, then hands the element records and paint samples to `record_elements`, and last
 * adds the picture, the tooltip and the scroll slot. These later steps index by `frame_count - 1`,
 * so they have to follow `record_elements`, after which the count is taken to include this frame.
 * `watch_runtime` comes before the first frame, since the pictures read the glyph list that it
 * turns on.
 */
#include "kelp/motion_gate/record/sample_frame.h"

#include <cstring>

#include "kelp/motion_gate/record/element_record.h"
#include "kelp/motion_gate/record/frame_hash.h"
#include "kelp/motion_gate/record/raster.h"
#include "kelp/motion_gate/record/runtime_elements.h"
#include "kelp/paint_probe/probe.h"
#include "kelp/runtime/paint/paint_service.h"
#include "kelp/runtime/runtime.h"

namespace kelp::motion_gate {
namespace {

bool any_scroll_active(const runtime::Runtime& rt) {
  const runtime::virtual_window::Scrolls* scrolls = rt.services.commit ? rt.services.commit->scroll_states() : nullptr;
  if (scrolls == nullptr) return false;
  for (const auto& [id, s] : *scrolls)
    if (s.moving || s.animating) return true;
  return false;
}

runtime::paint::PaintRoad* paint_road(const runtime::Runtime& rt) {
  return dynamic_cast<runtime::paint::PaintRoad*>(rt.services.paint.get());
}

// The icon glyphs the frame's paint drew with an apron: atlas x, atlas y and page of each.
std::vector<check::raster::MarkedGlyph> marked_glyphs(const runtime::Runtime& rt) {
  std::vector<check::raster::MarkedGlyph> out;
  const runtime::paint::PaintRoad* road = paint_road(rt);
  const std::vector<paint::FilteredFootprint>* listed = road ? road->marked_glyphs() : nullptr;
  if (!listed) return out;
  for (const paint::FilteredFootprint& g : *listed) out.push_back({g.x, g.y, static_cast<float>(g.page)});
  return out;
}

void sample_raster(MotionRecording& rec, const runtime::Runtime& rt, std::span<const draw::Instance> instances) {
  const std::uint64_t hash = instance_hash(instances);
  // The null check matters on the first frame: `last_hash` starts at 0 and could equal a real hash
  // while there is no picture yet. Frames with an unchanged list share one raster through the
  // pointer.
  if (!rec.last_raster || hash != rec.last_hash) {
    rec.last_raster = std::make_shared<const FrameRaster>(
        check::raster::rasterize(instances, marked_glyphs(rt), rec.viewport[0], rec.viewport[1], rt.scale));
    rec.last_hash = hash;
  }
  push_raster(rec, rec.last_raster);
}

// A frame whose commit asked for an instant change marks every painted sample of it:
// the painted checks take such a frame's looks as absent.
void mark_instant(MotionRecording& rec) {
  const std::uint64_t frame = rec.frame_count - 1;
  // An element that is gone keeps its older last sample, so the frame comparison leaves its track
  // alone. Tracks without a painted entry for this frame are passed over too.
  for (ElementTrack& t : rec.tracks)
    if (!t.samples.empty() && t.samples.back().frame == frame && t.painted.size() == t.samples.size() &&
        t.painted.back())
      t.painted.back()->instant = true;
}

}  // namespace

MotionRecording make_recording(std::array<float, 2> viewport, double fps) {
  return MotionRecording{.viewport = viewport, .fps = fps};
}

void watch_runtime(runtime::Runtime& rt) {
  if (runtime::paint::PaintRoad* road = paint_road(rt)) road->mark_glyphs(true);
}

void sample_frame(MotionRecording& rec, runtime::Runtime& rt, bool animating,
                  std::span<const draw::Instance> instances) {
  rec.animating.push_back(animating);
  const std::uint16_t word = rt.frame_reasons;
  // Clearing the word here lets the next frame report only its own reasons.
  rt.frame_reasons = 0;
  // The low four bits are kept as the causes and bit 9 as the instant flag: a word of 0x203 gives
  // causes 3 and instant 1.
  rec.commits.push_back({.scrolling = any_scroll_active(rt), .causes = static_cast<std::uint16_t>(word & 0xF)});
  rec.instant.push_back((word >> 9) & 1);
  const std::vector<ElementRecord> elements = runtime_elements(rt);
  const paint_probe::Samples probe = paint_probe::probe(rt);
  record_elements(rec, elements, &probe);
  if (rec.instant.back()) mark_instant(rec);
  sample_raster(rec, rt, instances);
  const auto& tip = rt.input.help.tooltip;
  // Resizing first fills frames that got no entry, so the push lands at index `frame_count - 1`.
  rec.tooltips.resize(rec.frame_count - 1);
  rec.tooltips.push_back(tip ? std::optional<Box>(Box{tip->rect[0], tip->rect[1], tip->rect[2], tip->rect[3]})
                             : std::nullopt);
  rec.scroll_slot.resize(rec.frame_count - 1);
  const runtime::paint::PaintRoad* road = paint_road(rt);
  const std::optional<paint::build::ScrollSlot> none;
  // `none` is a named object so that both branches are lvalues of one type and the reference binds
  // without a copy.
  const std::optional<paint::build::ScrollSlot>& slot = road ? road->tables().effects.scroll_slot : none;
  rec.scroll_slot.push_back(slot ? std::optional(slot->values) : std::nullopt);
}

void push_raster(MotionRecording& rec, std::shared_ptr<const FrameRaster> raster) {
  // The count is unsigned, so subtracting 1 from 0 would wrap to a huge size.
  rec.rasters.resize(rec.frame_count > 0 ? rec.frame_count - 1 : 0);
  rec.rasters.push_back(std::move(raster));
}

}  // namespace kelp::motion_gate

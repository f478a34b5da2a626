#include "kelp/motion_gate/record/sample_frame.h"

#include <cstring>

#include "kelp/motion_gate/record/element_record.h"
#include "kelp/motion_gate/record/frame_hash.h"
#include "kelp/motion_gate/record/raster.h"
#include "kelp/motion_gate/record/runtime_elements.h"
#include "kelp/paint_probe/probe.h"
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

void sample_raster(MotionRecording& rec, const runtime::Runtime& rt, std::span<const draw::Instance> instances) {
  const std::uint64_t hash = instance_hash(instances);
  if (!rec.last_raster || hash != rec.last_hash) {
    // The runtime keeps no list of marked glyphs: every glyph is covered whole.
    rec.last_raster = std::make_shared<const FrameRaster>(
        check::raster::rasterize(instances, {}, rec.viewport[0], rec.viewport[1], rt.scale));
    rec.last_hash = hash;
  }
  push_raster(rec, rec.last_raster);
}

}  // namespace

MotionRecording make_recording(std::array<float, 2> viewport, double fps) {
  return MotionRecording{.viewport = viewport, .fps = fps};
}

void sample_frame(MotionRecording& rec, runtime::Runtime& rt, bool animating,
                  std::span<const draw::Instance> instances) {
  rec.animating.push_back(animating);
  const std::uint16_t word = rt.frame_reasons;
  rt.frame_reasons = 0;
  rec.commits.push_back({.scrolling = any_scroll_active(rt), .causes = static_cast<std::uint16_t>(word & 0xF)});
  rec.instant.push_back((word >> 9) & 1);
  const std::vector<ElementRecord> elements = runtime_elements(rt);
  const paint_probe::Samples probe = paint_probe::probe(rt);
  record_elements(rec, elements, &probe);
  sample_raster(rec, rt, instances);
  const auto& tip = rt.input.help.tooltip;
  rec.tooltips.resize(rec.frame_count - 1);
  rec.tooltips.push_back(tip ? std::optional<Box>(Box{tip->rect[0], tip->rect[1], tip->rect[2], tip->rect[3]})
                             : std::nullopt);
  // The runtime keeps no scroll slot of its paint: every frame's entry is absent.
  rec.scroll_slot.resize(rec.frame_count - 1);
  rec.scroll_slot.emplace_back();
}

void push_raster(MotionRecording& rec, std::shared_ptr<const FrameRaster> raster) {
  rec.rasters.resize(rec.frame_count > 0 ? rec.frame_count - 1 : 0);
  rec.rasters.push_back(std::move(raster));
}

}  // namespace kelp::motion_gate

/*
 * Tells whether a visual record holds nothing but defaults, and gives writers a record of their
 * own by copy on write.
 */
#include "kelp/el/visual.h"

namespace kelp::el {

// A field added to the record needs a test here too, or a record that sets just that field would
// pass as default.
bool VisualRecord::is_default() const {
  return !text_layout && !spring_spec && !matched_id && !matched_spring && scene_label.empty() &&
         inherited_scene_labels[0].empty() && inherited_scene_labels[1].empty() && paint_tracks.empty() && !rect_out && !label &&
         !anchor.key && !second_text && access == AccessAttrs{} && !image_aspect && !aspect_fit && !loop && !prop_motion &&
         !presence_look && !sticky && !follow && !pre_fill && !travel_springs && !growth && !hover_style && values == ValueGroup{} &&
         flags == std::array<std::uint8_t, 2>{} && scroll_kind == ScrollKind::None &&
         scroll_axes == ScrollAxes::Vertical && last_byte == 2 && !paints_early &&
         scroll_edges == ScrollEdges{};
}

VisualRecord& visual_mut(Rc<VisualRecord>& slot) { return slot.make_mut(); }

void clear_text_layout(Rc<VisualRecord>& slot) {
  // Tested first because make_mut would create or copy a record merely to clear nothing.
  if (slot && slot->text_layout) visual_mut(slot).text_layout = {};
}

Rc<VisualRecord> clone_visual(const VisualRecord& record) { return Rc<VisualRecord>::make(VisualRecord(record)); }

}  // namespace kelp::el

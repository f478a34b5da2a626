/*
 * Adds one frame of elements to a recording. record_elements first gathers what depends on the
 * whole list (live keys, who has children, who shows), then walks the elements in order, finds or
 * makes each one's track and appends its sample. Parents must stand before their children, both
 * for passing visibility up and for finding a parent's track.
 */
#include <cmath>
#include <unordered_set>
#include <vector>

#include "kelp/motion_gate/record/element_record.h"

namespace kelp::motion_gate {
namespace {

// An element shows when it is not transparent and paints a background, holds text or
// holds nothing; an element that shows makes its parent show.
std::vector<bool> shown_flags(std::span<const ElementRecord> elements, const std::vector<bool>& has_child) {
  std::vector<bool> shown(elements.size(), false);
  // Runs backwards so that children are settled before their parent, and one pass carries showing
  // up the whole chain. A transparent parent still shows when a child does.
  for (std::size_t i = elements.size(); i-- > 0;) {
    const ElementRecord& e = elements[i];
    const bool own = e.opacity > 0.02f && (e.fill_alpha > 0.01f || (e.text && !e.text->empty()) || !has_child[i]);
    if (own) shown[i] = true;
    if (shown[i] && e.parent && *e.parent < elements.size()) shown[*e.parent] = true;
  }
  return shown;
}

std::uint8_t flags_of(const ElementRecord& e, bool shown) {
  std::uint8_t f = 0;
  if (e.exiting) f |= sample_flag::exiting;
  if (e.in_scroll) f |= sample_flag::in_scroll;
  if (e.following) f |= sample_flag::following;
  if (e.animating) f |= sample_flag::animating;
  if (e.skip) f |= sample_flag::skip;
  if (e.role == "text") f |= sample_flag::text_role;
  if (shown) f |= sample_flag::shown;
  return f;
}

std::size_t track_for(MotionRecording& rec, const std::string& name, std::optional<std::size_t> parent) {
  // The index offered is the one push_back will fill, which keeps key_index and tracks in step; a
  // known name keeps its index.
  const auto [it, added] = rec.key_index.try_emplace(name, rec.tracks.size());
  if (added) rec.tracks.push_back({.parent = parent, .key = name});
  return it->second;
}

// Keeps two histories. texts takes non-empty text that differs from its last entry and skips
// focusable elements other than links. shown_texts takes every change, also to empty, and skips
// focusable links.
void record_texts(ElementTrack& track, const ElementRecord& e, std::uint64_t frame) {
  const bool has_text = e.text && !e.text->empty();
  if (!track.first_text && has_text) track.first_text = *e.text;
  if (has_text && (!e.focusable || e.role == "link") && (track.texts.empty() || track.texts.back().second != *e.text))
    track.texts.emplace_back(frame, *e.text);
  if (e.focusable && e.role == "link") return;
  const std::string t = e.text.value_or("");
  // With no history yet, the text counts as empty, so a leading "" is not stored.
  if (track.shown_texts.empty() ? !t.empty() : track.shown_texts.back().second != t) track.shown_texts.emplace_back(frame, t);
}

}  // namespace

void record_elements(MotionRecording& rec, std::span<const ElementRecord> elements,
                     const paint_probe::Samples* probe) {
  // Counted before the early return, so a frame without elements still uses up a number.
  const std::uint64_t frame = rec.frame_count++;
  if (elements.empty()) return;
  std::unordered_set<std::string> live;
  for (const ElementRecord& e : elements)
    if (!e.exiting) live.insert(e.key_path);
  std::vector<bool> has_child(elements.size(), false);
  for (const ElementRecord& e : elements)
    if (e.parent && *e.parent < elements.size()) has_child[*e.parent] = true;
  const std::vector<bool> shown = shown_flags(elements, has_child);
  std::vector<std::optional<std::size_t>> track_of(elements.size());
  for (std::size_t i = 0; i < elements.size(); ++i) {
    const ElementRecord& e = elements[i];
    // A leaving element is renamed only while its key is also live in this frame; otherwise it
    // carries on in the same track.
    const std::string name = e.exiting && live.contains(e.key_path) ? e.key_path + " (leaving)" : e.key_path;
    // Entries of track_of below i are already filled; a parent index at or past i counts as no
    // parent.
    const std::optional<std::size_t> parent_track = e.parent && *e.parent < i ? track_of[*e.parent] : std::nullopt;
    const std::size_t t = track_for(rec, name, parent_track);
    track_of[i] = t;
    ElementTrack& track = rec.tracks[t];
    // The first element under a name wins the frame. track_of is set before this, so children of a
    // skipped duplicate still find the track.
    if (!track.samples.empty() && track.samples.back().frame == frame) continue;
    if (parent_track) track.parent = parent_track;
    record_texts(track, e, frame);
    // NAN stands for an element without a loop phase.
    track.samples.push_back({.frame = frame, .rect = e.rect, .vis = e.vis, .offset = e.offset, .opacity = e.opacity,
                             .scale = e.scale,
                             .loop_phase = e.loop_phase ? static_cast<float>(*e.loop_phase) : NAN,
                             .flags = flags_of(e, shown[i])});
    if (!probe) continue;
    // Keeps painted parallel to samples: if the first three were taken without a probe, three
    // empty entries go in ahead of the fourth.
    track.painted.resize(track.samples.size() - 1);
    // Looked up by the plain key and the exiting flag, not by the " (leaving)" name.
    const auto found = probe->find({.key_path = e.key_path, .exiting = e.exiting});
    track.painted.push_back(found == probe->end() ? PaintedSample{} : PaintedSample{found->second});
  }
}

}  // namespace kelp::motion_gate

/*
 * Carries visits from one build to the next through pairs of vectors, one side written by the last
 * build and one by this build. begin_visit_memo swaps the sides and must run before anything else
 * in a build. After it, each position is either taken back, which copies its old ranges to the
 * frame's outputs and to this build's side, or made afresh and recorded by keep_visit. Entries
 * hold indices into these vectors, so an entry is only good for the build right after the one that
 * stamped it.
 */
#include "kelp/paint/build/visit_memo.h"

#include <array>
#include <cstddef>
#include <type_traits>
#include <utility>

#include "base/bytes.h"
#include "base/fatal.h"

namespace kelp::paint::build {

namespace {

// Plain runs of floats or words, without padding: compared bit for bit.
template <typename T>
bool same_bits(const T& a, const T& b) {
  // Equal numbers with different bits, such as 0.0 and -0.0, count as a change; that costs a fresh
  // visit but never reuses a wrong one.
  static_assert(std::is_trivially_copyable_v<T> && sizeof(T) % sizeof(float) == 0);
  return base::same_bytes(&a, &b, sizeof(T));
}

template <typename T>
bool same_optional_bits(const std::optional<T>& a, const std::optional<T>& b) {
  // Two empty optionals match, and the test of a keeps an empty one from being dereferenced.
  return a.has_value() == b.has_value() && (!a || same_bits(*a, *b));
}

static_assert(sizeof(ClipSet) == 12 * sizeof(float) && sizeof(RoundedClip) == 8 * sizeof(float));
// The snapping record's five edge sets lie one after another.
constexpr std::size_t snap_edges =
    offsetof(pixel_snap::SnapFrame, ratios) + sizeof(pixel_snap::Edges) - offsetof(pixel_snap::SnapFrame, quantised);
static_assert(snap_edges == 5 * sizeof(pixel_snap::Edges));

// Most visits keep no record or one of a kind: those take no range insert.
template <typename T>
void append(std::vector<T>& to, const std::vector<T>& from, std::uint32_t first, std::uint32_t count) {
  if (count == 0) return;
  // The sum is made in size_t: in 32 bits, first 4294967295 with count 2 would wrap to 1 and pass
  // the check.
  if (std::size_t{first} + count > from.size()) base::fatal("kept visit outside its outputs");
  if (count == 1) {
    to.push_back(from[first]);
    return;
  }
  to.insert(to.end(), from.begin() + first, from.begin() + first + count);
}

// Copies what a visit added to an output and returns where the copy lies. With 7 items in now, 12
// in out and from 10, it appends 2 and returns {7, 2}.
template <typename T>
std::pair<std::uint32_t, std::uint32_t> keep_tail(std::vector<T>& now, const std::vector<T>& out, std::size_t from) {
  if (from > out.size()) base::fatal("visit output shorter than at its start");
  const auto first = static_cast<std::uint32_t>(now.size());
  now.insert(now.end(), out.begin() + static_cast<std::ptrdiff_t>(from), out.end());
  return {first, static_cast<std::uint32_t>(out.size() - from)};
}

}  // namespace

// Every field of the state is compared below: one added to it must be added there.
static_assert(sizeof(PaintState) == 372, "a paint state field outside the compare");

// The snapping edges are compared even when neither state has its record present, so leftover
// values there can also make two states differ.
bool same_paint_state(const PaintState& a, const PaintState& b) {
  const pixel_snap::SnapFrame& sa = a.snap_reference;
  const pixel_snap::SnapFrame& sb = b.snap_reference;
  return same_optional_bits(a.pending_rounded_clip, b.pending_rounded_clip) &&
         same_optional_bits(a.flight_clip, b.flight_clip) && sa.present == sb.present &&
         base::same_bytes(&sa.quantised, &sb.quantised, snap_edges) && same_bits(a.layout_shift, b.layout_shift) &&
         a.snap_layer == b.snap_layer && a.no_snap == b.no_snap && same_bits(a.opacity, b.opacity) &&
         same_bits(a.goal_opacity, b.goal_opacity) && same_bits(a.layer_opacity, b.layer_opacity) &&
         same_bits(a.child_clip, b.child_clip) && same_bits(a.clip, b.clip) && same_bits(a.zoom, b.zoom) &&
         same_bits(a.zoom_origins, b.zoom_origins) && same_bits(a.blur, b.blur) &&
         same_bits(a.translation, b.translation) && same_bits(a.travel_delta, b.travel_delta) &&
         a.spring_node == b.spring_node && same_bits(a.group_hover, b.group_hover) &&
         same_bits(a.base_origin_pre, b.base_origin_pre) && same_bits(a.base_zoom, b.base_zoom) &&
         same_bits(a.base_origin_post, b.base_origin_post) && a.turn_layer == b.turn_layer &&
         a.in_cached_layer == b.in_cached_layer && a.culled == b.culled && a.scale_mode == b.scale_mode;
}

// Only the fate changes. The entry stays as keep_visit left it, so a kept visit can still be taken
// back in the next build, while the children already see an unchanged parent state.
void mark_unchanged(VisitMemo& memo, std::size_t index) {
  if (index >= memo.fates.size()) base::fatal("visit memo position outside the node list");
  memo.fates[index] = static_cast<std::uint8_t>(VisitFate::unchanged);
}

void begin_visit_memo(VisitMemo& memo, const VisitFrame& frame, std::size_t node_count, std::uint64_t tracks_change) {
  // The first build is number 1, which leaves 0 free to mean an entry never written.
  ++memo.build;
  // Compared before last_frame is overwritten. After a change of frame values the first build is
  // closed, the second keeps visits but finds none to take back, and the third can take them back.
  memo.open = frame.eligible && memo.last_frame == frame;
  memo.last_frame = frame;
  // The same scene holds the same store: its stamp tells whether any of its tracks changed.
  memo.tracks_steady = memo.open && memo.tracks_change == tracks_change;
  memo.tracks_change = tracks_change;
  // Old entries are not cleared: their build number alone tells whether they still count, and
  // added positions start at 0.
  memo.entries.resize(node_count);
  memo.fates.assign(node_count, static_cast<std::uint8_t>(VisitFate::made));
  // Swapping before clearing turns the last build's output into the side read from, and lets the
  // other side reuse its storage.
  std::swap(memo.last_instances, memo.now_instances);
  std::swap(memo.last_hits, memo.now_hits);
  std::swap(memo.last_pointers, memo.now_pointers);
  memo.now_instances.clear();
  memo.now_hits.clear();
  memo.now_pointers.clear();
  std::swap(memo.last_contents, memo.now_contents);
  memo.now_contents.clear();
}

// Relies on take_back_visit to stamp the entry with this build afterwards, since the ranges
// written here point into the now side.
void take_back_outputs(VisitMemo& memo, VisitMemo::Entry& e, const VisitOutputs& out) {
  // A visit that kept only content leaves its ranges empty.
  if ((e.instance_count | e.hit_count | e.pointer_count) != 0) {
    append(out.instances, memo.last_instances, e.first_instance, e.instance_count);
    append(out.hits, memo.last_hits, e.first_hit, e.hit_count);
    append(out.pointer_rects, memo.last_pointers, e.first_pointer, e.pointer_count);
    // Starts are read before the appends and stored only after both copies have used the old ones.
    // An entry at 40 with count 2 moves to 5 when this build has kept 5 instances so far.
    const auto first_instance = static_cast<std::uint32_t>(memo.now_instances.size());
    const auto first_hit = static_cast<std::uint32_t>(memo.now_hits.size());
    const auto first_pointer = static_cast<std::uint32_t>(memo.now_pointers.size());
    append(memo.now_instances, memo.last_instances, e.first_instance, e.instance_count);
    append(memo.now_hits, memo.last_hits, e.first_hit, e.hit_count);
    append(memo.now_pointers, memo.last_pointers, e.first_pointer, e.pointer_count);
    e.first_instance = first_instance;
    e.first_hit = first_hit;
    e.first_pointer = first_pointer;
  }
  if (e.content != VisitMemo::no_content) {
    // Looked up while e.content still indexes the last build's contents. The pointer stays valid
    // through the push, which grows the other vector.
    const KeptContent* content = kept_content(memo, e);
    e.content = static_cast<std::uint32_t>(memo.now_contents.size());
    memo.now_contents.push_back(*content);
  }
}

void keep_visit(VisitMemo& memo, std::size_t index, const commit::FlatNode& n, const VisitKey& key,
                const VisitOutputs& out, const VisitMarks& start, bool forgets_snap, const KeptContent* content) {
  // A closed build writes no entry, so the fate stays made.
  if (!memo.open) return;
  if (index >= memo.entries.size()) base::fatal("visit memo position outside the node list");
  VisitMemo::Entry& e = memo.entries[index];
  e.key = key;
  // The five record handles are copied only when one of them differs from what the entry already
  // holds.
  if (!holds_records(n, e.records)) {
    e.records = {
        .props = n.props, .visual = n.visual, .text = n.text, .text_layout = n.text_layout, .handlers = n.handlers};
  }
  e.build = memo.build;
  e.forgets_snap = forgets_snap;
  e.plain_records = plain_records(n);
  e.content = VisitMemo::no_content;
  if (content) {
    e.content = static_cast<std::uint32_t>(memo.now_contents.size());
    memo.now_contents.push_back(*content);
  }
  // This replaces any earlier fate, so mark_unchanged has to come after keep_visit or its mark is
  // lost.
  memo.fates[index] = static_cast<std::uint8_t>(VisitFate::kept);
  // The marks in start were counted before the visit, so each tail is exactly what the visit
  // appended; an output shorter than its mark is fatal.
  std::tie(e.first_instance, e.instance_count) = keep_tail(memo.now_instances, out.instances, start.instances);
  std::tie(e.first_hit, e.hit_count) = keep_tail(memo.now_hits, out.hits, start.hits);
  std::tie(e.first_pointer, e.pointer_count) = keep_tail(memo.now_pointers, out.pointer_rects, start.pointer_rects);
}

}  // namespace kelp::paint::build

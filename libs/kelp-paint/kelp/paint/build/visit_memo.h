#pragma once
// A node's whole visit as the last build made it, kept per flat position so that a
// steady frame takes it back instead of working it out again.
//
// A visit is taken back only when nothing it reads can have changed: the build runs with
// the same frame values (`VisitFrame`), the node at the position holds the very records
// it held (`VisitRecords`: the entry holds them too, so none of them can be written in
// place or its address taken by another; a change copies it), its own key (`VisitKey`:
// its place, layout values and flags, scene slot, the stamp of its resolved scene record,
// settled opacity, modal flag and whether a child follows it) holds the same bits, and its parent's state
// is the one it inherited then: the parent's visit was taken back, or made afresh with
// the very state it had. Which nodes
// may be kept at all (no running motion tracks, no content but text its painter keeps, no
// scopes, no state of the pixel snapper beyond forgetting the node's history...) the
// build decides; this memo holds the keys and what the kept visits wrote: their
// instances, hit regions and pointer rectangles, and what their text drew from the text
// caches, which a visit taken back marks again. The per-node tables the build keeps from frame to frame (paint
// states, drawn rectangles, on-screen flags) already hold the rest.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <type_traits>
#include <vector>

#include "base/bytes.h"
#include "base/fatal.h"
#include "kelp/commit/flat_node.h"
#include "kelp/commit/node_paint.h"
#include "kelp/draw/instance.h"
#include "kelp/el/handlers.h"
#include "kelp/el/text_body.h"
#include "kelp/el/visual.h"
#include "kelp/paint/build/content.h"
#include "kelp/paint/build/paint_state.h"
#include "kelp/paint/build/plain_content.h"
#include "kelp/paint/build/regions.h"
#include "kelp/text/para.h"
#include "kelp_motion/scene/scene.h"

namespace kelp::paint::build {

// What a build is made against, beyond each node's own inputs. `eligible` is false for a
// build that keeps no visit (the paint order followed, GPU springs, flights, sticky or
// top-layer nodes): neither it nor the build after it takes any back.
struct VisitFrame {
  const void* scene = nullptr;
  std::uint32_t scale = 0;  // bit patterns, so that only the very same values match
  std::uint32_t viewport_w = 0;
  std::uint32_t viewport_h = 0;
  std::uint32_t view_offset_y = 0;
  bool has_view_offset = false;
  bool srgb_blend = false;
  bool window_blend = true;
  bool dark = false;
  bool content = false;  // a content painter paints the texts: a visit kept without one drew none
  bool eligible = false;
  bool operator==(const VisitFrame&) const = default;
};

// The bits a visit's key holds beyond its words.
enum class VisitFlag : std::uint32_t {
  hidden = 1u << 0,
  inert = 1u << 1,
  group_rest = 1u << 2,
  inside_modal = 1u << 3,
  has_child = 1u << 4,  // the next position is a child of the node
  text_fit = 1u << 5,   // a shortened text: `text_fit` holds its cut
  selected = 1u << 6,   // a selectable text with a selected range: `selected` holds it
};

// Every field is a whole word and no byte lies between two of them: two keys are
// compared as one run of eight-byte words (see same_visit_key). No field has a default: the build
// fills every field of the key it makes for each visit, without clearing it first,
// and `VisitKey{}` starts at zero.
struct VisitKey {
  commit::NodeId id;
  // Where the role's name lies and its length: roles are names the program holds once,
  // so the same place is the same name (another place holding the same name misses).
  std::uint64_t role_chars;
  std::uint64_t role_size;
  // The scene slot's resolved stamp: the same stamp is the same resolved record, bit for
  // bit (see kelp_motion::SceneNode::resolved_stamp), so its fields need no compare.
  std::uint64_t resolved_stamp;
  // The node's settled motion tracks, as kelp_motion::Store::settled_stamp gives them: the
  // same stamp is the same tracks holding the same values (0: none).
  std::uint64_t tracks_stamp;
  std::uint32_t parent;  // UINT32_MAX for a root
  std::uint32_t slot;    // the scene slot
  std::array<std::uint32_t, 4> rect;
  std::array<std::uint32_t, 4> insets;
  std::array<std::uint32_t, 2> text_fit;  // start and end of the cut
  // The selected range of a selectable text, which its highlight shows.
  std::array<std::uint32_t, 2> selected;
  std::uint32_t settled_opacity;
  std::uint32_t flags;  // VisitFlag bits
};
static_assert(std::has_unique_object_representations_v<VisitKey>, "padding inside the visit key");
static_assert(sizeof(VisitKey) % sizeof(std::uint64_t) == 0, "a visit key that ends inside a word");

// The records a kept visit read, held by its entry.
struct VisitRecords {
  el::Rc<el::PaintProps> props;
  el::Rc<el::VisualRecord> visual;
  el::Rc<el::TextBody> text;
  el::Rc<text::ParaLayout> text_layout;
  el::Rc<el::Handlers> handlers;
};

// Whether the node holds the very records.
inline bool holds_records(const commit::FlatNode& n, const VisitRecords& r) {
  return n.props.same_record(r.props) && n.visual.same_record(r.visual) && n.text.same_record(r.text) &&
         n.text_layout.same_record(r.text_layout) && n.handlers.same_record(r.handlers);
}

// Whether two paint states hold the same bits in every field.
bool same_paint_state(const PaintState& a, const PaintState& b);

// Bit for bit, as one run of bytes: a zero's sign and a NaN's payload count. Asked of
// every visit taken back: the key is short enough for a few word loads inline, where a
// call of memcmp would cost more than the loads.
inline bool same_visit_key(const VisitKey& a, const VisitKey& b) { return base::same_bytes(&a, &b, sizeof a); }

// The counts of every output a visit may add to, taken at its start and end: a visit
// that changed any but the instances, hit regions and pointer rectangles is not kept.
struct VisitMarks {
  std::size_t instances = 0;
  std::size_t hits = 0;
  std::size_t pointer_rects = 0;
  std::size_t others = 0;       // the sum of every other output's count
  std::uint64_t signature = 0;  // values that a visit may change without a count
  std::uint64_t glyphs = 0;     // the frame's glyph count, which kept content adds to
};

struct VisitMemo {
  struct Entry {
    VisitKey key{};
    VisitRecords records;
    std::uint64_t build = 0;  // the build that wrote it; 0: none
    std::uint32_t first_instance = 0, instance_count = 0;
    std::uint32_t first_hit = 0, hit_count = 0;
    std::uint32_t first_pointer = 0, pointer_count = 0;
    std::uint32_t content = no_content;  // into the contents, when its content was kept
    bool forgets_snap = false;           // the visit forgot the node's snapping history
    bool plain_records = false;          // plain_records of the node when it was kept
  };
  static constexpr std::uint32_t no_content = UINT32_MAX;
  std::vector<Entry> entries;
  // Per position, what became of its visit in this build: see VisitFate.
  std::vector<std::uint8_t> fates;
  std::uint64_t build = 0;
  bool open = false;  // this build takes visits back and keeps them
  VisitFrame last_frame;
  // The motion store's change stamp when this build started, and whether the last build
  // started with the same one: then every node's settled tracks read as they did in the
  // last build, and a visit kept there holds its node's tracks stamp in its key.
  std::uint64_t tracks_change = 0;
  bool tracks_steady = false;
  // What the entries of the last build wrote, and what those of this build write.
  std::vector<draw::Instance> last_instances, now_instances;
  std::vector<HitRegion> last_hits, now_hits;
  std::vector<Vec4> last_pointers, now_pointers;
  std::vector<KeptContent> last_contents, now_contents;
};

// Starts a build made against `frame` over `node_count` nodes, while the frame's motion
// store holds `tracks_change` as its change stamp.
void begin_visit_memo(VisitMemo& memo, const VisitFrame& frame, std::size_t node_count, std::uint64_t tracks_change);

enum class VisitFate : std::uint8_t {
  made = 0,        // made afresh and not kept
  kept = 1,        // made afresh and kept for the next build
  taken_back = 2,  // taken back from the last build
  unchanged = 3,   // made afresh (kept or not) and leaving the state it left in the last build
};

// What became of the parent's visit in this build. A root inherits nothing but the
// frame's values: it counts as taken back.
inline VisitFate parent_fate(const VisitMemo& memo, std::optional<std::uint32_t> parent) {
  if (!parent) return VisitFate::taken_back;
  if (*parent >= memo.fates.size()) base::fatal("parent index outside the visit memo");
  return static_cast<VisitFate>(memo.fates[*parent]);
}

// The state the fate leaves for the node's children is the one it left in the last build.
inline bool leaves_last_state(VisitFate f) { return f == VisitFate::taken_back || f == VisitFate::unchanged; }

// Marks the position's visit, made afresh in this build, as leaving the state it left in
// the last build.
void mark_unchanged(VisitMemo& memo, std::size_t index);

struct VisitOutputs {
  std::vector<draw::Instance>& instances;
  std::vector<HitRegion>& hits;
  std::vector<Vec4>& pointer_rects;
};

// The visit the position made in the last build with this key, while it may be taken
// back; none when there is no such visit. Asked of every visit: inline.
inline VisitMemo::Entry* kept_visit(VisitMemo& memo, std::size_t index, const commit::FlatNode& n,
                                    const VisitKey& key) {
  if (!memo.open) return nullptr;
  if (index >= memo.entries.size()) base::fatal("visit memo position outside the node list");
  VisitMemo::Entry& e = memo.entries[index];
  if (e.build == 0 || e.build + 1 != memo.build || !same_visit_key(e.key, key) || !holds_records(n, e.records)) {
    return nullptr;
  }
  return &e;
}

// The stamp of node `id`'s settled tracks, as kelp_motion::Store::settled_stamp gives it,
// taken from the key of the visit the position kept for the node in the last build while
// no track of the store changed since; none when the store is to be asked. A visit is
// kept only with settled tracks, so the stamp it holds is the one the store still gives.
// Asked of every visit while the store holds tracks: inline, where a probe of the
// store's node map would cost a hash and a scattered read.
inline std::optional<std::uint64_t> steady_tracks_stamp(const VisitMemo& memo, std::size_t index, commit::NodeId id) {
  if (!memo.tracks_steady || index >= memo.entries.size()) return std::nullopt;
  const VisitMemo::Entry& e = memo.entries[index];
  if (e.build == 0 || e.build + 1 != memo.build || e.key.id != id) return std::nullopt;
  return e.key.tracks_stamp;
}

// plain_records of the node at the position, as the position's entry holds it while the
// node holds the very paint and text records the entry does (those are never written in
// place, and the entry's hold keeps their addresses from being taken by others), else
// worked out from the records. Asked of every text visit a content painter may keep,
// where the entry is read next for its key: the node's text and paint records are not.
inline bool plain_records_now(const VisitMemo& memo, std::size_t index, const commit::FlatNode& n) {
  if (index < memo.entries.size()) {
    const VisitMemo::Entry& e = memo.entries[index];
    if (e.build != 0 && n.props.same_record(e.records.props) && n.text.same_record(e.records.text)) {
      return e.plain_records;
    }
  }
  return plain_records(n);
}

// What the kept visit's content painting recorded; none when it painted no kept content.
inline KeptContent* kept_content(VisitMemo& memo, const VisitMemo::Entry& e) {
  if (e.content == VisitMemo::no_content) return nullptr;
  if (e.content >= memo.last_contents.size()) base::fatal("kept content outside the visit memo");
  return &memo.last_contents[e.content];
}

// What take_back_visit does for a visit that wrote anything or kept content.
void take_back_outputs(VisitMemo& memo, VisitMemo::Entry& entry, const VisitOutputs& out);

// Takes back the kept visit (see kept_visit) at the position: appends its instances,
// hit regions and pointer rectangles and keeps them, with its content, for the next build.
// Most visits, those of nodes off screen, wrote nothing and kept no content: theirs is
// taken back inline.
inline void take_back_visit(VisitMemo& memo, std::size_t index, VisitMemo::Entry& e, const VisitOutputs& out) {
  if (index >= memo.fates.size() || &memo.entries[index] != &e) base::fatal("visit taken back at another position");
  if ((e.instance_count | e.hit_count | e.pointer_count) != 0 || e.content != VisitMemo::no_content) {
    take_back_outputs(memo, e, out);
  }
  e.build = memo.build;
  memo.fates[index] = static_cast<std::uint8_t>(VisitFate::taken_back);
}

// Keeps the visit just made at the position with this key: what it appended to `out`
// from the counts in `start` on, and the content painting's record when it was kept.
// Only a visit whose parent's was kept or taken back is worth keeping: the next build
// takes a visit back only after its parent's.
void keep_visit(VisitMemo& memo, std::size_t index, const commit::FlatNode& n, const VisitKey& key,
                const VisitOutputs& out, const VisitMarks& start, bool forgets_snap, const KeptContent* content);

}  // namespace kelp::paint::build

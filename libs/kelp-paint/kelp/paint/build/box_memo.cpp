/*
 * Lets a box whose inputs are bit-for-bit unchanged reuse its instances from the build before.
 * Each build calls begin_plain_box_memo once, then for each plain box tries replay_plain_box with
 * a key from plain_box_key, and after a miss draws the box and hands the result to keep_plain_box.
 * Hits and misses both end in write_entry, which carries the box into the next build.
 */
#include "kelp/paint/build/box_memo.h"

#include <algorithm>
#include <bit>
#include <utility>

#include "base/fatal.h"

namespace kelp::paint::build {

namespace {

struct KeyWriter {
  PlainBoxKey& key;
  std::size_t at = 0;

  // Compares bits, not values: 0.0f and -0.0f give different keys, and a NaN matches itself.
  void put(float v) { key[at++] = std::bit_cast<std::uint32_t>(v); }
  void put(bool v) { key[at++] = v ? 1u : 0u; }
  void put(const Vec4& v) {
    put(v.x);
    put(v.y);
    put(v.z);
    put(v.w);
  }
  void put(const std::array<float, 4>& v) {
    for (const float x : v) put(x);
  }
  void put(const el::Color& c) {
    put(c.r);
    put(c.g);
    put(c.b);
    put(c.a);
  }
};

}  // namespace

PlainBoxKey plain_box_key(const PlainBoxInputs& in) {
  PlainBoxKey key{};
  KeyWriter w{key};
  w.put(in.snapped);
  w.put(in.scene_radii);
  w.put(in.declared_radii);
  w.put(in.total_scale);
  w.put(in.device_scale);
  w.put(in.paint_opacity);
  w.put(in.clip);
  w.put(in.fades);
  w.put(in.fill);
  w.put(in.overlay);
  w.put(in.border_width);
  w.put(in.border_colour);
  w.put(in.bottom_track);
  w.put(in.bottom_colour);
  w.put(in.srgb_blend);
  w.put(in.window_blend);
  if (w.at != key.size()) base::fatal("plain box key written short or long");
  return key;
}

void begin_plain_box_memo(PlainBoxMemo& memo, std::size_t node_count) {
  memo.entries.resize(node_count);
  ++memo.build;
  // Entries written in the last build index `now`, so it must become `last` before this build
  // appends; the swap also reuses both buffers.
  std::swap(memo.last, memo.now);
  memo.now.clear();
}

namespace {

PlainBoxMemo::Entry& entry_at(PlainBoxMemo& memo, std::size_t index) {
  if (index >= memo.entries.size()) base::fatal("plain box memo position outside the node list");
  return memo.entries[index];
}

// Writes the entry for this build, its instances at the end of this build's list.
void write_entry(PlainBoxMemo& memo, PlainBoxMemo::Entry& e, std::span<const draw::Instance> instances) {
  e.build = memo.build;
  e.first = static_cast<std::uint32_t>(memo.now.size());
  e.count = static_cast<std::uint32_t>(instances.size());
  memo.now.insert(memo.now.end(), instances.begin(), instances.end());
}

}  // namespace

const PlainBoxDrawn* replay_plain_box(PlainBoxMemo& memo, std::size_t index, const PlainBoxKey& key,
                                      std::vector<draw::Instance>& out) {
  PlainBoxMemo::Entry& e = entry_at(memo, index);
  // A new entry has build 0, which in build 1 would pass the +1 test alone. An entry from build 4
  // replays only in build 5: by build 6 `last` holds other instances.
  if (e.build == 0 || e.build + 1 != memo.build || e.key != key) return nullptr;
  if (std::size_t{e.first} + e.count > memo.last.size()) base::fatal("plain box memo entry outside its instances");
  const std::span<const draw::Instance> kept(memo.last.data() + e.first, e.count);
  out.insert(out.end(), kept.begin(), kept.end());
  // `kept` views `last` while this appends to `now`, so the span stays valid even if `now`
  // reallocates.
  write_entry(memo, e, kept);
  return &e.drawn;
}

void keep_plain_box(PlainBoxMemo& memo, std::size_t index, const PlainBoxKey& key, const PlainBoxDrawn& drawn,
                    std::span<const draw::Instance> instances) {
  PlainBoxMemo::Entry& e = entry_at(memo, index);
  e.key = key;
  e.drawn = drawn;
  write_entry(memo, e, instances);
}

}  // namespace kelp::paint::build

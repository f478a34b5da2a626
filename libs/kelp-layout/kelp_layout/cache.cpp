/*
 * Remembers a node's layout results so that a repeated request can be answered without computing
 * it again. key_of packs a request into two 64-bit keys plus a kind and a mode code; store files
 * the result under them and get compares them. One 32-bit word holds the bookkeeping: bits 0-8
 * mark occupied measure slots, bit 9 the final entry, 10-18 referenced slots, 19-22 the clock
 * cursor, 23-25 the mode, and 26-31 the kinds of slot 0, slot 1 and the final entry. All entries
 * share one mode, so storing under another empties the cache.
 */
#include "kelp_layout/cache.h"

#include <bit>
#include <cmath>
#include <limits>

namespace kelp_layout::cache {

using box_layout::AvailableSpace;
using box_layout::RequestedAxis;
using box_layout::RunMode;
using box_layout::SizingMode;

namespace {

constexpr std::uint32_t kFinalBit = 1u << 9;
constexpr std::uint32_t kModeShift = 23;
constexpr std::uint32_t kModeMask = 7u << kModeShift;
constexpr std::uint32_t kCursorShift = 19;

std::uint32_t bits(float v) { return std::bit_cast<std::uint32_t>(v); }

// Folds a known size or an available space into 32 bits. Definite space has its sign flipped, so
// available 100 gives 0xc2c80000 while known 100 gives 0x42c80000; the two content constraints
// take the bit patterns of minus and plus infinity.
std::uint32_t axis_value(std::optional<float> known, AvailableSpace avail) {
  if (known) return bits(*known);
  switch (avail.kind) {
    case AvailableSpace::Kind::MinContent: return 0xff800000u;
    case AvailableSpace::Kind::MaxContent: return 0x7f800000u;
    default: return bits(avail.value) ^ 0x80000000u;
  }
}

// An absent parent size is encoded as infinity. The sign bit is cleared because key_of puts an
// axis flag there.
std::uint32_t parent_half(std::optional<float> v) {
  return (v ? bits(*v) : bits(std::numeric_limits<float>::infinity())) & 0x7fffffffu;
}

}  // namespace

EntryKey key_of(const LayoutInput& in) {
  EntryKey k;
  k.size_key = (std::uint64_t{axis_value(in.known_dimensions.width, in.available_space.width)} << 32) |
               axis_value(in.known_dimensions.height, in.available_space.height);
  // A bit is clear only for a known size that is also definite, so a known width with a free
  // height gives 2.
  k.kind = (in.known_dimensions.width && !in.known_indefinite.width ? 0u : 1u) |
           (in.known_dimensions.height && !in.known_indefinite.height ? 0u : 2u);
  std::uint64_t parent = (std::uint64_t{parent_half(in.parent_size.width)} << 32) | parent_half(in.parent_size.height);
  // Bit 63 says the width was asked for and bit 31 the height; a request for both axes sets both.
  if (in.axis != RequestedAxis::Vertical) parent |= std::uint64_t{1} << 63;
  if (in.axis != RequestedAxis::Horizontal) parent |= std::uint64_t{1} << 31;
  k.parent_key = parent;
  k.mode = (in.sizing_mode == SizingMode::InherentSize ? 1u : 0u) | (in.top_margin_collapsible ? 2u : 0u) |
           (in.bottom_margin_collapsible ? 4u : 0u);
  return k;
}

// For i of 2 or more this allocates the overflow record, so loops that only search must stop at 2
// while there is none.
MeasureSlot& LayoutCache::slot(unsigned i) {
  if (i == 0) return slot0_;
  if (i == 1) return slot1_;
  return overflow_mut().slots[i - 2];
}

std::uint32_t LayoutCache::slot_kind(unsigned i) const {
  if (i == 0) return (word_ >> 26) & 3;
  if (i == 1) return (word_ >> 28) & 3;
  return overflow_ ? (overflow_->slot_kinds >> (2 * (i - 2))) & 3 : 0;
}

void LayoutCache::set_slot_kind(unsigned i, std::uint32_t kind) {
  if (i == 0) {
    word_ = (word_ & ~(3u << 26)) | (kind << 26);
  } else if (i == 1) {
    word_ = (word_ & ~(3u << 28)) | (kind << 28);
  } else {
    OverflowRecord& o = overflow_mut();
    // Slot 2 uses the lowest two bits, so slot 4 has shift 4 and mask 0x30.
    unsigned shift = 2 * (i - 2);
    o.slot_kinds = static_cast<std::uint16_t>((o.slot_kinds & ~(3u << shift)) | (kind << shift));
  }
}

OverflowRecord& LayoutCache::overflow_mut() {
  if (!overflow_) overflow_ = std::make_unique<OverflowRecord>();
  return *overflow_;
}

void LayoutCache::clear() {
  // Bits 0-9 cover the nine slots and the final entry; with none set there is nothing to drop.
  if ((word_ & 0x3ffu) == 0) return;
  word_ &= kModeMask;
  // The record stays allocated for reuse. Its content minimums may keep old numbers, because a
  // later final store rewrites them whenever a record exists.
  if (overflow_) {
    overflow_->slot_kinds = 0;
    overflow_->tag = kRareAbsent;
    overflow_->deferred.clear();
  }
}

std::optional<LayoutOutput> LayoutCache::get(const LayoutInput& in) {
  if ((word_ & 0x3ffu) == 0) return std::nullopt;
  if (in.run_mode == RunMode::PerformHiddenLayout) return std::nullopt;
  EntryKey k = key_of(in);
  if (((word_ & kModeMask) >> kModeShift) != k.mode) return std::nullopt;
  if (in.run_mode == RunMode::PerformLayout) {
    // A final result must match the whole parent key, height and axis flags included, unlike the
    // looser test for measure slots below.
    if (!(word_ & kFinalBit) || final_.size_key != k.size_key || final_.parent_key != k.parent_key ||
        ((word_ >> 30) & 3) != k.kind) {
      return std::nullopt;
    }
    LayoutOutput out;
    out.size = {final_.width, final_.height};
    out.content_size = {final_.content_width, final_.content_height};
    if (!std::isnan(final_.baseline_y)) out.first_baselines.y = final_.baseline_y;
    if (overflow_) {
      // Read even when the tag says absent: store zeroes these for a plain result, and a record
      // first made for a measure slot starts them at zero.
      out.content_min = {overflow_->content_min_width, overflow_->content_min_height};
      if (overflow_->tag != kRareAbsent) {
        if (overflow_->tag == 1) out.first_baselines.x = overflow_->baseline_x;
        out.top_margin = {overflow_->top_positive, overflow_->top_negative};
        out.bottom_margin = {overflow_->bottom_positive, overflow_->bottom_negative};
        out.margins_can_collapse_through = overflow_->collapse_through != 0;
        out.escaped = overflow_->deferred;
      }
    }
    return out;
  }
  // Slots 2 to 8 exist only inside the overflow record, so without one the search ends at the
  // inline pair.
  const unsigned count = overflow_ ? 9 : 2;
  const std::uint64_t axis_bits = k.parent_key & ((std::uint64_t{1} << 63) | (std::uint64_t{1} << 31));
  for (unsigned i = 0; i < count; ++i) {
    if (!(word_ & (1u << i))) continue;
    const MeasureSlot& s = slot(i);
    if (s.size_key != k.size_key || slot_kind(i) != k.kind) continue;
    // Only the parent's width is compared: a size measured under a 100x50 parent also answers for
    // 100x999.
    if (((s.parent_key >> 32) & 0x7fffffffu) != ((k.parent_key >> 32) & 0x7fffffffu)) continue;
    std::uint64_t stored_axis = s.parent_key & ((std::uint64_t{1} << 63) | (std::uint64_t{1} << 31));
    // A slot measured for both axes answers any request, while a single-axis slot answers only the
    // same axis.
    bool both = stored_axis == ((std::uint64_t{1} << 63) | (std::uint64_t{1} << 31));
    if (!both && stored_axis != axis_bits) continue;
    // The referenced bit makes the clock pass over this slot once, which is why a lookup changes
    // the cache.
    word_ |= 1u << (10 + i);
    return LayoutOutput::of_size({s.width, s.height});
  }
  return std::nullopt;
}

void LayoutCache::store(const LayoutInput& in, const LayoutOutput& out) {
  if (in.run_mode == RunMode::PerformHiddenLayout) return;
  EntryKey k = key_of(in);
  // This runs before the margin test further down, so even a measure that is not kept empties a
  // cache of another mode.
  if (((word_ & kModeMask) >> kModeShift) != k.mode) {
    clear();
    word_ = (word_ & ~kModeMask) | (k.mode << kModeShift);
  }
  if (in.run_mode == RunMode::PerformLayout) {
    final_.size_key = k.size_key;
    final_.parent_key = k.parent_key;
    final_.width = out.size.width;
    final_.height = out.size.height;
    final_.content_width = out.content_size.width;
    final_.content_height = out.content_size.height;
    final_.baseline_y = out.first_baselines.y ? *out.first_baselines.y : std::numeric_limits<float>::quiet_NaN();
    // The old kind is masked out first; OR-ing 1 over a stored 2 would read back as 3.
    word_ = (word_ & ~(3u << 30)) | kFinalBit | (k.kind << 30);
    // Only a result with one of these parts needs the record, so plain results avoid the
    // allocation.
    bool rare = out.first_baselines.x.has_value() || out.content_min.width != 0 || out.content_min.height != 0 ||
                !out.top_margin.is_zero() || !out.bottom_margin.is_zero() || out.margins_can_collapse_through ||
                !out.escaped.empty();
    if (rare) {
      OverflowRecord& o = overflow_mut();
      o.tag = out.first_baselines.x ? 1 : 0;
      o.baseline_x = out.first_baselines.x.value_or(0);
      o.content_min_width = out.content_min.width;
      o.content_min_height = out.content_min.height;
      o.top_positive = out.top_margin.positive;
      o.top_negative = out.top_margin.negative;
      o.bottom_positive = out.bottom_margin.positive;
      o.bottom_negative = out.bottom_margin.negative;
      o.collapse_through = out.margins_can_collapse_through ? 1 : 0;
      o.deferred = out.escaped;
    } else if (overflow_) {
      // The record may still hold the previous result's rare parts, and get would return them with
      // the new size if they were not reset here.
      overflow_->tag = kRareAbsent;
      overflow_->deferred.clear();
      overflow_->content_min_width = overflow_->content_min_height = 0;
    }
    return;
  }
  // Sizes whose margins may still collapse depend on their neighbours: not kept.
  if (out.margins_can_collapse_through || !out.top_margin.is_zero() || !out.bottom_margin.is_zero()) return;
  const unsigned count = overflow_ ? 9 : 2;
  for (unsigned i = 0; i < count; ++i) {
    if (!(word_ & (1u << i))) continue;
    MeasureSlot& s = slot(i);
    // Replacing needs the exact parent key, so requests that differ only in parent height or axis
    // flags take separate slots.
    if (s.size_key == k.size_key && s.parent_key == k.parent_key && slot_kind(i) == k.kind) {
      s.width = out.size.width;
      s.height = out.size.height;
      word_ |= 1u << (10 + i);
      return;
    }
  }
  unsigned cursor = (word_ >> kCursorShift) & 0xf;
  if (cursor > 8) cursor = 0;
  // Each step clears one referenced bit, so the loop ends after at most nine steps, back where it
  // began. Free slots have no referenced bit, so after a clear they fill in order from 0 before
  // anything is evicted.
  while (word_ & (1u << (10 + cursor))) {
    word_ &= ~(1u << (10 + cursor));
    cursor = cursor == 8 ? 0 : cursor + 1;
  }
  MeasureSlot& s = slot(cursor);
  s.size_key = k.size_key;
  s.parent_key = k.parent_key;
  s.width = out.size.width;
  s.height = out.size.height;
  set_slot_kind(cursor, k.kind);
  word_ |= (1u << cursor) | (1u << (10 + cursor));
  // Moving past the slot just filled makes it the last one the next search reaches.
  unsigned next = cursor == 8 ? 0 : cursor + 1;
  word_ = (word_ & ~(0xfu << kCursorShift)) | (next << kCursorShift);
}

}  // namespace kelp_layout::cache

#pragma once
// The per-node cache of engine results: one final-layout entry and nine measure slots,
// the first two inline and the rest (with the rare output parts) in an overflow record
// made on first need. Measure slots are replaced by a second-chance clock.

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "box_layout/tree.h"

namespace kelp_layout::cache {

using box_layout::LayoutInput;
using box_layout::LayoutOutput;

struct MeasureSlot {
  std::uint64_t size_key = 0;
  std::uint64_t parent_key = 0;
  float width = 0;
  float height = 0;
};

struct FinalEntry {
  std::uint64_t size_key = 0;
  std::uint64_t parent_key = 0;
  float width = 0, height = 0;
  float content_width = 0, content_height = 0;  // the largest content extents
  float baseline_y = 0;                         // NaN: no baseline
};

inline constexpr std::uint32_t kRareAbsent = 2;

struct OverflowRecord {
  // The final entry's rare part; tag 2 means there is none, else 1 or 0 says whether
  // the horizontal first baseline is present.
  std::uint32_t tag = kRareAbsent;
  float baseline_x = 0;
  float content_min_width = 0, content_min_height = 0;
  float top_positive = 0, top_negative = 0, bottom_positive = 0, bottom_negative = 0;
  // Absolutely positioned descendants handed up to an ancestor's containing block.
  std::vector<box_layout::EscapedBox> deferred;
  std::uint8_t collapse_through = 0;
  MeasureSlot slots[7];
  std::uint16_t slot_kinds = 0;  // two bits per slot 2..8
};

// Keys computed from an engine input.
struct EntryKey {
  std::uint64_t size_key;
  std::uint64_t parent_key;
  std::uint32_t kind;  // two bits: width free, height free
  std::uint32_t mode;  // three bits: inherent sizing, top and bottom margins collapsible
};
EntryKey key_of(const LayoutInput& input);

class LayoutCache {
 public:
  std::optional<LayoutOutput> get(const LayoutInput& input);
  void store(const LayoutInput& input, const LayoutOutput& output);
  void clear();
  OverflowRecord& overflow_mut();

  std::uint32_t word() const { return word_; }
  const OverflowRecord* overflow() const { return overflow_.get(); }
  bool is_empty() const { return (word_ & 0x3ffu) == 0; }

 private:
  MeasureSlot& slot(unsigned i);
  std::uint32_t slot_kind(unsigned i) const;
  void set_slot_kind(unsigned i, std::uint32_t kind);

  MeasureSlot slot0_;
  MeasureSlot slot1_;
  FinalEntry final_;
  std::uint32_t word_ = 0;
  std::unique_ptr<OverflowRecord> overflow_;
};

}  // namespace kelp_layout::cache

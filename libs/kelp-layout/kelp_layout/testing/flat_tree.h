#pragma once
// Test support: a small element tree flattened into a layout store the way the commit
// does it (children first, their slots on the scratch list).

#include <cstdint>
#include <functional>
#include <set>
#include <vector>

#include "kelp_layout/store.h"
#include "kelp_layout/tree.h"

namespace kelp_layout::testing {

struct Spec {
  store::NodeId id;
  std::function<void(style::Style&)> style;
  std::vector<Spec> children;
  bool text = false;
  std::uint64_t link = 0;
};

struct Synced {
  std::uint32_t slot;
  bool changed;
};

struct Flattened {
  std::vector<std::uint32_t> slots;    // by flat index
  std::vector<std::uint32_t> parents;  // flat index of the parent, or all ones
  std::vector<bool> changed;           // by flat index
};

inline Synced sync(store::LayoutStore& s, const Spec& spec, Flattened& out, std::uint32_t parent) {
  const auto flat = static_cast<std::uint32_t>(out.slots.size());
  out.slots.push_back(0);
  out.parents.push_back(parent);
  out.changed.push_back(false);
  const std::uint32_t start = s.scratch_height();
  bool child_changed = false;
  for (const Spec& c : spec.children) {
    Synced r = sync(s, c, out, flat);
    s.push_child(r.slot);
    child_changed |= r.changed;
  }
  style::Style st;
  if (spec.style) spec.style(st);
  store::UpsertResult r = s.upsert(spec.id, flat, std::move(st), store::Measure{.link = spec.link, .has = spec.text}, start, child_changed);
  out.slots[flat] = r.slot;
  out.changed[flat] = r.changed;
  return {r.slot, r.changed};
}

// One commit: flatten, release what no node took over, close the commit.
inline Flattened commit(store::LayoutStore& s, const Spec& root) {
  s.begin_commit();
  Flattened f;
  sync(s, root, f, store::kNoIndex);
  if (s.held() != s.assigned()) s.release_unclaimed();
  std::uint32_t none = store::kNoIndex;
  s.compact(none, [&](std::uint32_t flat, std::uint32_t slot) { f.slots.at(flat) = slot; });
  return f;
}

// Text of `link` boxes, 10 points each, 12 high, breaking at the available width.
class BoxText final : public tree::TextMeasure {
 public:
  box_layout::Size<float> measure(std::uint32_t slot, std::uint64_t link, box_layout::Size<std::optional<float>> known,
                                  box_layout::Size<box_layout::AvailableSpace> avail) override {
    measured.insert(slot);
    ++calls;
    float words = static_cast<float>(link % 16 + 1);
    float limit = known.width ? *known.width
                  : avail.width.is_definite() ? avail.width.value
                  : avail.width.kind == box_layout::AvailableSpace::Kind::MinContent ? 10.0f : 1e9f;
    float per_line = limit < 10 ? 1 : static_cast<float>(static_cast<int>(limit / 10));
    float lines = static_cast<float>(static_cast<int>((words + per_line - 1) / per_line));
    return {std::min(words, per_line) * 10, lines * 12};
  }
  std::set<std::uint32_t> measured;
  int calls = 0;
};

}  // namespace kelp_layout::testing

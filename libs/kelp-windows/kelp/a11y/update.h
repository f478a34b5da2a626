#pragma once
// Keeping the adapter's tree current: the cache of what was sent, kept from
// the adapter's activation to its deactivation, and the per-step update that
// sends nothing while the window is unchanged, only the scroll containers
// when only scrolling happened, and otherwise only the nodes whose
// fingerprints changed.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <unordered_map>
#include <vector>

#include "kelp/a11y/tree.h"
#include "kelp/el/a11y_flags.h"

namespace kelp::a11y::tree {

struct A11yWindowSignature {
  std::uint64_t commit_generation = 0;
  std::uint64_t scroll_sum = 0;
  std::uint64_t focus = 0;
  std::uint64_t title = 0;
  std::uint64_t tooltip = 0;
  std::uint32_t width = 0, height = 0, scale = 0;  // f32 bit patterns
  std::optional<bool> animating;  // empty until a tree was built
  bool operator==(const A11yWindowSignature&) const = default;
  bool same_but_scroll(const A11yWindowSignature& o) const;
};

// The runtime's accessibility state, present only while an assistive
// technology listens: what was sent, and the bookkeeping of the updates.
struct TreeState {
  std::unordered_map<std::uint64_t, node::Node> sent;  // by id, as last sent
  el::a11y::PreviousTable previous;                     // by id: fingerprint and the full build that kept it
  std::string name;                                     // the title the host handed over at activation
  bool full_update = true;
  A11yWindowSignature signature;
  std::uint32_t stamp = 0;  // count of full builds
  std::vector<ScrollContainerEntry> scroll_containers;

  // After an activation: the next update carries everything.
  void force(std::string title);
};

A11yWindowSignature signature_of(const runtime::Runtime& rt);
// One flag per plan item: 1 when it must be built and sent again.
std::vector<std::uint8_t> changed_items(std::span<const A11yItem> items, const TreeState& state, bool forced);
// The step's update; none when nothing is to be sent.
std::optional<TreeUpdate> update(const runtime::Runtime& rt, std::optional<TreeState>& state);

}  // namespace kelp::a11y::tree

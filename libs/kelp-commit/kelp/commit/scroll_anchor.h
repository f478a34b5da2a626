#pragma once
// Scroll anchoring: before a commit, each scroll container that anchors and rests away
// from its top picks the first of its children the last paint showed in its viewport
// (descending into a child cut off at the top), and asks to keep that element where
// it was drawn. The keep-in-place requests then move the container after the commit,
// so content inserted or grown above what the user looks at does not push it away.

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "kelp/commit/view_cx.h"

namespace kelp::commit::scroll_anchor {

struct AnchorInputs {
  std::span<const FlatNode> nodes;
  std::span<const el::Rect> drawn;  // where the last paint drew each node; as many as nodes
  const ScrollStates& states;
  std::span<const runtime::scroll_requests::ScrollRequest> pending;  // keep-in-place requests
  std::span<const runtime::scroll_requests::RevealRecord> reveals;   // reveals still pending
  std::function<bool(std::string_view key_path)> is_virtual_stack;
  std::function<bool(std::uint32_t node)> is_exiting;
};

// Whether container `c` rests away from its top with nothing else moving it.
bool eligible(const AnchorInputs& in, std::uint32_t c);

// The anchor of container `c`: none for a virtual stack or when nothing is in view.
std::optional<std::uint32_t> pick(const AnchorInputs& in, std::uint32_t c);

// The key path of one anchor per anchoring container, in document order: the keys to
// keep in place where the last paint drew them.
std::vector<std::string> anchor_keys(const AnchorInputs& in);

}  // namespace kelp::commit::scroll_anchor

#pragma once
// The selection as handlers and copying see it: one piece per text with its
// selected byte range, the joined text, and the direction. A record is shared
// once made and never changed afterwards.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "kelp/runtime/events/input_event.h"

namespace kelp::el {

struct SelectedPiece {
  std::string key_path;  // relative to the element that asked, or the full path
  std::string text;      // the copyable text of [start, end)
  std::optional<std::string> own_key;
  std::uint64_t start = 0, end = 0;
  std::uint64_t text_length = 0;
  bool whole = false;  // the range covers the text's whole content
  bool operator==(const SelectedPiece&) const = default;
};

struct SelectedText {
  std::vector<SelectedPiece> pieces;  // document order
  std::string text;
  bool backward = false;  // the focus lies before the anchor
  // The text stops short of the selection's end: at the copy limit (4 MiB) or after
  // the most rows one collection builds (10,000).
  bool cut = false;
};

// What `on_selection_change` hears: the whole selection when the element
// holds part of it, none when it holds nothing.
struct SelectionChange {
  std::shared_ptr<const SelectedText> selection;
  bool had_selection = false;
  bool dragging = false;
};

}  // namespace kelp::el

namespace kelp::window_state {

using el::SelectedPiece;
using el::SelectedText;

// The record a selection-change event carries to its element.
struct ChangePayload final : runtime::EventPayload {
  el::SelectionChange change;
};

}  // namespace kelp::window_state

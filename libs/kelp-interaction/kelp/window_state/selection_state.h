#pragma once
// The window's one text selection. Its ends are named by element key path and
// byte offset, so it outlives the commits that rebuild its nodes: each use
// resolves the ends again against the current flat nodes. Offsets are bytes
// of UTF-8 text.

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "kelp/window_state/selected_text.h"

namespace kelp::window_state {

enum class Granularity : std::uint8_t { character = 0, word = 1, line = 2 };

struct ByteRange {
  std::uint64_t start = 0, end = 0;
  bool operator==(const ByteRange&) const = default;
};

// The focus end when it lies in another text than the anchor.
struct FocusEnd {
  std::string key;
  std::string text;  // the text when the focus was set
};

struct SelectionState {
  std::string anchor_text;  // the anchor element's text when the anchor was set
  std::optional<std::string> anchor_key;  // absent: nothing is selected
  std::optional<FocusEnd> focus;          // absent: the focus lies in the anchor's text
  std::optional<std::string> remembered_scope;  // what select-all uses with nothing selected
  std::uint64_t anchor_offset = 0, focus_offset = 0;
  ByteRange anchor_range;  // the unit the gesture began with
  std::uint64_t content_hash = 0;  // of the texts between the ends at the last settle
  bool dragging = false;  // a pointer press on text is extending the selection
  Granularity granularity = Granularity::character;
  // Rows of virtual stacks between the ends, by the row's key path: the value of the
  // row's texts when the row was first seen built since the selection settled.
  std::map<std::string, std::uint64_t, std::less<>> row_values;

  // Selects bytes [start, end) of the one text `text` at `key`, by character;
  // the offsets are on character boundaries, start <= end.
  void select_in_text(std::string key, std::string text, std::uint64_t start, std::uint64_t end) {
    anchor_key = std::move(key);
    anchor_text = std::move(text);
    focus.reset();
    anchor_offset = start;
    focus_offset = end;
    anchor_range = {start, end};
    granularity = Granularity::character;
    dragging = false;
  }

  // Drops the selection; the remembered scope stays for select-all.
  void clear() {
    anchor_key.reset();
    focus.reset();
    dragging = false;
    row_values.clear();
  }
};

// What a value derived from the selection is cached against.
struct SelectionKey {
  std::optional<std::string> anchor_key, focus_key;
  std::uint64_t generation = 0;  // the commit generation
  std::uint64_t anchor_offset = 0, focus_offset = 0;
  bool dragging = false;
  bool operator==(const SelectionKey&) const = default;
};

// The selection and what is derived from it, held by the runtime.
struct Selection {
  SelectionState state;
  // The key the change notices last ran for.
  std::optional<SelectionKey> last_seen;
  // Elements told that they hold part of the selection, with what they were
  // told, in the order they were told.
  std::vector<std::pair<std::string, std::shared_ptr<const SelectedText>>> notified;
  struct Cached {
    SelectionKey key;
    std::shared_ptr<const SelectedText> value;
  };
  std::optional<Cached> cache;
  bool cache_busy = false;
};

}  // namespace kelp::window_state

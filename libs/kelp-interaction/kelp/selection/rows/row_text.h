#pragma once
// The selectable texts of a virtual stack's row as records that outlive the
// row's elements, so that a selection can start, end or pass in rows that
// are not built; and the store of them that each stack keeps for the rows
// holding an end of the selection.

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "kelp/el/handlers.h"
#include "kelp/el/text_body.h"

namespace kelp::selection::rows {

// One selectable text of a row.
struct RowText {
  el::Rc<el::TextBody> text;  // the element's text record, shared unchanged
  std::string list_key;       // key path of the stack
  std::string row_key;
  std::string path_in_row;  // key path below the row element; empty for the row itself
  std::string key_path;     // the stack's key path, "/", the row key, the path in the row
  std::optional<std::string> own_key;
  // Key path of the nearest selection scope, the text itself counted, else
  // the stack's own scope.
  std::optional<std::string> scope;
  std::uint64_t row = 0;
  std::uint64_t ordinal = 0;  // 0, 1, 2 ... in the row's depth-first order
  bool tab = false;  // begins a later child of a row-direction parent
};

// An element of a row with an `on_copy` handler.
struct RowCopyHandler {
  std::string key_path;
  decltype(el::Handlers::on_copy) handler;
};

// A stack's kept rows: their keys (each once), their texts (one row's texts
// together, rows in the order they were kept) and their copy handlers.
struct KeptRows {
  std::vector<std::string> keys;
  std::vector<RowText> texts;
  std::vector<RowCopyHandler> handlers;
  bool empty() const { return keys.empty() && texts.empty() && handlers.empty(); }
};

// Kept rows of every stack, by the stack's key path.
using KeptStore = std::map<std::string, KeptRows, std::less<>>;

}  // namespace kelp::selection::rows

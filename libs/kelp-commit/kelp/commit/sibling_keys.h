#pragma once
// Sibling keys identify elements across commits, so two siblings must not
// share one. The check runs over every tree a view builds; only when it
// fails does the slower pass rename the later repeats ("key#dupN") and
// report each one. Virtual stacks are exempt: their rows are checked by the
// stack measurement. Also the walk that keeps the live edit states of a
// subtree by key path.

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "kelp/el/edit_field.h"
#include "kelp/el/el_fwd.h"
#include "kelp/el/rc.h"

namespace kelp::commit {

struct DuplicateKey {
  std::string key;
  std::string message;
  bool operator==(const DuplicateKey&) const = default;
};

// Elements carry no creation location.
inline constexpr std::string_view kUnknownLocation = "unknown (build with debug assertions for source locations)";

// True when no sibling list in the subtree repeats a key; `scratch` is reused
// storage for long lists.
bool check_sibling_keys(const el::El& element, std::vector<std::uint64_t>& scratch);
// The same with the thread's scratch list; checks never nest on a thread.
bool subtree_check(const el::El& element);
// Reports and renames the repeats below `element`, whose key path is `path`.
std::vector<DuplicateKey> duplicate_key_error(el::El& element, std::string_view path);
// The same for a root: its path is its key, or "#0".
std::vector<DuplicateKey> root_duplicate_keys(el::El& root);

// Moves an element's shared children in front of its own (copied when the
// list is shared).
void merge_pending_children(el::El& element);

// Writes one line per record whose key this thread has not reported yet:
// "kelp: <message>; the later one is renamed <key>#dupN".
void dedupe_keys(const std::vector<DuplicateKey>& records);

// Copies of the live edit states below `element` by key path (hidden
// subtrees' copies marked not live).
using EditStates = std::map<std::string, el::Rc<el::EditField>, std::less<>>;
void collect_edit_states(const el::El& element, std::string_view parent_path, std::uint64_t index, bool hidden,
                         EditStates& out);

}  // namespace kelp::commit

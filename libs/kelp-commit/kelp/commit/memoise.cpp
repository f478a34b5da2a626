#include "kelp/commit/memoise.h"

#include <string_view>
#include <unordered_set>
#include <vector>

namespace kelp::commit::detail {
namespace {

bool holds_live_edit(const el::El& e) {
  if (e.edit() != nullptr && e.edit()->live) return true;
  if (e.shared_children() && e.shared_children()->live_edits) return true;
  for (const el::El& c : e.children()) {
    if (holds_live_edit(c)) return true;
  }
  return false;
}

// Whether two siblings of the list carry one key: the key check of the commit
// looks into a shared list only when it is marked so.
bool repeats_a_key(const std::vector<el::El>& items) {
  std::unordered_set<std::string_view> seen;
  for (const el::El& c : items) {
    if (c.key() && !seen.insert(*c.key()).second) return true;
  }
  return false;
}

}  // namespace

el::El share_children(el::El element) {
  std::vector<el::El> own = element.take_children();
  if (own.empty()) return element;
  el::SharedChildren list;
  if (const el::Rc<el::SharedChildren> shared = element.take_shared_children()) list = *shared;
  list.items.reserve(list.items.size() + own.size());
  for (el::El& c : own) list.items.push_back(std::move(c));
  list.repeated_keys = list.repeated_keys || repeats_a_key(list.items);
  list.live_edits = list.live_edits || std::ranges::any_of(list.items, holds_live_edit);
  return std::move(element).shared_children(el::Rc<el::SharedChildren>::make(std::move(list)));
}

}  // namespace kelp::commit::detail

/*
 * Finds keys repeated among siblings, renames the later ones, and separately gathers live edit
 * states by key path. The check only reads the elements and stops at the first failing list. After
 * a failure one walk collects the records, then a second renames, merging shared lists into the
 * own children where needed. Paths number shared children before own ones, both in the reports and
 * in the edit states. Thread-local storage holds the scratch list and the keys already printed.
 */
#include "kelp/commit/sibling_keys.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <unordered_set>

#include "base/fatal.h"
#include "kelp/commit/key_path.h"
#include "kelp/el/el.h"
#include "kelp/text/hash.h"

namespace kelp::commit {
namespace {

using KeySet = std::unordered_set<std::string>;

const std::vector<el::El>& shared_items(const el::El& e) {
  static const std::vector<el::El> none;
  return e.shared_children() ? e.shared_children()->items : none;
}

// Calls `f(sibling, index)` over the shared list, then the own children.
template <class F>
void for_each_sibling(const el::El& e, F f) {
  std::uint64_t i = 0;
  for (const el::El& c : shared_items(e)) f(c, i++);
  for (const el::El& c : e.children()) f(c, i++);
}

// Up to eight keys are compared with one another in place; more go through their
// sorted hashes in the caller's scratch. Either way the check takes no heap block once
// the scratch has grown: it runs for every element with children in every commit.
bool own_list_passes(const el::El& e, std::vector<std::uint64_t>& scratch) {
  if (e.shared_children() && e.shared_children()->repeated_keys) return false;
  // With no own children, the shared list's flag tested above has already answered for the whole
  // list.
  if (e.flags().virtualize || e.children().empty()) return true;
  std::array<const std::string*, 8> few{};
  std::size_t count = 0;
  for_each_sibling(e, [&](const el::El& c, std::uint64_t) {
    if (!c.key()) return;
    // Counting goes on past eight although no more pointers are kept: the total picks the method
    // below, so a ninth key leads to the hashes.
    if (count < few.size()) few[count] = &*c.key();
    ++count;
  });
  if (count < 2) return true;
  if (count <= few.size()) {
    for (std::size_t i = 0; i < count; ++i) {
      for (std::size_t j = i + 1; j < count; ++j) {
        if (*few[i] == *few[j]) return false;
      }
    }
    return true;
  }
  scratch.clear();
  for_each_sibling(e, [&](const el::El& c, std::uint64_t) {
    if (c.key()) scratch.push_back(text::hash_str(*c.key()));
  });
  std::sort(scratch.begin(), scratch.end());
  // Equal hashes fail the list even if the keys differ; collect compares the strings themselves,
  // so such a clash alone yields no record and no rename.
  return std::adjacent_find(scratch.begin(), scratch.end()) == scratch.end();
}

std::string message(std::string_view key, std::string_view parent_path) {
  std::string m = "duplicate sibling key ";
  m.append(key).append(" under ").append(parent_path).append(": first at ").append(kUnknownLocation);
  m.append(", again at ").append(kUnknownLocation).append("; give siblings unique keys");
  return m;
}

// Adds a record for each occurrence after the first, so three "a" siblings give two records, and a
// list's own records come before those of its descendants. Only children that fail the check are
// entered.
void collect(const el::El& e, std::string_view path, std::vector<std::uint64_t>& scratch,
             std::vector<DuplicateKey>& out) {
  if (!e.flags().virtualize) {
    KeySet seen;
    for_each_sibling(e, [&](const el::El& c, std::uint64_t) {
      if (c.key() && !seen.insert(*c.key()).second) out.push_back({*c.key(), message(*c.key(), path)});
    });
  }
  for_each_sibling(e, [&](const el::El& c, std::uint64_t i) {
    if (!check_sibling_keys(c, scratch)) collect(c, key_path::join(path, c.key(), i), scratch, out);
  });
}

// Tries n = 1, 2 and so on until the name is free among all keys of the list, later siblings
// included: for a, b, a, a#dup1 the third becomes a#dup2 and the fourth keeps its key.
std::string dup_key(const std::string& key, KeySet& all, KeySet& seen) {
  for (std::uint64_t n = 1;; ++n) {
    std::string candidate = key + "#dup" + std::to_string(n);
    if (!all.contains(candidate) && !seen.contains(candidate)) {
      all.insert(candidate);
      seen.insert(candidate);
      return candidate;
    }
  }
}

void rekey(el::El& e, std::vector<std::uint64_t>& scratch) {
  if (!own_list_passes(e, scratch)) {
    // The shared entries become own children first, because the renaming below goes through
    // children_mut; other holders of the shared list keep their keys.
    merge_pending_children(e);
    if (!e.flags().virtualize) {
      KeySet all;
      for (const el::El& c : e.children()) {
        if (c.key()) all.insert(*c.key());
      }
      KeySet seen;
      for (el::El& c : e.children_mut()) {
        if (!c.key()) continue;
        if (!seen.insert(*c.key()).second) c.set_key(dup_key(*c.key(), all, seen));
      }
    }
  } else if (e.shared_children()) {
    // Here the sibling list itself passes, but a shared entry may hold a repeat deeper down and
    // must become an own child to be renamed. The break is needed: merging takes away the list
    // being iterated.
    for (const el::El& c : shared_items(e)) {
      if (!check_sibling_keys(c, scratch)) {
        merge_pending_children(e);
        break;
      }
    }
  }
  for (el::El& c : e.children_mut()) {
    if (!check_sibling_keys(c, scratch)) rekey(c, scratch);
  }
}

struct ScratchSlot {
  std::vector<std::uint64_t> list;
  bool borrowed = false;
};

std::vector<std::string>& reported_keys() {
  thread_local std::vector<std::string> keys;
  return keys;
}

}  // namespace

void merge_pending_children(el::El& e) {
  el::Rc<el::SharedChildren> shared = e.take_shared_children();
  if (!shared) return;
  std::vector<el::El> own = e.take_children();
  std::vector<el::El> merged = shared.use_count() == 1 ? std::move(shared.make_mut().items) : shared->items;
  for (el::El& c : own) merged.push_back(std::move(c));
  e = std::move(e).children(std::move(merged));
}

namespace {

// The entries' subtrees are walked once per shared list; the list keeps the answer.
bool shared_entries_pass(const el::SharedChildren& shared, std::vector<std::uint64_t>& scratch) {
  using State = el::EntryKeysMemo::State;
  State& state = shared.entry_keys.state;
  if (state == State::Unknown) {
    const bool pass =
        std::ranges::all_of(shared.items, [&](const el::El& c) { return check_sibling_keys(c, scratch); });
    state = pass ? State::Pass : State::Fail;
  }
  return state == State::Pass;
}

}  // namespace

bool check_sibling_keys(const el::El& e, std::vector<std::uint64_t>& scratch) {
  if (!own_list_passes(e, scratch)) return false;
  if (e.shared_children() && !shared_entries_pass(*e.shared_children(), scratch)) return false;
  for (const el::El& c : e.children()) {
    if (!check_sibling_keys(c, scratch)) return false;
  }
  return true;
}

bool subtree_check(const el::El& element) {
  thread_local ScratchSlot slot;
  if (slot.borrowed) base::fatal("already borrowed");
  slot.borrowed = true;
  const bool ok = check_sibling_keys(element, slot.list);
  slot.borrowed = false;
  return ok;
}

std::vector<DuplicateKey> duplicate_key_error(el::El& element, std::string_view path) {
  std::vector<std::uint64_t> scratch;
  std::vector<DuplicateKey> out;
  if (check_sibling_keys(element, scratch)) return out;
  // Collecting comes before renaming, so the paths in the messages show the keys the tree had on
  // entry, without new #dup suffixes.
  collect(element, path, scratch, out);
  if (!out.empty()) rekey(element, scratch);
  return out;
}

std::vector<DuplicateKey> root_duplicate_keys(el::El& root) {
  const std::string path = root.key() ? *root.key() : std::string("#0");
  return duplicate_key_error(root, path);
}

void dedupe_keys(const std::vector<DuplicateKey>& records) {
  std::vector<std::string>& reported = reported_keys();
  for (const DuplicateKey& r : records) {
    // Matches on the key alone, so the same key repeated under another parent is not printed
    // again.
    if (std::find(reported.begin(), reported.end(), r.key) != reported.end()) continue;
    reported.push_back(r.key);
    std::fprintf(stderr, "kelp: %s; the later one is renamed %s#dupN\n", r.message.c_str(), r.key.c_str());
  }
}

void collect_edit_states(const el::El& e, std::string_view parent_path, std::uint64_t index, bool hidden,
                         EditStates& out) {
  const el::EditField* edit = e.edit();
  const bool own_live = edit != nullptr && edit->live;
  const bool shared_live = e.shared_children() && e.shared_children()->live_edits;
  const auto holds = [](const el::El& x, const auto& self) -> bool {
    if (x.edit() != nullptr && x.edit()->live) return true;
    if (x.shared_children() && x.shared_children()->live_edits) return true;
    return std::any_of(x.children().begin(), x.children().end(), [&](const el::El& c) { return self(c, self); });
  };
  // A subtree without a live state is dropped before its path is built. For shared children the
  // list's live_edits flag answers, so their entries are not searched here.
  if (!holds(e, holds)) return;
  const std::string path = key_path::join(parent_path, e.key(), index);
  const bool hide = hidden || e.flags().hidden;
  if (own_live && edit->editor) {
    el::Rc<el::EditField> copy = el::Rc<el::EditField>::make(el::EditField(*edit));
    // The copy is a separate EditField, so clearing its live mark leaves the element's own state
    // as it was.
    if (hide) copy.make_mut().live = false;
    out.insert_or_assign(path, std::move(copy));
  }
  std::uint64_t i = 0;
  for (const el::El& c : shared_items(e)) {
    if (shared_live) collect_edit_states(c, path, i, hide, out);
    // The index advances even when the shared entries are skipped, so own children keep their
    // paths: after two shared entries, the first own child without a key is #2.
    ++i;
  }
  for (const el::El& c : e.children()) collect_edit_states(c, path, i++, hide, out);
}

}  // namespace kelp::commit

/*
 * Keeps a field's undo history as steps of two snapshots, before and after an edit, and walks them
 * in both directions. step_start has to run before the text changes, and its result goes to
 * record_history once the edit is done, which drops the redo steps, merges typing into the newest
 * step or adds a step, then trims. Undo and redo share one routine that moves a step between the
 * two lists, so total_cost covers both and a walk leaves it unchanged. Changes go through unique
 * first, because copies of a state can point at one record.
 */
#include "kelp/fields/history.h"

#include <algorithm>
#include <memory>
#include <utility>

#include "kelp/el/wipe.h"

namespace kelp::edit {
namespace {

constexpr std::uint64_t kMarkCost = 48;
constexpr std::uint64_t kLineCost = 2;
constexpr std::uint64_t kValueCost = 4;

// A text shared by snapshots, zero-filled when its last copy goes.
struct WipedText {
  std::string text;
  explicit WipedText(std::string_view t) : text(t) {}
  WipedText(const WipedText&) = delete;
  WipedText& operator=(const WipedText&) = delete;
  ~WipedText() { el::wipe(text); }
};

// The returned pointer addresses the string but shares ownership of its holder, so releasing the
// last copy runs the holder's destructor and wipes the bytes before they are freed.
std::shared_ptr<const std::string> shared_text(std::string_view t) {
  auto holder = std::make_shared<WipedText>(t);
  return {holder, &holder->text};
}

bool same_text(const el::EditSnapshot& a, const el::EditSnapshot& b) {
  return a.text == b.text || (a.text && b.text && *a.text == *b.text);
}

// Values count only for links and pills; a differing value on a mark of another kind does not make
// two contents different.
bool same_marks(const std::vector<el::Mark>& a, const std::vector<el::Mark>& b) {
  return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](const el::Mark& x, const el::Mark& y) {
    const bool valued = x.kind == el::MarkKind::Link || x.kind == el::MarkKind::Pill;
    return x.kind == y.kind && x.range.start == y.range.start && x.range.end == y.range.end &&
           (!valued || x.value == y.value);
  });
}

// What keeping a content costs: its text's bytes and a weight per record.
template <class Content>
std::uint64_t content_cost(std::size_t text_bytes, const Content& c) {
  // Ten bytes of text with two marks and one line kind cost 10 + 2 * 48 + 2 = 108.
  return text_bytes + kMarkCost * c.marks.size() + kLineCost * c.line_kinds.size() +
         kValueCost * (c.line_values.size() + c.soft_breaks.size());
}

std::uint64_t snapshot_cost(const el::EditSnapshot& s) { return content_cost(s.text ? s.text->size() : 0, s); }

// Copy on write: a missing record is created and a shared one is duplicated for this state. Take
// references into the history only after this call, since it may replace the record.
el::EditHistory& unique(el::EditState& s) {
  if (!s.history) s.history = std::make_shared<el::EditHistory>();
  else if (s.history.use_count() > 1) s.history = std::make_shared<el::EditHistory>(*s.history);
  return *s.history;
}

void clear(el::EditHistory& h) {
  h.undo_steps.clear();
  h.redo_steps.clear();
  h.total_cost = 0;
  h.group_open = false;
}

// The text the next recorded step must start from: what the newest step left.
const el::EditSnapshot* reference(const el::EditHistory& h) {
  // After an undo the state holds what the undone step started from, so a redo step is asked
  // before the undo list.
  if (!h.redo_steps.empty()) return &h.redo_steps.back().before;
  if (!h.undo_steps.empty()) return &h.undo_steps.back().after;
  return nullptr;
}

// Both selections must be a caret at the same offset; record_history checks that `before` has its
// anchor and caret together.
bool continues_typing(const el::EditSnapshot& newest_after, const el::EditSnapshot& before) {
  return same_text(newest_after, before) && newest_after.anchor == before.anchor &&
         newest_after.caret == before.anchor && same_marks(newest_after.marks, before.marks) &&
         newest_after.line_kinds == before.line_kinds && newest_after.line_values == before.line_values &&
         newest_after.soft_breaks == before.soft_breaks;
}

void trim(el::EditHistory& h) {
  // A single step over the cost limit goes as well, which can leave the list empty. Redo steps
  // count in total_cost too, but record_history has emptied them before it trims.
  while (!h.undo_steps.empty() && (h.undo_steps.size() > kMaxUndoSteps || h.total_cost > kMaxUndoCost)) {
    h.total_cost -= cost(h.undo_steps.front());
    h.undo_steps.pop_front();
  }
}

void drop_composition(el::EditState& s) {
  if (!s.composition) return;
  el::wipe(s.composition->text);
  s.composition.reset();
}

}  // namespace

el::EditSnapshot snapshot(const el::EditState& s) {
  return {.marks = s.marks,
          .line_kinds = s.line_kinds,
          .line_values = s.line_values,
          .soft_breaks = s.soft_breaks,
          .text = shared_text(s.text),
          .anchor = s.anchor,
          .caret = s.caret};
}

std::optional<el::EditSnapshot> step_start(el::EditState& s) {
  if (s.secure != 0) return std::nullopt;
  // Only one snapshot is measured here. A plain text of 600,000 bytes passes, yet its step holds
  // two such snapshots, about 1,200,000, and trim drops it afterwards.
  if (content_cost(s.text.size(), s) <= kMaxUndoCost) return snapshot(s);
  // An empty history is left alone, as unique would create or copy a record for nothing.
  if (s.history && (!s.history->undo_steps.empty() || !s.history->redo_steps.empty() || s.history->group_open)) {
    clear(unique(s));
  }
  return std::nullopt;
}

bool same_content(const el::EditSnapshot& a, const el::EditSnapshot& b) {
  return same_text(a, b) && same_marks(a.marks, b.marks) && a.line_kinds == b.line_kinds &&
         a.line_values == b.line_values && a.soft_breaks == b.soft_breaks;
}

std::uint64_t cost(const el::UndoEntry& e) { return snapshot_cost(e.before) + snapshot_cost(e.after); }

void history_mut(el::EditState& s) {
  if (!s.history || !s.history->group_open) return;
  unique(s).group_open = false;
}

void record_history(el::EditState& s, std::optional<el::EditSnapshot> before, bool coalesce) {
  if (!before || s.secure != 0) return;
  el::EditSnapshot after = snapshot(s);
  // A change of selection alone ends here, with the redo steps and the open group as they were.
  if (same_content(*before, after)) return;
  el::EditHistory& h = unique(s);
  // The text changed without a recorded step, so the older steps no longer lead up to this one.
  if (const el::EditSnapshot* ref = reference(h); ref != nullptr && !same_text(*before, *ref)) {
    clear(h);
  } else {
    for (const el::UndoEntry& e : h.redo_steps) h.total_cost -= cost(e);
    h.redo_steps.clear();
  }
  if (coalesce && h.group_open && before->anchor == before->caret && !h.undo_steps.empty() &&
      continues_typing(h.undo_steps.back().after, *before)) {
    // The step keeps its first `before`: typing a, b and c leaves one step from the empty text to
    // "abc". The old cost comes off before `after` is replaced, or the total would drift.
    el::UndoEntry& newest = h.undo_steps.back();
    h.total_cost -= cost(newest);
    newest.after = std::move(after);
    h.total_cost += cost(newest);
  } else {
    h.undo_steps.push_back({.before = std::move(*before), .after = std::move(after)});
    h.total_cost += cost(h.undo_steps.back());
  }
  h.group_open = coalesce;
  trim(h);
}

namespace {

// One step through the history: undo takes the newest undo step back to its
// `before`, redo the newest redo step on to its `after`; the step then moves
// to the other list. A step whose far side no longer matches the text means
// the history is stale, and it is dropped.
template <class From, class To>
bool step(el::EditState& s, From el::EditHistory::*from, To el::EditHistory::*to,
          el::EditSnapshot el::UndoEntry::*current, el::EditSnapshot el::UndoEntry::*target) {
  if (s.secure != 0) return false;
  // Text typed after an undo or redo must not merge into an older step.
  history_mut(s);
  if (s.composition) {
    drop_composition(s);
    return true;
  }
  el::EditHistory& h = unique(s);
  if ((h.*from).empty()) return false;
  el::UndoEntry entry = std::move((h.*from).back());
  (h.*from).pop_back();
  const el::EditSnapshot& now = entry.*current;
  // The entry has already left its list, but clear resets the total to zero, so its cost needs no
  // separate subtraction.
  if (!now.text || *now.text != s.text) {
    clear(h);
    return false;
  }
  restore_entry(s, entry.*target);
  ((*s.history).*to).push_back(std::move(entry));
  return true;
}

}  // namespace

bool undo(el::EditState& s) {
  // Undo expects the text to match the step's `after` and restores its `before`; redo swaps the
  // two.
  return step(s, &el::EditHistory::undo_steps, &el::EditHistory::redo_steps, &el::UndoEntry::after,
              &el::UndoEntry::before);
}

bool redo(el::EditState& s) {
  return step(s, &el::EditHistory::redo_steps, &el::EditHistory::undo_steps, &el::UndoEntry::before,
              &el::UndoEntry::after);
}

void restore_entry(el::EditState& s, const el::EditSnapshot& snap) {
  el::wipe_assign(s.text, std::string(snap.text ? *snap.text : std::string()));
  s.anchor = snap.anchor;
  s.caret = snap.caret;
  s.marks = snap.marks;
  s.line_kinds = snap.line_kinds;
  s.line_values = snap.line_values;
  s.soft_breaks = snap.soft_breaks;
  // Marks pending for the next typed text belonged to the content being replaced.
  s.pending_marks.reset();
  drop_composition(s);
  s.after_edit();
}

}  // namespace kelp::edit

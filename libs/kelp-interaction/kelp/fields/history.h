#pragma once
// The undo history of an edit state: snapshots of its content, the steps
// that edits record (consecutive typing merged into one), undo and redo.
// The history is shared by copies of a state; a change goes to a copy of
// the record made for the state that changes it. Secure states keep none.

#include <cstdint>
#include <optional>

#include "kelp/el/edit_state.h"

namespace kelp::edit {

inline constexpr std::size_t kMaxUndoSteps = 128;
inline constexpr std::uint64_t kMaxUndoCost = 1'048'576;

el::EditSnapshot snapshot(const el::EditState& s);
// What an edit about to change `s` is recorded from: its snapshot, or none
// when nothing is recorded. A secure state records nothing; a state whose
// snapshot alone costs more than the history may hold could never keep the
// step (the limit would drop it and every older step), so its history is
// emptied instead, without copying the content twice for a step to discard.
std::optional<el::EditSnapshot> step_start(el::EditState& s);
// Text, marks and lines; the selection is not compared.
bool same_content(const el::EditSnapshot& a, const el::EditSnapshot& b);
// The bytes of both texts plus a weight for every mark and line record.
std::uint64_t cost(const el::UndoEntry& e);

// Ends the typing group: the next typed text starts a step of its own.
void history_mut(el::EditState& s);

// Records an edit from `before` (none: nothing to record) to the state as it
// is now; `coalesce` lets typed text merge into the open typing group.
void record_history(el::EditState& s, std::optional<el::EditSnapshot> before, bool coalesce);

// Steps back and forth; true when the state changed. The first undo during a
// composition only drops the composition.
bool undo(el::EditState& s);
bool redo(el::EditState& s);

// Puts a snapshot back into the state; records nothing.
void restore_entry(el::EditState& s, const el::EditSnapshot& snap);

}  // namespace kelp::edit

/*
 * Snaps a byte offset into the field's text, then widens it to the requested unit's range.
 */
#include "kelp/fields/select_word.h"

#include "kelp/fields/edit_ops.h"
#include "kelp/selection/text_at.h"

namespace kelp::selectable {

std::pair<std::size_t, std::size_t> select_word_at(const el::EditState& s, std::size_t index, fields::SelectUnit unit) {
  const std::size_t at = edit::snap(s.text, index);
  if (unit == fields::SelectUnit::character) return {at, at};
  if (s.secure != 0) return {0, s.text.size()};
  // The cast needs SelectUnit and Granularity to number their shared units alike.
  const selection::ByteRange r = selection::word_bounds(s.text, at, static_cast<selection::Granularity>(unit));
  return {static_cast<std::size_t>(r.start), static_cast<std::size_t>(r.end)};
}

}  // namespace kelp::selectable

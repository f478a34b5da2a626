/*
 * Gathers what text painting needs of an editable field into one view, looking up its misspelt
 * words on each call.
 */
#include "kelp/paint/field_view.h"

#include "kelp/fields/spelling.h"

namespace kelp::paint {
namespace {

std::vector<el::TextRange> misspelt_words(const el::EditField& field) {
  // A secure field's text never reaches the spelling lookup, even with spellcheck on.
  std::vector<el::TextRange> out;
  if (!field.spellcheck || field.state.secure) return out;
  for (const auto& [start, end] : spelling::misspelled_ranges(field.state.text)) {
    out.push_back({static_cast<std::uint32_t>(start), static_cast<std::uint32_t>(end)});
  }
  return out;
}

}  // namespace

EditView field_view(const el::EditField& field, bool focused) {
  // The view points into `field`, so the field's state must outlive it. Flight hiding and scroll
  // start out neutral here.
  return EditView{.state = &field.state,
                  .focused = focused,
                  .hidden_by_flight = false,
                  .spell_check = field.spellcheck,
                  .misspelt = misspelt_words(field),
                  .scroll_x = 0,
                  .caret_color = field.text_color,
                  .selection_color = field.third_color,
                  .placeholder = field.placeholder,
                  .placeholder_color = field.placeholder_color};
}

}  // namespace kelp::paint

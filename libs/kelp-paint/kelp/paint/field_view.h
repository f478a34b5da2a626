#pragma once
// An editable field as text painting reads it, from the node's edit record and what the
// runtime knows of it: whether it holds the focus, and the misspelt words of its text.
// Its selection is painted in the record's third colour (the inherited text colour at
// alpha 0.2 unless set) and its caret in its text colour.

#include "kelp/el/edit_field.h"
#include "kelp/paint/text_content.h"

namespace kelp::paint {

EditView field_view(const el::EditField& field, bool focused);

}  // namespace kelp::paint

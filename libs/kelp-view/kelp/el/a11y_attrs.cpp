/*
 * Compares accessibility records and implements the element builders that fill them. A builder
 * works on an expiring element, writes into its visual record and hands the element on, so calls
 * chain. Common states sit directly in the record, while the rarer ones go through `extras_mut`,
 * which creates the extras on first use. Builders that only clear a flag avoid creating records,
 * so an element with nothing to tell stays without them.
 */
#include "kelp/el/a11y_attrs.h"

#include "kelp/el/el.h"

namespace kelp::el {

bool AccessAttrs::operator==(const AccessAttrs& o) const {
  // Sharing one record, or both having none, settles equality without looking inside; otherwise
  // both must be present and equal. Extras that exist but hold only defaults therefore differ from
  // absent ones.
  const bool same_extras = extras.same_record(o.extras) || (extras && o.extras && *extras == *o.extras);
  // The fields are listed by hand, so a new one must be added here or a change to it goes
  // unnoticed by the comparison.
  return level == o.level && expanded == o.expanded && toggled == o.toggled && live == o.live &&
         disabled == o.disabled && selected == o.selected && selection_container == o.selection_container &&
         help_only_when_truncated == o.help_only_when_truncated && hidden == o.hidden && same_extras;
}

A11yExtras& AccessAttrs::extras_mut() { return extras.make_mut(); }

// ----- accessibility builders -----

El El::description(std::string text) && {
  visual_mut().access.extras_mut().description = std::move(text);
  return std::move(*this);
}

El El::level(std::uint32_t level) && {
  visual_mut().access.level = level;
  return std::move(*this);
}

bool El::hidden_from_access() const { return visual_ && visual_->access.hidden; }

El El::a11y_hidden(bool on) && {
  visual_mut().access.hidden = on;
  return std::move(*this);
}

// False is stored as a value of its own: a collapsed element differs from one that was never given
// this state.
El El::expanded(bool open) && {
  visual_mut().access.expanded = open;
  return std::move(*this);
}

El El::toggled(Toggled state) && {
  visual_mut().access.toggled = state;
  return std::move(*this);
}

El El::selected(bool on) && {
  // False is already the default, so it is written only where a record exists that might hold an
  // earlier true.
  if (on || visual_) visual_mut().access.selected = on;
  return std::move(*this);
}

El El::selection_container() && {
  visual_mut().access.selection_container = true;
  return std::move(*this);
}

El El::live(Live mode) && {
  visual_mut().access.live = mode;
  return std::move(*this);
}

El El::value_range(ValueRange range) && {
  visual_mut().access.extras_mut().range = range;
  return std::move(*this);
}

El El::value_text(std::string text) && {
  visual_mut().access.extras_mut().value_text = std::move(text);
  return std::move(*this);
}

El El::shortcut(std::string keys) && {
  visual_mut().access.extras_mut().shortcut = std::move(keys);
  return std::move(*this);
}

El El::active_descendant(std::string key_path) && {
  visual_mut().access.extras_mut().active_descendant = std::move(key_path);
  return std::move(*this);
}

El El::invalid(bool on) && {
  // The test is for the extras, not just the visual record: `level(1).invalid(false)` has a record
  // but still gets no extras. Existing extras are written, which clears an earlier true.
  if (on || (visual_ && visual_->access.extras)) visual_mut().access.extras_mut().invalid = on;
  return std::move(*this);
}

El El::read_only(bool on) && {
  if (on || (visual_ && visual_->access.extras)) visual_mut().access.extras_mut().read_only = on;
  return std::move(*this);
}

El El::sort(SortOrder order) && {
  visual_mut().access.extras_mut().sort = order;
  return std::move(*this);
}

El El::set_position(std::uint32_t position, std::uint32_t size) && {
  visual_mut().access.extras_mut().position = SetPosition{.position = position, .size = size};
  return std::move(*this);
}

El El::help_only_when_truncated() && {
  visual_mut().access.help_only_when_truncated = true;
  return std::move(*this);
}

}  // namespace kelp::el

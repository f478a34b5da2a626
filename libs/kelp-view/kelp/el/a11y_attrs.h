#pragma once
// What an element tells assistive technology beyond its role and label: its
// states (expanded, toggled, selected, disabled), its level, how its changes
// are announced, and the rarer extras (numeric range, description, value
// text, shortcut, active descendant, position in its set, sort). Kept in the
// element's visual record; every field at its default means nothing is told.

#include <cstdint>
#include <optional>
#include <string>

#include "kelp/el/rc.h"

namespace kelp::el {

enum class Toggled : std::uint8_t { off, on, mixed };
// How a change of the element's content is announced.
enum class Live : std::uint8_t { off, polite, assertive };
enum class SortOrder : std::uint8_t { ascending, descending };

// An adjustable value; the step is the change of one increment.
struct ValueRange {
  double value = 0, min = 0, max = 0;
  std::optional<double> step;
  bool operator==(const ValueRange&) const = default;
};

// Both counted from one: the third of seven items is {3, 7}.
struct SetPosition {
  std::uint32_t position = 0, size = 0;
  bool operator==(const SetPosition&) const = default;
};

struct A11yExtras {
  std::optional<SetPosition> position;
  std::optional<ValueRange> range;
  std::optional<std::string> description;
  std::optional<std::string> value_text;
  std::optional<std::string> shortcut;
  // The key path of the element that stands for this one's current item
  // (a list's highlighted option while a text box keeps the focus).
  std::optional<std::string> active_descendant;
  bool invalid = false;
  bool read_only = false;
  std::optional<SortOrder> sort;
  bool operator==(const A11yExtras&) const = default;
};

struct AccessAttrs {
  std::optional<std::uint32_t> level;  // counted from one
  std::optional<bool> expanded;
  std::optional<Toggled> toggled;
  std::optional<Live> live;
  bool disabled = false;
  bool selected = false;
  bool selection_container = false;  // its descendants are selectable items
  // The help text describes the element only while its text is cut short.
  bool help_only_when_truncated = false;
  // Left out of the accessibility tree together with everything inside it.
  bool hidden = false;
  Rc<A11yExtras> extras;  // absent on most elements; compared by value

  bool operator==(const AccessAttrs& o) const;
  // The extras to change: created when absent, copied when shared. Defined
  // in a11y_attrs.cpp, so that the copy is instantiated there only.
  A11yExtras& extras_mut();
};

}  // namespace kelp::el

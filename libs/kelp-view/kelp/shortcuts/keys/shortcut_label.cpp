#include <string>
#include <vector>

#include "kelp/shortcuts/keys/key_table.h"
#include "kelp/shortcuts/keys/shortcut.h"

namespace kelp::shortcuts::keys {

std::vector<std::string> modifier_labels(const ModifierFlags& m) {
  std::vector<std::string> labels;
  if (m.ctrl || m.primary) labels.emplace_back("Ctrl");
  if (m.alt) labels.emplace_back("Alt");
  if (m.shift) labels.emplace_back("Shift");
  if (m.super_) labels.emplace_back("Super");
  return labels;
}

std::vector<std::string> Shortcut::label() const {
  const bool ctrl = (modifiers & Modifiers::Ctrl) != 0;
  std::vector<std::string> parts = modifier_labels({.shift = (modifiers & Modifiers::Shift) != 0,
                                                    .ctrl = ctrl,
                                                    .alt = (modifiers & Modifiers::Alt) != 0,
                                                    .primary = ctrl,
                                                    .super_ = (modifiers & Modifiers::Super) != 0});
  parts.emplace_back(key_row(key).label);
  return parts;
}

}  // namespace kelp::shortcuts::keys

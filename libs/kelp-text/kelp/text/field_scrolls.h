#pragma once
// The horizontal scrolls of single-line text fields, remembered by key path from one
// paint to the next (the field cache of a text context): stored divided by the text
// scale, so they stay put when the scale changes.

#include <map>
#include <string>
#include <string_view>

namespace kelp::text {

class FieldScrolls {
 public:
  // The remembered scroll of a field; 0 when none.
  float stored(std::string_view key_path) const {
    const auto it = scrolls_.find(key_path);
    return it == scrolls_.end() ? 0.0f : it->second;
  }
  void remember(std::string_view key_path, float scroll) { scrolls_.insert_or_assign(std::string(key_path), scroll); }
  void forget(std::string_view key_path) {
    if (const auto it = scrolls_.find(key_path); it != scrolls_.end()) scrolls_.erase(it);
  }
  // Every remembered scroll, by key path.
  const std::map<std::string, float, std::less<>>& entries() const { return scrolls_; }

 private:
  std::map<std::string, float, std::less<>> scrolls_;
};

}  // namespace kelp::text

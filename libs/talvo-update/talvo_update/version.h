#pragma once
// Release versions: dot-separated numbers with an optional pre-release part
// after "-" ("1.4.2", "1.5.0-nightly.20261216"), ordered the semantic-versioning way.

#include <compare>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace talvo_update {

class Version {
 public:
  // None when the text is not such a version (build metadata after "+" is ignored).
  static std::optional<Version> parse(std::string_view text);

  const std::string& text() const { return text_; }
  std::strong_ordering operator<=>(const Version& other) const;
  bool operator==(const Version& other) const { return (*this <=> other) == 0; }

 private:
  std::string text_;
  std::vector<std::uint64_t> core_;
  std::vector<std::string> pre_;  // empty: a release, which ranks above its pre-releases
};

}  // namespace talvo_update

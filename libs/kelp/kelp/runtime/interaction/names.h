#pragma once
// Short, stable names for telemetry, made from element key paths. Varying
// parts of keys (digits, long identifiers, segments with blanks) are left out,
// so that interactions on equivalent controls (row 3 and row 17 of a list)
// share one name. Names are interned per runtime: a known name costs a hash
// and a lookup, never an allocation.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

namespace kelp::runtime::interaction::names {

// Appends the last `keep` named segments of `path` (segments that are not
// empty and do not begin with "#"), joined by "/", each sanitised: a segment
// with white space becomes "~"; digits become "*" (one for a run, and one for
// a whole alphanumeric run of 8 bytes or more holding a digit); characters
// other than ASCII letters, digits and "-.:_" become "_"; at most 32 bytes each.
void control_name(std::string_view path, std::size_t keep, std::string& out);

// An interned name: one shared text per distinct name of a runtime.
struct Name {
  std::shared_ptr<const std::string> text;
  std::uint64_t hash = 0;

  std::string_view view() const { return text ? std::string_view(*text) : std::string_view(); }
};

// The hash that names and actions are keyed by.
std::uint64_t name_hash(std::string_view text);

class NameInterner {
 public:
  // The shared name of `text`; names with equal hashes are taken as one.
  Name intern(std::string_view text);

  // The name of the element that received an interaction: the last three
  // named segments of `element_path` ("root" without any), then
  // "+modal:" and the modal layer's last named segment ("*" without one).
  Name control_name_arc(std::optional<std::string_view> element_path, std::optional<std::string_view> modal_path);
  // The last four named segments of `path` (possibly empty).
  Name route_name(std::string_view path);
  // `text` as it is.
  Name plain_name(std::string_view text);

  std::size_t size() const { return names_.size(); }

 private:
  std::string scratch_;
  std::unordered_map<std::uint64_t, std::shared_ptr<const std::string>> names_;
};

}  // namespace kelp::runtime::interaction::names

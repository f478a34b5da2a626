#pragma once
// Key-path tests of the selection: whether two element keys name the same
// element across index changes, and whether two texts agree up to a byte
// offset that is a character boundary of both.

#include <cstdint>
#include <optional>
#include <string_view>

namespace kelp::selection::key_path {

// True when no name is given, or when one "/"-separated segment equals it.
bool has_segment(std::string_view path, std::optional<std::string_view> name);
// Two keys name the same element when their index tails are equal and their
// keyed segments agree: "a/#1/b/#2" and "a/#5/b/#2" do, "a/b/#2" and "a/b/#3" do not.
bool same_scope(std::string_view a, std::string_view b);
// n = 0: `b` begins with all of `a`. Otherwise n must be a character boundary
// of both (a text's length counts) and their first n bytes equal.
bool starts_with_at_char(std::string_view a, std::string_view b, std::uint64_t n);

}  // namespace kelp::selection::key_path

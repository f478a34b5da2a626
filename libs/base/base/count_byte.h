#pragma once
// Counting one byte value in a text: the line breaks of a field of a megabyte
// are counted several times on every keystroke, so eight bytes are compared at
// a time.

#include <cstddef>
#include <string_view>

namespace base {

// How many bytes of `text` equal `byte`.
std::size_t count_byte(std::string_view text, char byte);

}  // namespace base

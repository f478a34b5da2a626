#pragma once
// Overwriting text memory with zeros before it is released or replaced, so
// that a secret does not survive in freed memory.

#include <cstddef>
#include <string>
#include <string_view>

namespace kelp::el {

// Zero-fills the whole buffer of `s` with stores the compiler may not remove:
// the spare capacity first, then the contents (this covers a text held inside
// the string object itself); then empties it and releases its heap buffer.
void wipe(std::string& s);

// Replaces `s` by `next`, zero-filling the old bytes first and what the move
// leaves behind in `next` after (a short text stays in the moved-from object).
void wipe_assign(std::string& s, std::string&& next);

// Replaces bytes [pos, pos + count) of `s` by `with`, leaving no old byte behind: in
// place when the buffer holds the result (the bytes a shorter text frees are
// zero-filled), else in a new buffer with room to grow, the old one zero-filled. A
// keystroke in a long text thus moves only the text after it.
void wipe_replace(std::string& s, std::size_t pos, std::size_t count, std::string_view with);

}  // namespace kelp::el

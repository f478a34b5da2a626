#pragma once
// Overwriting text memory with zeros before it is released or replaced, so
// that a secret does not survive in freed memory.

#include <string>

namespace kelp::el {

// Zero-fills the whole buffer of `s` with stores the compiler may not remove:
// the spare capacity first, then the contents (this covers a text held inside
// the string object itself); then empties it and releases its heap buffer.
void wipe(std::string& s);

// Replaces `s` by `next`, zero-filling the old bytes first and what the move
// leaves behind in `next` after (a short text stays in the moved-from object).
void wipe_assign(std::string& s, std::string&& next);

}  // namespace kelp::el

#pragma once
// The digest of a field's text that its sync stamp keeps. A stamp only ever tells a
// state from the one it was made of, in the same process, so its digest need not be
// the one text caches share: a keystroke in a long field digests the whole text three
// times (the entry sync, the stamp after the edit, the element's copy), so a text of
// some length is read 32 bytes an instruction where the processor has the vectors for
// it, and through the shared byte digest elsewhere.

#include <cstdint>
#include <string_view>

namespace kelp::el {

std::uint64_t stamp_text_digest(std::string_view text);

namespace detail {

// Whether this processor takes the vector road, and that road itself (only to be called
// when it does).
bool stamp_vectors();
std::uint64_t vector_text_digest(std::string_view text);

}  // namespace detail
}  // namespace kelp::el

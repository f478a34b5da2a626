#pragma once
// The text of a released edit state, kept on its thread for the next copy of a state,
// and the copy of a text by its difference. A field's element copies the application's
// state on every build, and the copy made after a keystroke differs from the element
// state released a build or two before in a few bytes: written over by difference, the
// kept text spares the copy a whole text's copy and the release its zero-fill.
//
// Only texts that are no secret, of at least `kMinKeptBytes`, are kept (a secret is
// zero-filled on release as ever): a state's and a text record's. Two texts are kept, a
// field's state's and its display's: the older one that a third replaces, and those left
// when the thread ends, are zero-filled, so a kept text too is zero-filled before its
// memory is released.

#include <cstddef>
#include <string>
#include <string_view>

namespace kelp::el {

inline constexpr std::size_t kMinKeptBytes = 4096;

// Takes `text`'s buffer into the kept slot if it holds at least `kMinKeptBytes`
// (leaving `text` empty); else leaves it. The caller rules out secrets.
void keep_released_text(std::string& text);

// A kept text for a copy of `size` bytes (the newer first), kept no longer; empty: none,
// or only those whose buffer is more than four times that size (left kept).
std::string take_kept_text(std::size_t size);

// `to` made equal to `from`, writing only the bytes between their common start and
// common end (the bytes a shorter text frees are zero-filled); an empty `to` is copied
// into, a long text with room to grow.
void assign_by_difference(std::string& to, std::string_view from);

}  // namespace kelp::el

#pragma once
// The last edit of a field's text, as its state keeps it and as the field's build hands it
// on: the layout of the text after it then finds the paragraphs the edit reached without
// comparing the whole text with the one before. Nothing here is believed on trust: each
// end of the edit names the content it stands for by digest, and whoever uses it checks
// those against what it holds.

#include <cstddef>
#include <cstdint>
#include <optional>

#include "kelp/text/text_change.h"

namespace kelp::el {

// What a sync stamp says of a field's content: what a build's digest is made from.
struct StampedContent {
  std::uint64_t digest = 0;
  std::size_t text_size = 0, line_count = 0;
  bool operator==(const StampedContent&) const = default;
};

// An edit that turned the content stamped `before` into the content stamped `after` by
// replacing bytes of its text. A state whose stamp is no longer `after` (its text written
// since, or edited in another way) holds a change that no longer tells of it.
struct EditChange {
  StampedContent before, after;
  text::ByteSplice splice;
};

// What a text input's build made its text record from: the digest of the field's content
// and look, and, when the field's last edit is known to have made that content, the digest
// a build of the content before it had, with the edit.
struct BuiltFrom {
  std::uint64_t digest = 0;
  std::optional<std::uint64_t> before;
  text::ByteSplice splice;
};

}  // namespace kelp::el

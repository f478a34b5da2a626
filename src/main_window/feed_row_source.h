#pragma once
// What a row of the Transcripts feed is made of, as one hash: the feed keeps a
// day heading or a transcript row as built while its hash holds, and builds it
// again when any value its builder reads changes.

#include <cstdint>
#include <optional>

#include "main_window/main_window.h"

namespace talvo::main_window {

// None for the rows that are built every time (the header with its search
// field, the empty-state card) and for an index outside the feed.
std::optional<std::uint64_t> feed_row_source(const MainWindow& w, std::uint64_t index);

}  // namespace talvo::main_window

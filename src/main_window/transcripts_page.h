#pragma once
// The Transcripts page: one scrolling feed of the header, the day headings
// and the transcript rows, drawn by a virtual list from `TranscriptsPage::feed`,
// with the open row menu and the report dialog over the window.

#include <cstdint>
#include <string>
#include <vector>

#include "main_window/blocks.h"
#include "main_window/main_window.h"

namespace talvo::main_window {

// The feed, with the open row menu and the report dialog over it.
El transcripts_page(const MainWindow& w, const KitTheme& theme);
std::string feed_row_key(const MainWindow& w, std::uint64_t index);
El feed_row(const MainWindow& w, std::uint64_t index, const KitTheme& theme);
// An empty card: rounded, filled, with a 1-pt hairline border inside it.
El feed_card(const KitTheme& theme);
// The `Top` row (transcripts_header.cpp) and an `Entry` row (transcript_row.cpp).
El feed_header(const MainWindow& w, const KitTheme& theme);
El transcript_row(const MainWindow& w, const feed_rows::Entry& row, const KitTheme& theme);

}  // namespace talvo::main_window

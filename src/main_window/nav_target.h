#pragma once
// A navigation request of the main window: a page, or one transcript,
// snippet, word or setting on its page.

#include <cstdint>
#include <string>
#include <variant>

namespace talvo::main_window {

namespace nav {
struct Page { std::uint8_t page = 0; bool operator==(const Page&) const = default; };
struct Transcript { std::string id; bool operator==(const Transcript&) const = default; };
struct Snippet { std::string id; bool operator==(const Snippet&) const = default; };
struct Word { std::string word; bool operator==(const Word&) const = default; };
struct Setting { std::string key; bool operator==(const Setting&) const = default; };
}  // namespace nav
// `MainWindow::navigate` takes tags 0 to 4.
using NavTarget = std::variant<nav::Page, nav::Transcript, nav::Snippet, nav::Word, nav::Setting>;

}  // namespace talvo::main_window

#pragma once
// The links the desktop's opener is given: only web pages and mail addresses.
// Anything else (a file name, a "file:" or custom-scheme link, a text that a
// program would take for one of its options) is refused before a program runs.

#include <expected>
#include <string_view>

#include "base/error.h"

namespace kelp::open_url {

// Succeeds for an absolute http or https link with a host, or a mailto link
// with an address, free of spaces and control characters; otherwise fails
// with an OpenUrlError (Empty, Invalid or Scheme). Such a link starts with a
// letter, so it can never be read as an option.
std::expected<void, base::Error> check_link(std::string_view url);

}  // namespace kelp::open_url

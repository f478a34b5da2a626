#pragma once
// Opening a link in the desktop's browser or mail program through "xdg-open".

#include <expected>
#include <functional>
#include <string_view>

#include "base/error.h"

namespace kelp::open_url {

// Told once, on the reaper's thread, how the started opener ended: success,
// or an OpenUrlError Failed whose text says how it ended ("xdg-open exit
// status: 4"). It may run after `open` has returned to a caller long gone,
// so it owns what it needs.
using Ended = std::move_only_function<void(std::expected<void, base::Error>)>;

// Checks the link (check_link), then starts "xdg-open" with the link as its
// one argument, through an argument vector and never a shell, its standard
// streams on the null device, and returns without waiting for it. A detached
// thread waits for the opener, reaps it, so no zombie is left, and tells
// `ended` how it went. Fails with the refusal of check_link, or with an
// OpenUrlError Failed carrying the system's text when the program cannot start.
std::expected<void, base::Error> open(std::string_view url, Ended ended);

}  // namespace kelp::open_url

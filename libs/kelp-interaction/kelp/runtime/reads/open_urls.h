#pragma once
// The URLs that handlers asked to open this frame: handed to the system opener when
// the window opens links, otherwise kept in the runtime's list of opened URLs.

#include <expected>
#include <memory>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "base/error.h"

namespace kelp::runtime {

// The system's opener of links.
class UrlOpener {
 public:
  virtual ~UrlOpener() = default;
  // Starts opening `url` without waiting for it; later failures are the opener's to report.
  virtual std::expected<void, base::Error> open(const std::string& url) = 0;
};

// "xdg-open" on a detached thread, held to a time limit and reaped; a failure writes
// the runtime's standard-error line.
std::unique_ptr<UrlOpener> system_url_opener();

// Only an absolute URL (a scheme, a ":" and something after it; a host for the
// schemes that have one) without control characters or spaces is handed to an opener:
// anything else could be taken for a file name or an option by the program.
std::expected<void, base::Error> check_openable_url(std::string_view url);

// "kelp: open_url(" + the URL + "): " + the error text + a line break.
std::string open_url_failure(std::string_view url, const base::Error& error);

// Opens every URL in order, or appends it to `opened` when the window does not open
// links; a URL that cannot be opened writes one line to `err` and the rest go on.
void open_urls(std::vector<std::string> urls, bool opens_links, std::vector<std::string>& opened, UrlOpener& opener,
               std::ostream& err);

}  // namespace kelp::runtime

#pragma once
// The links that handlers asked to open in a turn: handed to the opener when
// the runtime opens links itself, otherwise kept in the runtime's list of
// opened URLs for its host or the tooling.

#include <expected>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "base/error.h"
#include "kelp/open_url/open.h"

namespace kelp::open_url {

// What opens a runtime's links: its input service's opener.
class UrlOpener {
 public:
  virtual ~UrlOpener() = default;
  // Starts opening `url` without waiting for it; a later failure is the opener's to report.
  virtual std::expected<void, base::Error> open(const std::string& url) = 0;
};

// "kelp: open_url(" + the URL + "): " + the error text + a line break.
std::string open_url_failure(std::string_view url, const base::Error& error);

// For an opener that started: writes the failure line to standard error when
// it ends in failure.
Ended report_failure_on_end(std::string url);

// Opens every URL in order, or appends it to `opened` when the runtime does
// not open links; a URL that cannot be opened writes one line to `err` and
// the rest go on.
void collect_requests(std::vector<std::string> urls, bool opens_links, std::vector<std::string>& opened,
                      UrlOpener& opener, std::ostream& err);

}  // namespace kelp::open_url

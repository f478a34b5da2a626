#include "kelp/open_url/collect_requests.h"

#include <iostream>
#include <utility>

namespace kelp::open_url {

std::string open_url_failure(std::string_view url, const base::Error& error) {
  return "kelp: open_url(" + std::string(url) + "): " + error.full() + "\n";
}

Ended report_failure_on_end(std::string url) {
  return [url = std::move(url)](std::expected<void, base::Error> ended) {
    if (!ended) std::cerr << open_url_failure(url, ended.error()) << std::flush;
  };
}

void collect_requests(std::vector<std::string> urls, bool opens_links, std::vector<std::string>& opened,
                      UrlOpener& opener, std::ostream& err) {
  for (std::string& url : urls) {
    if (!opens_links) {
      opened.push_back(std::move(url));
      continue;
    }
    if (auto started = opener.open(url); !started) err << open_url_failure(url, started.error());
  }
}

}  // namespace kelp::open_url

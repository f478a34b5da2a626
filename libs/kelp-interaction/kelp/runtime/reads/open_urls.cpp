#include "kelp/runtime/reads/open_urls.h"

#include <chrono>
#include <iostream>
#include <system_error>
#include <thread>

#include "base/ascii.h"
#include "base/fatal.h"
#include "base/run_program.h"

namespace kelp::runtime {
namespace {

bool is_alpha(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool is_scheme_char(char c) { return is_alpha(c) || (c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.'; }

// Schemes whose URLs name a host after "//".
bool has_authority(std::string_view scheme) {
  for (std::string_view s : {"http", "https", "ftp", "ws", "wss"}) {
    if (base::equals_ignoring_ascii_case(scheme, s)) return true;
  }
  return false;
}

base::Error not_absolute() { return base::Error("not an absolute URL"); }

class SystemOpener final : public UrlOpener {
 public:
  std::expected<void, base::Error> open(const std::string& url) override {
    try {
      std::thread([url] {
        const auto done = base::run_program({.argv = {"xdg-open", url},
                                             .environment = std::nullopt,
                                             .input = std::nullopt,
                                             .capture_output = false,
                                             .deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30)});
        if (!done) {
          std::cerr << open_url_failure(url, done.error()) << std::flush;
        } else if (!done->status || !done->status->success()) {
          const std::string why = done->status ? done->status->text() : "did not finish in time";
          std::cerr << open_url_failure(url, base::Error("xdg-open " + why)) << std::flush;
        }
      }).detach();
    } catch (const std::system_error&) {
      base::fatal("failed to spawn thread");
    }
    return {};
  }
};

}  // namespace

std::unique_ptr<UrlOpener> system_url_opener() { return std::make_unique<SystemOpener>(); }

std::expected<void, base::Error> check_openable_url(std::string_view url) {
  const std::size_t colon = url.find(':');
  if (url.empty() || url.front() == '-' || colon == std::string_view::npos || colon == 0 || !is_alpha(url.front())) {
    return std::unexpected(not_absolute());
  }
  const std::string_view scheme = url.substr(0, colon);
  for (char c : scheme) {
    if (!is_scheme_char(c)) return std::unexpected(not_absolute());
  }
  for (char c : url) {
    const auto u = static_cast<unsigned char>(c);
    if (u <= 0x20 || u == 0x7f) return std::unexpected(not_absolute());
  }
  const std::string_view rest = url.substr(colon + 1);
  if (rest.empty()) return std::unexpected(not_absolute());
  if (has_authority(scheme)) {
    if (!rest.starts_with("//")) return std::unexpected(not_absolute());
    const std::string_view after = rest.substr(2);
    const std::size_t host_end = after.find_first_of("/?#");
    if (after.substr(0, host_end).empty()) return std::unexpected(not_absolute());
  }
  return {};
}

std::string open_url_failure(std::string_view url, const base::Error& error) {
  return "kelp: open_url(" + std::string(url) + "): " + error.full() + "\n";
}

void open_urls(std::vector<std::string> urls, bool opens_links, std::vector<std::string>& opened, UrlOpener& opener,
               std::ostream& err) {
  for (std::string& url : urls) {
    if (!opens_links) {
      opened.push_back(std::move(url));
      continue;
    }
    std::expected<void, base::Error> done = check_openable_url(url);
    if (done) done = opener.open(url);
    if (!done) err << open_url_failure(url, done.error());
  }
}

}  // namespace kelp::runtime

#include "auth/browser.h"

#include <chrono>
#include <expected>
#include <future>
#include <iostream>
#include <string>
#include <utility>

#include "http/url.h"
#include "kelp/open_url/open.h"

namespace talvo::auth {
namespace {

// An opener normally hands the address to the browser and ends at once; one
// still running after this long is taken to have opened a browser that stays
// in its foreground.
constexpr auto kOpenerVerdictWait = std::chrono::seconds(10);

}  // namespace

AuthResult<void> open_in_browser(std::string_view address) {
  auto url = http::Url::parse(address);
  if (!url || url->scheme() != "https") return fail(AuthError::browser());
  std::promise<std::expected<void, base::Error>> ended;
  auto verdict = ended.get_future();
  const auto started = kelp::open_url::open(url->serialize(), [ended = std::move(ended)](auto end) mutable {
    ended.set_value(std::move(end));
  });
  if (!started) return fail(AuthError::browser());
  if (verdict.wait_for(kOpenerVerdictWait) == std::future_status::ready && !verdict.get()) {
    return fail(AuthError::browser());
  }
  return {};
}

AuthResult<void> show_sign_in_url(std::string_view address) {
  if (!open_in_browser(address)) {
    std::cout << "Could not open a browser. Open this address to sign in:\n" << address << "\n" << std::flush;
  }
  return {};
}

AuthResult<void> present_in_browser(std::string_view address) { return open_in_browser(address); }

}  // namespace talvo::auth

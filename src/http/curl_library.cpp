/*
 * Loads libcurl at run time and gathers the functions the HTTP code calls into one table. The
 * outcome of a single binding pass, whether a full table or a failure, is kept for the rest of the
 * process.
 */
#include "http/curl_library.h"

#include <cstdio>
#include <optional>

#include "base/shared_library.h"

namespace talvo::http {
namespace {

constexpr const char* kCurlName = "libcurl.so.4";

std::optional<CurlLibrary> open_curl_library() {
  std::expected<CurlLibrary, base::Error> functions =
      base::bind_library<CurlLibrary>(kCurlName, [](base::FunctionBinder& b, CurlLibrary& f) {
        b.bind("curl_global_init", f.global_init)
            .bind("curl_easy_init", f.easy_init)
            .bind("curl_easy_setopt", f.easy_setopt)
            .bind("curl_easy_perform", f.easy_perform)
            .bind("curl_easy_getinfo", f.easy_getinfo)
            .bind("curl_easy_reset", f.easy_reset)
            .bind("curl_easy_cleanup", f.easy_cleanup)
            .bind("curl_easy_strerror", f.easy_strerror)
            .bind("curl_slist_append", f.slist_append)
            .bind("curl_slist_free_all", f.slist_free_all);
      });
  if (!functions) {
    std::fprintf(stderr, "talvo: HTTP is unavailable: %s\n", functions.error().message().c_str());
    return std::nullopt;
  }
  return *functions;
}

}  // namespace

const CurlLibrary* curl_library() {
  // The language initialises a local static once even when threads race to it. A failed load is
  // stored as well, so it is neither retried nor reported again.
  static const std::optional<CurlLibrary> library = open_curl_library();
  return library ? &*library : nullptr;
}

}  // namespace talvo::http

#include "http/curl_library.h"

#include <cstdio>
#include <optional>

#include "base/shared_library.h"

namespace talvo::http {
namespace {

constexpr const char* kCurlName = "libcurl.so.4";

std::optional<CurlLibrary> open_curl_library() {
  const auto library = base::SharedLibrary::open(kCurlName);
  if (!library) {
    std::fprintf(stderr, "talvo: HTTP is unavailable: %s\n", library.error().message().c_str());
    return std::nullopt;
  }
  CurlLibrary c;
  base::FunctionBinder binder(*library);
  binder.bind("curl_global_init", c.global_init)
      .bind("curl_easy_init", c.easy_init)
      .bind("curl_easy_setopt", c.easy_setopt)
      .bind("curl_easy_perform", c.easy_perform)
      .bind("curl_easy_getinfo", c.easy_getinfo)
      .bind("curl_easy_reset", c.easy_reset)
      .bind("curl_easy_cleanup", c.easy_cleanup)
      .bind("curl_easy_strerror", c.easy_strerror)
      .bind("curl_slist_append", c.slist_append)
      .bind("curl_slist_free_all", c.slist_free_all);
  if (!binder.missing().empty()) {
    std::fprintf(stderr, "talvo: HTTP is unavailable: %s has no %s\n", kCurlName, binder.missing().c_str());
    return std::nullopt;
  }
  return c;
}

}  // namespace

const CurlLibrary* curl_library() {
  static const std::optional<CurlLibrary> library = open_curl_library();
  return library ? &*library : nullptr;
}

}  // namespace talvo::http

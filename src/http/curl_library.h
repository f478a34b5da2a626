#pragma once
// libcurl, opened by the first call that needs HTTP rather than linked: with the
// libraries it depends on (TLS, Kerberos, LDAP, SSH, IDN, compression and more)
// it was a quarter of what the program loaded and relocated before its first
// line ran, and the software GPU driver loaded at the start looked its symbols
// up through all of them.

#include <curl/curl.h>

namespace talvo::http {

struct CurlLibrary {
  decltype(&curl_global_init) global_init = nullptr;
  decltype(&curl_easy_init) easy_init = nullptr;
  decltype(&curl_easy_setopt) easy_setopt = nullptr;
  decltype(&curl_easy_perform) easy_perform = nullptr;
  decltype(&curl_easy_getinfo) easy_getinfo = nullptr;
  decltype(&curl_easy_reset) easy_reset = nullptr;
  decltype(&curl_easy_cleanup) easy_cleanup = nullptr;
  decltype(&curl_easy_strerror) easy_strerror = nullptr;
  decltype(&curl_slist_append) slist_append = nullptr;
  decltype(&curl_slist_free_all) slist_free_all = nullptr;
};

// The functions, opened once per process by the first caller (other threads
// wait for it); nullptr when libcurl or one of them cannot be loaded, which is
// said once on standard error. Without them the process has no HTTP.
const CurlLibrary* curl_library();

// The functions once `http_available()` (client.h) said yes.
inline const CurlLibrary& curl_api() { return *curl_library(); }

}  // namespace talvo::http

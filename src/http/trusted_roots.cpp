#include "http/trusted_roots.h"

#include <string_view>

namespace talvo::http {

// Generated at build time from the system bundle.
std::string_view built_in_roots();

}  // namespace talvo::http

// Defined only by the test programs (to trust the CA of their stand-in peers);
// the shipped program has no definition, so the address is null.
extern "C" __attribute__((weak)) const char* talvo_http_test_roots();
// A second test hook, for the stand-in service of the service client's tests.
extern "C" __attribute__((weak)) const char* talvo_http_test_service_roots();

namespace talvo::http {

std::string trusted_roots_pem() {
  std::string pem(built_in_roots());
  if (&talvo_http_test_roots != nullptr) {
    if (const char* extra = talvo_http_test_roots()) {
      pem += "\n";
      pem += extra;
    }
  }
  if (&talvo_http_test_service_roots != nullptr) {
    if (const char* extra = talvo_http_test_service_roots()) {
      pem += "\n";
      pem += extra;
    }
  }
  return pem;
}

}  // namespace talvo::http

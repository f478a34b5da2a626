// Only in talvo_test_program, the talvo program that the command-line tests
// run against their stand-in peers: it also trusts the certificate authority
// in the PEM file named by TALVO_TEST_ROOTS. The shipped program has no such hook.
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

extern "C" const char* talvo_http_test_roots() {
  static const std::string roots = [] {
    const char* path = std::getenv("TALVO_TEST_ROOTS");
    if (path == nullptr) return std::string();
    std::ifstream in(path);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }();
  return roots.empty() ? nullptr : roots.c_str();
}

/*
 * Strips the scheme and a local host from the URI, then decodes the rest in one pass. Splitting
 * comes before decoding, so an escaped slash (%2F) cannot end the host.
 */
#include "base/file_uri.h"

#include "base/ascii.h"

namespace base {
namespace {

std::optional<std::string> unescape(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  for (std::size_t i = 0; i < s.size(); ++i) {
    if (s[i] == '\0') return std::nullopt;  // no path holds one: open() would stop there
    if (s[i] != '%') {
      out.push_back(s[i]);
      continue;
    }
    // Both digits must be present: in "/a%2" the % is at index 2 of 4 characters, and 2 + 2 >= 4
    // refuses it.
    if (i + 2 >= s.size()) return std::nullopt;
    const std::optional<int> hi = hex_digit(s[i + 1]), lo = hex_digit(s[i + 2]);
    if (!hi || !lo || (*hi == 0 && *lo == 0)) return std::nullopt;
    // For %C3 this gives 12 * 16 + 3 = 195, a single byte; whether the bytes form valid UTF-8 is
    // not checked.
    out.push_back(static_cast<char>(*hi * 16 + *lo));
    i += 2;
  }
  return out;
}

}  // namespace

std::optional<std::string> path_of_file_uri(std::string_view uri) {
  constexpr std::string_view scheme = "file:";
  if (uri.size() < scheme.size() || !equals_ignoring_ascii_case(uri.substr(0, scheme.size()), scheme)) {
    return std::nullopt;
  }
  std::string_view rest = uri.substr(scheme.size());
  if (rest.starts_with("//")) {
    rest.remove_prefix(2);
    // Only this machine: an empty host or "localhost".
    const std::size_t slash = rest.find('/');
    if (slash == std::string_view::npos) return std::nullopt;
    const std::string_view host = rest.substr(0, slash);
    if (!host.empty() && !equals_ignoring_ascii_case(host, "localhost")) return std::nullopt;
    rest.remove_prefix(slash);
  }
  if (!rest.starts_with('/')) return std::nullopt;
  return unescape(rest);
}

}  // namespace base

/*
 * Decides from the text alone whether a link may be opened. The part before the first colon is
 * taken as the scheme and tested for form, the whole text is tested for blanks, and only then is
 * the scheme compared with the accepted ones. A malformed link therefore gives Invalid even when
 * its scheme would be refused too.
 */
#include "kelp/open_url/openable_link.h"

#include <string>
#include <utility>

#include "base/ascii.h"
#include "kelp/open_url/open_url_error.h"

namespace kelp::open_url {
namespace {

bool is_link_letter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

bool is_link_scheme_char(char c) {
  return is_link_letter(c) || (c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.';
}

std::unexpected<base::Error> refused_link(OpenUrlError error) { return std::unexpected(base::Error::of(std::move(error))); }

bool well_formed_scheme(std::string_view scheme) {
  if (scheme.empty() || !is_link_letter(scheme.front())) return false;
  for (const char c : scheme) {
    if (!is_link_scheme_char(c)) return false;
  }
  return true;
}

bool free_of_blanks(std::string_view url) {
  for (const char c : url) {
    // Where char is signed, a UTF-8 byte such as 0xC3 would be negative and count as a blank
    // without this cast.
    const auto u = static_cast<unsigned char>(c);
    if (u <= 0x20 || u == 0x7f) return false;
  }
  return true;
}

// "//" and a host before the path, query or fragment.
bool names_host(std::string_view rest) {
  if (!rest.starts_with("//")) return false;
  const std::string_view after = rest.substr(2);
  return !after.substr(0, after.find_first_of("/?#")).empty();
}

}  // namespace

std::expected<void, base::Error> check_link(std::string_view url) {
  if (url.empty()) return refused_link({.what = OpenUrlError::Empty{}});
  const std::size_t colon = url.find(':');
  if (colon == std::string_view::npos) return refused_link({.what = OpenUrlError::Invalid{}});
  const std::string_view scheme = url.substr(0, colon);
  const std::string_view rest = url.substr(colon + 1);
  if (!well_formed_scheme(scheme) || !free_of_blanks(url)) return refused_link({.what = OpenUrlError::Invalid{}});
  const bool web = base::equals_ignoring_ascii_case(scheme, "http") || base::equals_ignoring_ascii_case(scheme, "https");
  if (!web && !base::equals_ignoring_ascii_case(scheme, "mailto")) {
    return refused_link({.what = OpenUrlError::Scheme{.scheme = std::string(scheme)}});
  }
  if (web ? !names_host(rest) : rest.empty()) return refused_link({.what = OpenUrlError::Invalid{}});
  return {};
}

}  // namespace kelp::open_url

/*
 * Turns absolute URL text into normalised parts and puts them back together as text. Parsing works
 * inwards: scheme, then fragment and query cut from the end, then authority and path. Only special
 * schemes go through the host, port and path steps; others stop after the query. The host step
 * tries IPv6 for brackets and otherwise tells IPv4 numbers from names, so different spellings of
 * one address end up equal. Serialising and comparing origins rely on that normal form and do no
 * clean-up of their own.
 */
#include "http/url.h"

#include "http/form.h"

#include <arpa/inet.h>

#include <algorithm>
#include <array>
#include <charconv>
#include <vector>

#include "base/ascii.h"

namespace talvo::http {
namespace {

constexpr char kHex[] = "0123456789ABCDEF";

bool is_alpha(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool is_digit(char c) { return c >= '0' && c <= '9'; }
char lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// Control characters, DEL and non-ASCII bytes are encoded regardless of the callback, which only
// adds the characters special to one URL part. None of the callbacks here selects "%", so escapes
// already in the text pass through and are not encoded twice.
void percent_encode_into(std::string& out, std::string_view text, bool (*encode)(unsigned char)) {
  for (char ch : text) {
    auto c = static_cast<unsigned char>(ch);
    if (c < 0x20 || c >= 0x7F || encode(c)) {
      out.push_back('%');
      out.push_back(kHex[c >> 4]);
      out.push_back(kHex[c & 15]);
    } else {
      out.push_back(ch);
    }
  }
}

bool path_encode(unsigned char c) {
  return c == ' ' || c == '"' || c == '#' || c == '<' || c == '>' || c == '?' || c == '`' || c == '{' || c == '}';
}
// The apostrophe is encoded only in queries of special schemes; the set for other schemes, given
// inline in the parser, leaves it alone.
bool special_query_encode(unsigned char c) { return c == ' ' || c == '"' || c == '#' || c == '<' || c == '>' || c == '\''; }
bool fragment_encode(unsigned char c) { return c == ' ' || c == '"' || c == '<' || c == '>' || c == '`'; }
bool userinfo_encode(unsigned char c) {
  return path_encode(c) || c == '/' || c == ':' || c == ';' || c == '=' || c == '@' || (c >= '[' && c <= '^') ||
         c == '|';
}

// A "%" that does not start a valid escape is copied as it stands. The result may hold arbitrary
// bytes, so the host parser checks it after decoding.
std::string percent_decode(std::string_view text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (const std::optional<char> escaped = ::base::percent_escape_at(text, i)) {
      out.push_back(*escaped);
      i += 2;
    } else {
      out.push_back(text[i]);
    }
  }
  return out;
}

// One IPv4 number part: decimal, 0x-hexadecimal or 0-octal. None when it is not a number.
std::optional<std::uint64_t> ipv4_number(std::string_view part) {
  if (part.empty()) return std::nullopt;
  int base = 10;
  if (part.size() >= 2 && part[0] == '0' && (part[1] == 'x' || part[1] == 'X')) {
    base = 16;
    part.remove_prefix(2);
    // A bare "0x" counts as zero.
    if (part.empty()) return 0;
  } else if (part.size() >= 2 && part[0] == '0') {
    // "010" is 8, while "08" is refused because the digit 8 does not fit the base.
    base = 8;
    part.remove_prefix(1);
  }
  std::uint64_t value = 0;
  for (char c : part) {
    const std::optional<int> d = ::base::hex_digit(c);
    if (!d || *d >= base) return std::nullopt;
    value = value * base + *d;
    // Stopping here keeps a long run of digits from wrapping around 64 bits to a small number that
    // would pass. The value is already above 2^32, the largest limit the caller applies.
    if (value > 0xFFFFFFFFull * 256) return value;  // large enough to fail the range check
  }
  return value;
}

enum class HostKind { name, ipv4, failure };

// Parses a host that ends in a number as IPv4; a failure means an invalid host.
HostKind parse_ipv4(std::string_view host, std::uint32_t& address) {
  std::vector<std::string_view> parts;
  std::size_t start = 0;
  while (true) {
    std::size_t dot = host.find('.', start);
    parts.push_back(host.substr(start, dot == std::string_view::npos ? std::string_view::npos : dot - start));
    if (dot == std::string_view::npos) break;
    start = dot + 1;
  }
  // One trailing dot is ignored, so "127.0.0.1." is still an address. The size check keeps at
  // least one part, which the back() call below needs.
  if (parts.size() > 1 && parts.back().empty()) parts.pop_back();
  // Only a host whose last label is numeric is an IPv4 address.
  const std::string_view last = parts.back();
  // "1.2.3.example" is therefore a name, whereas "example.1" counts as an attempted address and
  // fails on its first part. The "0x" form is tested separately because its "x" is no digit, and a
  // bare "0x" passes since all_of holds for an empty range.
  bool last_numeric = !last.empty() && (std::all_of(last.begin(), last.end(), is_digit) ||
                                        (last.size() >= 2 && last[0] == '0' && (last[1] == 'x' || last[1] == 'X') &&
                                         std::all_of(last.begin() + 2, last.end(), [](char c) { return ::base::hex_digit(c).has_value(); })));
  if (!last_numeric) return HostKind::name;
  if (parts.size() > 4) return HostKind::failure;
  std::vector<std::uint64_t> numbers;
  for (auto part : parts) {
    auto n = ipv4_number(part);
    if (!n) return HostKind::failure;
    numbers.push_back(*n);
  }
  // Only the last part may exceed one byte, as it fills whatever the earlier parts leave over.
  for (std::size_t i = 0; i + 1 < numbers.size(); ++i) {
    if (numbers[i] > 255) return HostKind::failure;
  }
  // With four parts the last must be below 2^8, with one part below 2^32. For "127.1" the limit is
  // 2^24, and 1 + (127 << 24) gives 127.0.0.1.
  std::uint64_t limit = 1ull << (8 * (5 - numbers.size()));
  if (numbers.back() >= limit) return HostKind::failure;
  std::uint64_t value = numbers.back();
  for (std::size_t i = 0; i + 1 < numbers.size(); ++i) value += numbers[i] << (8 * (3 - i));
  address = static_cast<std::uint32_t>(value);
  return HostKind::ipv4;
}

std::string ipv4_text(std::uint32_t a) {
  return std::to_string(a >> 24) + "." + std::to_string((a >> 16) & 255) + "." + std::to_string((a >> 8) & 255) +
         "." + std::to_string(a & 255);
}

// "[...]" in its canonical form: lower-case hexadecimal, the first longest run of
// two or more zero pieces compressed.
std::optional<std::string> parse_ipv6(std::string_view inner) {
  // inet_pton needs NUL-terminated text, which a string_view does not promise.
  std::string text(inner);
  std::array<unsigned char, 16> bytes{};
  if (inet_pton(AF_INET6, text.c_str(), bytes.data()) != 1) return std::nullopt;
  std::array<std::uint16_t, 8> pieces{};
  // inet_pton writes network byte order, so the first byte of each pair is the high one.
  for (int i = 0; i < 8; ++i) pieces[i] = static_cast<std::uint16_t>(bytes[2 * i] << 8 | bytes[2 * i + 1]);
  // Starting at length 1 with a strict comparison leaves a single zero piece written out and lets
  // the first of two equally long runs win.
  int best = -1, best_len = 1;
  for (int i = 0; i < 8;) {
    if (pieces[i] != 0) {
      ++i;
      continue;
    }
    int j = i;
    while (j < 8 && pieces[j] == 0) ++j;
    if (j - i > best_len) best = i, best_len = j - i;
    i = j;
  }
  std::string out = "[";
  for (int i = 0; i < 8; ++i) {
    if (i == best) {
      // A piece before the run has already written its own colon, so one more completes the "::";
      // at the very start both are needed.
      out += i == 0 ? "::" : ":";
      i += best_len - 1;
      continue;
    }
    char buf[8];
    auto [end, ec] = std::to_chars(buf, buf + sizeof buf, pieces[i], 16);
    out.append(buf, end);
    if (i != 7) out.push_back(':');
  }
  out.push_back(']');
  return out;
}

std::optional<std::string> parse_host(std::string_view input) {
  if (input.empty()) return std::nullopt;
  if (input.front() == '[') {
    // This also refuses a lone "[", so the size is at least 2 when it is subtracted from below.
    if (input.back() != ']') return std::nullopt;
    return parse_ipv6(input.substr(1, input.size() - 2));
  }
  // Decoding comes before the checks so that an escaped delimiter such as "%2F" or "%40" is
  // refused like a plain one. A "%" left over after decoding is forbidden too, which rules out
  // doubly escaped hosts.
  std::string host = percent_decode(input);
  for (char& c : host) {
    auto u = static_cast<unsigned char>(c);
    // Internationalised names are not supported: this program only talks to ASCII hosts.
    if (u < 0x21 || u >= 0x7F) return std::nullopt;
    static constexpr std::string_view kForbidden = "#%/:<>?@[\\]^|";
    if (kForbidden.find(c) != std::string_view::npos) return std::nullopt;
    c = lower(c);
  }
  std::uint32_t address = 0;
  // Runs on the decoded, lower-cased text. An address is replaced by its dotted form, so
  // "0x7f.0.0.1" and "127.1" give the same host.
  switch (parse_ipv4(host, address)) {
    case HostKind::failure:
      return std::nullopt;
    case HostKind::ipv4:
      return ipv4_text(address);
    case HostKind::name:
      return host;
  }
  return std::nullopt;
}

bool is_single_dot(std::string_view s) { return s == "." || s == "%2e" || s == "%2E"; }
// The escaped spellings count as well, in either case and mixed, such as ".%2E"; otherwise they
// would survive as ordinary segments.
bool is_double_dot(std::string_view s) {
  if (s.size() == 2) return s == "..";
  std::string l;
  for (char c : s) l.push_back(lower(c));
  return l == ".%2e" || l == "%2e." || l == "%2e%2e";
}

// Splits the path at "/", resolves "." and ".." segments and encodes the rest.
std::string normalise_path(std::string_view path) {
  std::vector<std::string> segments;
  // The output loop writes a "/" before each segment, so keeping this one would add an empty
  // segment in front.
  if (!path.empty() && path.front() == '/') path.remove_prefix(1);
  std::size_t start = 0;
  while (true) {
    std::size_t slash = path.find('/', start);
    std::string_view seg = path.substr(start, slash == std::string_view::npos ? std::string_view::npos : slash - start);
    bool last = slash == std::string_view::npos;
    if (is_double_dot(seg)) {
      // At the root there is nothing to remove, so "/../a" becomes "/a".
      if (!segments.empty()) segments.pop_back();
      // A final dot segment names a directory, and the empty segment keeps its closing slash:
      // "/a/b/.." becomes "/a/".
      if (last) segments.emplace_back();
    } else if (is_single_dot(seg)) {
      if (last) segments.emplace_back();
    } else {
      std::string encoded;
      percent_encode_into(encoded, seg, path_encode);
      segments.push_back(std::move(encoded));
    }
    if (last) break;
    start = slash + 1;
  }
  std::string out;
  for (const auto& s : segments) out += "/" + s;
  if (out.empty()) out = "/";
  return out;
}

}  // namespace

// Also serves as the test for special schemes: the parser treats a scheme as special exactly when
// it has a port here. Expects the scheme in lower case.
std::optional<std::uint16_t> default_port(std::string_view scheme) {
  if (scheme == "http" || scheme == "ws") return 80;
  if (scheme == "https" || scheme == "wss") return 443;
  if (scheme == "ftp") return 21;
  return std::nullopt;
}

std::optional<Url> Url::parse(std::string_view raw) {
  // Leading and trailing C0 controls and spaces are dropped; tabs and line breaks anywhere.
  while (!raw.empty() && static_cast<unsigned char>(raw.front()) <= 0x20) raw.remove_prefix(1);
  while (!raw.empty() && static_cast<unsigned char>(raw.back()) <= 0x20) raw.remove_suffix(1);
  std::string text;
  for (char c : raw) {
    if (c != '\t' && c != '\n' && c != '\r') text.push_back(c);
  }
  std::string_view in = text;

  Url url;
  if (in.empty() || !is_alpha(in.front())) return std::nullopt;
  std::size_t colon = 0;
  while (colon < in.size() && (is_alpha(in[colon]) || is_digit(in[colon]) || in[colon] == '+' || in[colon] == '-' ||
                               in[colon] == '.')) {
    ++colon;
  }
  if (colon >= in.size() || in[colon] != ':') return std::nullopt;
  for (char c : in.substr(0, colon)) url.scheme_.push_back(lower(c));
  in.remove_prefix(colon + 1);

  // Fragment and query are split off first; they are the same for every scheme.
  if (auto hash = in.find('#'); hash != std::string_view::npos) {
    // Set even when nothing follows the "#", so an empty fragment differs from none and is written
    // back; the query below works the same way.
    url.fragment_.emplace();
    percent_encode_into(*url.fragment_, in.substr(hash + 1), fragment_encode);
    in = in.substr(0, hash);
  }
  // Must be known before the query is encoded, because the set of encoded characters depends on
  // it.
  url.special_ = default_port(url.scheme_).has_value();
  // The fragment is already gone, so a "?" behind the "#" is not mistaken for a query.
  if (auto q = in.find('?'); q != std::string_view::npos) {
    url.query_.emplace();
    percent_encode_into(*url.query_, in.substr(q + 1),
                        url.special_ ? special_query_encode : +[](unsigned char c) {
                          return c == ' ' || c == '"' || c == '#' || c == '<' || c == '>';
                        });
    in = in.substr(0, q);
  }

  if (!url.special_) {
    // Opaque: kept as written (this program only needs its scheme).
    url.path_ = std::string(in);
    return url;
  }

  // Backslashes become slashes only after query and fragment are cut off, so those parts keep
  // theirs.
  std::string slashed(in);
  for (char& c : slashed) {
    if (c == '\\') c = '/';
  }
  std::string_view rest = slashed;
  while (!rest.empty() && rest.front() == '/') rest.remove_prefix(1);
  std::size_t end = rest.find('/');
  std::string_view authority = rest.substr(0, end);
  std::string_view path = end == std::string_view::npos ? std::string_view{} : rest.substr(end);

  // The last "@" ends the user information, so in "a@b@host" the host is "host" and the user name
  // becomes "a%40b".
  if (auto at = authority.rfind('@'); at != std::string_view::npos) {
    std::string_view userinfo = authority.substr(0, at);
    authority.remove_prefix(at + 1);
    auto pc = userinfo.find(':');
    percent_encode_into(url.username_, userinfo.substr(0, pc), userinfo_encode);
    if (pc != std::string_view::npos) {
      std::string password;
      percent_encode_into(password, userinfo.substr(pc + 1), userinfo_encode);
      // An empty password is dropped, so "user:@host" serialises as "user@host".
      if (!password.empty()) url.password_ = std::move(password);
    }
  }
  std::string_view host_text = authority;
  std::string_view port_text;
  bool has_port = false;
  std::size_t bracket = authority.rfind(']');
  std::size_t pcolon = authority.rfind(':');
  // Colons inside the brackets belong to the IPv6 address; only one behind the closing bracket
  // starts a port.
  if (pcolon != std::string_view::npos && (bracket == std::string_view::npos || pcolon > bracket)) {
    host_text = authority.substr(0, pcolon);
    port_text = authority.substr(pcolon + 1);
    has_port = true;
  }
  auto host = parse_host(host_text);
  if (!host) return std::nullopt;
  url.host_ = std::move(host);
  // A colon with nothing after it is accepted and means the default port.
  if (has_port && !port_text.empty()) {
    unsigned long value = 0;
    for (char c : port_text) {
      if (!is_digit(c)) return std::nullopt;
      value = value * 10 + static_cast<unsigned long>(c - '0');
      // Checked after each digit, so the value cannot overflow however many digits follow.
      if (value > 65535) return std::nullopt;
    }
    if (value != *default_port(url.scheme_)) url.port_ = static_cast<std::uint16_t>(value);
  }
  url.path_ = normalise_path(path);
  return url;
}

std::optional<std::uint16_t> Url::port_or_default() const { return port_ ? port_ : default_port(scheme_); }

// Opaque URLs have no host, so they get no "//" and their path follows the colon directly. A
// password without a user name still writes the ":" and "@".
std::string Url::serialize() const {
  std::string out = scheme_ + ":";
  if (host_) {
    out += "//";
    if (!username_.empty() || password_) {
      out += username_;
      if (password_) out += ":" + *password_;
      out += "@";
    }
    out += *host_;
    if (port_) out += ":" + std::to_string(*port_);
  }
  out += path_;
  if (query_) out += "?" + *query_;
  if (fragment_) out += "#" + *fragment_;
  return out;
}

// User information is left out, and a default port does not appear because parsing never stores
// it.
std::string Url::origin_text() const {
  if (!special_ || !host_) return {};
  std::string out = scheme_ + "://" + *host_;
  if (port_) out += ":" + std::to_string(*port_);
  return out;
}

// An opaque URL does not even match itself, so this is no general equality test.
bool Url::same_origin(const Url& other) const {
  if (!special_ || !other.special_ || !host_ || !other.host_) return false;
  return scheme_ == other.scheme_ && *host_ == *other.host_ && port_or_default() == other.port_or_default();
}

void Url::append_query_pair(std::string_view name, std::string_view value) {
  // Form encoding never yields a character that the query serialisation would change.
  if (!query_) query_.emplace();
  if (!query_->empty()) query_->push_back('&');
  *query_ += form_encode(name);
  query_->push_back('=');
  *query_ += form_encode(value);
}

}  // namespace talvo::http

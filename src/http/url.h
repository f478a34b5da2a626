#pragma once
// Absolute URLs parsed the way browsers parse them, as far as this program
// needs: special schemes (http, https, ws, wss, ftp) get a host, a port and a
// normalised path; any other scheme keeps its text after the colon unparsed.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace talvo::http {

class Url {
 public:
  // None when the text is not an absolute URL.
  static std::optional<Url> parse(std::string_view text);

  const std::string& scheme() const { return scheme_; }
  bool special() const { return special_; }
  const std::string& username() const { return username_; }
  const std::optional<std::string>& password() const { return password_; }
  // Serialised host: lower-case name, dotted IPv4, or a bracketed IPv6 literal.
  const std::optional<std::string>& host() const { return host_; }
  // The explicit port, none when absent or equal to the scheme's default.
  std::optional<std::uint16_t> port() const { return port_; }
  // The explicit port or the scheme's default one.
  std::optional<std::uint16_t> port_or_default() const;
  const std::string& path() const { return path_; }
  const std::optional<std::string>& query() const { return query_; }
  const std::optional<std::string>& fragment() const { return fragment_; }

  // The whole URL in its normalised form.
  std::string serialize() const;
  // Scheme, host and port, e.g. "https://example.com:8443"; empty when opaque.
  std::string origin_text() const;
  // Equal (scheme, host, port) tuples; an opaque origin never matches.
  bool same_origin(const Url& other) const;

  // Appends one application/x-www-form-urlencoded pair to the query.
  void append_query_pair(std::string_view name, std::string_view value);

 private:
  std::string scheme_;
  bool special_ = false;
  std::string username_;
  std::optional<std::string> password_;
  std::optional<std::string> host_;
  std::optional<std::uint16_t> port_;
  std::string path_;  // for opaque URLs, everything between ':' and '?' / '#'
  std::optional<std::string> query_;
  std::optional<std::string> fragment_;
};

// The default port of a special scheme.
std::optional<std::uint16_t> default_port(std::string_view scheme);

}  // namespace talvo::http

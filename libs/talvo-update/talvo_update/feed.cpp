/*
 * Turns the text of a channel document into a list of releases, and builds the address that
 * document is fetched from. Parsing is all or nothing: the document's shape and channel name are
 * checked first, then each release in turn, and the first failure ends the whole parse. Unknown
 * members are ignored, and errors found here share one prefix.
 */
#include "talvo_update/feed.h"

#include <cmath>

#include "json/reader.h"
#include "json/value.h"

namespace talvo_update {
namespace {

base::Error invalid(const std::string& why) { return base::Error("the release feed is invalid: " + why); }

// Null stands for a missing member, so callers can tell it from one of the wrong type, which is
// found through the as_ calls.
const json::Value* member(const json::Value::Object& o, const char* name) {
  auto it = o.find(name);
  return it == o.end() ? nullptr : &it->second;
}

bool is_hex_digest(const std::string& s) {
  if (s.size() != 64) return false;
  for (char c : s) {
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
  }
  return true;
}

std::expected<Release, base::Error> read_release(const json::Value& value) {
  const auto* o = value.as_object();
  if (o == nullptr) return std::unexpected(invalid("a release is not an object"));
  const auto* version = member(*o, "version");
  const auto* url = member(*o, "url");
  const auto* digest = member(*o, "sha256");
  const auto* size = member(*o, "size");
  // The version is settled first because the later messages name the release by it.
  if (version == nullptr || !version->as_string()) return std::unexpected(invalid("a release has no version"));
  auto parsed = Version::parse(*version->as_string());
  if (!parsed) return std::unexpected(invalid("\"" + *version->as_string() + "\" is not a version"));
  if (url == nullptr || !url->as_string() || url->as_string()->empty()) {
    return std::unexpected(invalid("release " + parsed->text() + " has no address"));
  }
  if (digest == nullptr || !digest->as_string() || !is_hex_digest(*digest->as_string())) {
    return std::unexpected(invalid("release " + parsed->text() + " has no SHA-256 digest"));
  }
  const auto bytes = size == nullptr ? std::nullopt : size->as_f64();
  // The number arrives as a double, so whole-number and range checks come before the cast: 1.5
  // fails the floor test, and 1e12 exceeds the limit of 536870912. What passes converts to an
  // integer exactly.
  if (!bytes || *bytes < 1 || *bytes != std::floor(*bytes) || *bytes > static_cast<double>(kMaxPackageBytes)) {
    return std::unexpected(invalid("release " + parsed->text() + " has no usable size"));
  }
  return Release{std::move(*parsed), *url->as_string(), *digest->as_string(), static_cast<std::uint64_t>(*bytes)};
}

}  // namespace

std::string channel_document_url(std::string_view feed_url, std::string_view channel) {
  while (feed_url.ends_with('/')) feed_url.remove_suffix(1);
  return std::string(feed_url) + "/" + std::string(channel) + ".json";
}

std::expected<std::vector<Release>, base::Error> parse_feed(std::string_view text, std::string_view channel) {
  auto value = json::read_document(text, [](json::Reader& r) { return json::Value::from_json(r); });
  if (!value) return std::unexpected(invalid("not JSON"));
  const auto* o = value->as_object();
  if (o == nullptr) return std::unexpected(invalid("not an object"));
  const auto* name = member(*o, "channel");
  if (name == nullptr || !name->as_string()) return std::unexpected(invalid("no channel"));
  // A document served under the wrong name must not offer another channel's releases.
  if (*name->as_string() != channel) {
    return std::unexpected(invalid("it is the channel " + *name->as_string() + ", not " + std::string(channel)));
  }
  const auto* list = member(*o, "releases");
  if (list == nullptr || !list->as_array()) return std::unexpected(invalid("no list of releases"));
  std::vector<Release> releases;
  for (const auto& item : *list->as_array()) {
    auto release = read_release(item);
    if (!release) return std::unexpected(release.error());
    releases.push_back(std::move(*release));
  }
  // The order of the feed is kept and nothing is sorted or merged; an empty list is a valid
  // result.
  return releases;
}

}  // namespace talvo_update

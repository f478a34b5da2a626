/*
 * Looks for a zone name in two places and takes the first that has the Area/Location form; a
 * failure to read either place just moves the search on.
 */
#include "transcription/time_zone.h"

#include <filesystem>
#include <fstream>
#include <system_error>

namespace talvo::transcription {
namespace {

// "Area/Location" (possibly deeper, as in "America/Argentina/Salta"), printable ASCII only.
bool plausible_zone(const std::string& name) {
  // A bare name such as "UTC" has no slash and is refused.
  if (name.empty() || name.find('/') == std::string::npos || name.front() == '/' || name.back() == '/') return false;
  for (char c : name) {
    if (c <= 0x20 || c >= 0x7f) return false;
  }
  return name.find("..") == std::string::npos;
}

}  // namespace

std::optional<std::string> system_time_zone() {
  std::error_code ec;
  // With the error code, a missing file or one that is no link falls through to /etc/timezone
  // instead of throwing.
  auto target = std::filesystem::read_symlink("/etc/localtime", ec);
  if (!ec) {
    const std::string text = target.string();
    static constexpr std::string_view kMarker = "zoneinfo/";
    // "/usr/share/zoneinfo/posix/Europe/Paris" leaves "posix/Europe/Paris", and the loop below
    // cuts it to "Europe/Paris".
    if (auto at = text.rfind(kMarker); at != std::string::npos) {
      std::string name = text.substr(at + kMarker.size());
      // Some systems keep a "posix/" or "right/" copy of the database.
      for (std::string_view prefix : {"posix/", "right/"}) {
        if (name.starts_with(prefix)) name.erase(0, prefix.size());
      }
      if (plausible_zone(name)) return name;
    }
  }
  std::ifstream in("/etc/timezone");
  std::string name;
  if (std::getline(in, name)) {
    while (!name.empty() && (name.back() == ' ' || name.back() == '\r' || name.back() == '\t')) name.pop_back();
    if (plausible_zone(name)) return name;
  }
  return std::nullopt;
}

}  // namespace talvo::transcription

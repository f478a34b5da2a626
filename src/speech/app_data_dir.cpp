/*
 * Builds the data folder path from environment variables, checking HOME first so that its absence
 * is an error even when XDG_DATA_HOME would be used.
 */
#include "speech/app_data_dir.h"

#include <cstdlib>

namespace talvo::speech {

std::expected<std::filesystem::path, base::Error> app_data_dir() {
  const char* home = std::getenv("HOME");
  if (home == nullptr) return std::unexpected(base::Error("HOME is not set."));
  const char* xdg = std::getenv("XDG_DATA_HOME");
  if (xdg != nullptr && *xdg != '\0') return std::filesystem::path(xdg) / "talvo";
  return std::filesystem::path(home) / ".local/share" / "talvo";
}

}  // namespace talvo::speech

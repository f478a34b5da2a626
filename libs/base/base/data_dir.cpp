#include "base/data_dir.h"

#include <cstdlib>

namespace base {

std::expected<std::filesystem::path, Error> app_data_dir() {
  const char* home = std::getenv("HOME");
  if (home == nullptr) return std::unexpected(Error("HOME is not set."));
  const char* data_home = std::getenv("XDG_DATA_HOME");
  if (data_home != nullptr && *data_home != '\0') return std::filesystem::path(data_home) / "talvo";
  return std::filesystem::path(home) / ".local/share" / "talvo";
}

}  // namespace base

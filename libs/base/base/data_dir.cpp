/*
 * Maps any failed folder lookup to one error text, whatever the cause.
 */
#include "base/data_dir.h"

#include "kelp/dirs/dirs.h"

namespace base {

std::expected<std::filesystem::path, Error> app_data_dir() {
  const auto dirs = kelp::dirs::resolve();
  if (!dirs) return std::unexpected(Error("HOME is not set."));
  return dirs->data / "talvo";
}

}  // namespace base

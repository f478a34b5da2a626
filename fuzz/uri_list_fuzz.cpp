// Feeds arbitrary bytes to the reader of `text/uri-list`, the form in which
// another program's clipboard or drag names files. Every path it gives must be
// absolute, and the list written back from those paths must read as the same.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "kelp/platform/uri_list.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view list(reinterpret_cast<const char*>(data), size);
  const std::vector<std::filesystem::path> paths = kelp::platform::file_paths_of_uri_list(list);
  std::vector<std::string> names;
  for (const std::filesystem::path& p : paths) {
    if (!p.is_absolute()) std::abort();
    names.push_back(p.string());
  }
  if (kelp::platform::file_paths_of_uri_list(kelp::platform::uri_list_of_paths(names)) != paths) std::abort();
  return 0;
}

/*
 * Checks a file's kind and size first, so an oversized one is refused before its content is
 * loaded.
 */
#include "base/read_file.h"

#include <fstream>
#include <sstream>

namespace base {

std::string FileTooLarge::message() const {
  return "the file holds " + std::to_string(size) + " bytes, more than the " + std::to_string(largest) + " it may hold";
}

std::expected<std::string, Error> read_file(const std::filesystem::path& path, std::uintmax_t largest) {
  std::error_code ec;
  // With an error code this gives false on failure too, so a path that cannot be examined also
  // ends here.
  if (!std::filesystem::is_regular_file(path, ec)) return fail("no such file: " + path.string());
  const std::uintmax_t size = std::filesystem::file_size(path, ec);
  if (ec) return fail("cannot read the size of " + path.string());
  if (size > largest) return fail(Error::of(FileTooLarge{.size = size, .largest = largest}));
  std::ifstream in(path, std::ios::binary);
  if (!in) return fail("cannot open " + path.string());
  std::ostringstream out;
  out << in.rdbuf();
  // An empty file sets the fail bit on `out`, not on `in`, and so returns an empty text.
  if (in.bad()) return fail("cannot read " + path.string());
  return std::move(out).str();
}

}  // namespace base

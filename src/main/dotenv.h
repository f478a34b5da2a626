#pragma once
// Reading a dotenv file: KEY=VALUE lines, with "#" comments, an optional
// "export " prefix, and single- or double-quoted values (double quotes know
// the escapes \n, \r, \t, \", \\). Lines that do not parse are skipped.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace talvo::main {

struct DotenvEntry {
  std::string name;
  std::string value;
  bool operator==(const DotenvEntry&) const = default;
};

// The entries in file order. A value holding a NUL byte cannot enter the
// environment, so its line counts as unparsable.
std::vector<DotenvEntry> parse_dotenv(std::string_view text);

// The first regular file ".env" in `start` or one of its parents.
std::optional<std::filesystem::path> find_dotenv(const std::filesystem::path& start);

// The entries of the .env file found from `start`; empty when there is none or it can't be read.
std::vector<DotenvEntry> read_dotenv(const std::filesystem::path& start);

}  // namespace talvo::main

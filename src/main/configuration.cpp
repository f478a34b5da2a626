/*
 * Chooses one source for the three service variables and writes it to the process environment.
 */
#include "main/configuration.h"

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "main/dotenv.h"

namespace talvo::main {

void settle_configuration(const std::filesystem::path& start) {
  if (std::getenv("TALVO_API_URL") != nullptr) return;

  const std::vector<DotenvEntry> entries = read_dotenv(start);
  std::vector<DotenvEntry> candidates;
  const bool names_service =
      std::any_of(entries.begin(), entries.end(), [](const DotenvEntry& e) { return e.name == "TALVO_API_URL"; });
  if (names_service) {
    for (const DotenvEntry& e : entries) {
      if (std::find(kConfigNames.begin(), kConfigNames.end(), e.name) != kConfigNames.end()) candidates.push_back(e);
    }
  } else {
    for (const auto& [name, value] : kBuiltInConfig) candidates.push_back({std::string(name), std::string(value)});
  }

  // All three are cleared first, so a name the chosen source lacks ends up unset instead of
  // keeping the shell's value. Entries are then set in order, so a later duplicate wins.
  for (std::string_view name : kConfigNames) ::unsetenv(std::string(name).c_str());
  for (const DotenvEntry& e : candidates) ::setenv(e.name.c_str(), e.value.c_str(), 1);
}

}  // namespace talvo::main

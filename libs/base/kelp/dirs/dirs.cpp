/*
 * Turns environment values into an application's folder paths. resolve takes a snapshot of the
 * process's variables and passes it to resolve_in, which holds the decisions and works on plain
 * values alone. A usable root wins over everything else; otherwise each folder comes from its own
 * variable or from the home folder, and one base folder that can't be determined voids the whole
 * answer.
 */
#include "kelp/dirs/dirs.h"

#include <string_view>
#include <utility>

#include "base/environment.h"
#include "base/utf8.h"

namespace kelp::dirs {
namespace {

using std::filesystem::path;

std::optional<std::string> dirs_variable_text(const char* name) {
  const auto value = base::environment_variable(name);
  if (!value) return std::nullopt;
  return std::string(*value);
}

// Set, valid UTF-8 and not empty.
std::optional<path> usable_value(const std::optional<std::string>& value) {
  if (!value || value->empty() || !base::is_valid_utf8(*value)) return std::nullopt;
  return path(*value);
}

// An XDG variable counts only as an absolute path.
std::optional<path> usable_absolute_value(const std::optional<std::string>& value) {
  // The slash test turns away relative values and empty ones alike, so "etc-ann" and "" both read
  // as unset and lead to the fallback.
  if (!value || !value->starts_with('/')) return std::nullopt;
  return usable_value(value);
}

// The variable's folder, else the home's folder below `fallback`; none without either.
std::optional<path> xdg_folder(const std::optional<std::string>& variable, const std::optional<path>& home,
                           std::string_view fallback) {
  if (auto from_variable = usable_absolute_value(variable)) return from_variable;
  if (home) return *home / fallback;
  return std::nullopt;
}

}  // namespace

std::optional<AppDirs> resolve() {
  return resolve_in({.home = dirs_variable_text("HOME"),
                     .root = dirs_variable_text("KELP_DIRS_ROOT"),
                     .state_home = dirs_variable_text("XDG_STATE_HOME"),
                     .config_home = dirs_variable_text("XDG_CONFIG_HOME"),
                     .data_home = dirs_variable_text("XDG_DATA_HOME"),
                     .cache_home = dirs_variable_text("XDG_CACHE_HOME"),
                     .download_dir = dirs_variable_text("XDG_DOWNLOAD_DIR")});
}

std::optional<AppDirs> resolve_in(const DirsEnvironment& environment) {
  std::optional<path> home = usable_value(environment.home);
  // Comes first, so under a root the XDG variables are not looked at and a missing home is no
  // failure. A relative root is accepted here, unlike a relative XDG value.
  if (const auto root = usable_value(environment.root)) return under_root(*root, std::move(home));
  const auto state = xdg_folder(environment.state_home, home, ".local/state");
  const auto config = xdg_folder(environment.config_home, home, ".config");
  const auto data = xdg_folder(environment.data_home, home, ".local/share");
  const auto cache = xdg_folder(environment.cache_home, home, ".cache");
  if (!state || !config || !data || !cache) return std::nullopt;
  // Left out of the check above: without a variable or a home the downloads folder is merely none,
  // and the other folders still stand.
  auto downloads = xdg_folder(environment.download_dir, home, "Downloads");
  return AppDirs{.config = *config,
                 .data = *data,
                 .cache = *cache,
                 .state = *state,
                 .logs = *state,
                 .home = std::move(home),
                 .downloads = std::move(downloads),
                 .rooted = false};
}

AppDirs under_root(const path& root, std::optional<path> home) {
  return AppDirs{.config = root / "config",
                 .data = root / "data",
                 .cache = root / "cache",
                 .state = root / "state",
                 .logs = root / "logs",
                 .home = std::move(home),
                 .downloads = root / "downloads",
                 .rooted = true};
}

}  // namespace kelp::dirs

#pragma once
// The per-user folders of an application (configuration, data, caches, state,
// logs, downloads), after the XDG base-directory rules with HOME fallbacks, or
// all under one root named by KELP_DIRS_ROOT. Only paths are computed; nothing
// is created on disk.

#include <filesystem>
#include <optional>
#include <string>

namespace kelp::dirs {

struct AppDirs {
  std::filesystem::path config;
  std::filesystem::path data;
  std::filesystem::path cache;
  std::filesystem::path state;
  std::filesystem::path logs;
  std::optional<std::filesystem::path> home;       // HOME, when usable
  std::optional<std::filesystem::path> downloads;  // none: no variable and no home
  bool rooted = false;                             // everything from KELP_DIRS_ROOT

  bool operator==(const AppDirs&) const = default;
};

// The variables resolution reads, each as set (none: unset). Values need not
// be valid UTF-8: resolution checks.
struct DirsEnvironment {
  std::optional<std::string> home;          // HOME
  std::optional<std::string> root;          // KELP_DIRS_ROOT
  std::optional<std::string> state_home;    // XDG_STATE_HOME
  std::optional<std::string> config_home;   // XDG_CONFIG_HOME
  std::optional<std::string> data_home;     // XDG_DATA_HOME
  std::optional<std::string> cache_home;    // XDG_CACHE_HOME
  std::optional<std::string> download_dir;  // XDG_DOWNLOAD_DIR
};

// The folders for this process's environment; none when a required one
// (state, config, data, cache) can't be determined.
std::optional<AppDirs> resolve();

// The same for an environment given as values.
std::optional<AppDirs> resolve_in(const DirsEnvironment& environment);

// Every folder under `root` (root/config, root/data, ...; a relative root
// stays relative to the working folder), with `home` kept as given.
AppDirs under_root(const std::filesystem::path& root, std::optional<std::filesystem::path> home);

}  // namespace kelp::dirs

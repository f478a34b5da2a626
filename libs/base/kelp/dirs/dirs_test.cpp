/*
 * Checks resolve_in on environments written out as values, so nothing here depends on the
 * variables of the process running the tests. The first test goes through a table of XDG and home
 * combinations and compares whole AppDirs values, which also catches a change in a field the case
 * isn't about; the second covers the root.
 */
#include "kelp/dirs/dirs.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace kelp::dirs {
namespace {

// The XDG answer for a home folder, with the downloads given apart.
AppDirs under_home(const std::string& home, std::optional<std::filesystem::path> downloads) {
  // Logs share the state folder here, as they do whenever no root is set.
  return AppDirs{.config = home + "/.config",
                 .data = home + "/.local/share",
                 .cache = home + "/.cache",
                 .state = home + "/.local/state",
                 .logs = home + "/.local/state",
                 .home = home,
                 .downloads = std::move(downloads),
                 .rooted = false};
}

TEST(AppDirs, ResolvesUnderTheXdgVariablesWithHomeFallbacks) {
  // The base for the home cases: a case about one variable changes just the field it should move,
  // so a data home of /data differs from this in `data` alone.
  const AppDirs ann = under_home("/home/ann", "/home/ann/Downloads");
  AppDirs own_config = ann;
  own_config.config = "/etc-ann";
  AppDirs own_data = ann;
  own_data.data = "/data";
  const AppDirs all_xdg{.config = "/x/config",
                        .data = "/x/data",
                        .cache = "/x/cache",
                        .state = "/x/state",
                        .logs = "/x/state",
                        .home = std::nullopt,
                        .downloads = std::nullopt,
                        .rooted = false};
  AppDirs all_xdg_downloads = all_xdg;
  all_xdg_downloads.downloads = "/x/down";
  // The byte 0xFF can't occur in UTF-8, so this home counts as absent; with no other variable set,
  // no folder can be determined.
  const std::string not_utf8 = "/home/\xff";
  struct Case {
    const char* name;
    DirsEnvironment environment;
    std::optional<AppDirs> expected;
  };
  const DirsEnvironment xdg{.home = std::nullopt,
                            .root = std::nullopt,
                            .state_home = "/x/state",
                            .config_home = "/x/config",
                            .data_home = "/x/data",
                            .cache_home = "/x/cache",
                            .download_dir = std::nullopt};
  // An empty home must read as none, not as an empty path: the expected `home` is nullopt, as when
  // HOME is unset.
  DirsEnvironment xdg_empty_home = xdg;
  xdg_empty_home.home = "";
  DirsEnvironment xdg_downloads = xdg;
  xdg_downloads.download_dir = "/x/down";
  DirsEnvironment xdg_without_state = xdg;
  xdg_without_state.state_home = std::nullopt;
  // With no home to fall back on, ignoring the relative value leaves no cache folder, and that
  // alone makes the whole result none.
  DirsEnvironment xdg_relative_cache = xdg;
  xdg_relative_cache.cache_home = "x/cache";
  const Case cases[] = {
      {"home only", {.home = "/home/ann"}, ann},
      {"empty data home", {.home = "/home/ann", .data_home = ""}, ann},
      {"own data home", {.home = "/home/ann", .data_home = "/data"}, own_data},
      {"own config home", {.home = "/home/ann", .config_home = "/etc-ann"}, own_config},
      {"relative config home is ignored", {.home = "/home/ann", .config_home = "etc-ann"}, ann},
      {"relative download folder is ignored", {.home = "/home/ann", .download_dir = "Down"}, ann},
      {"empty home, every base variable", xdg_empty_home, all_xdg},
      {"no home, every base variable and downloads", xdg_downloads, all_xdg_downloads},
      {"no home, no state home", xdg_without_state, std::nullopt},
      {"no home, relative cache home", xdg_relative_cache, std::nullopt},
      {"no home, only a data home", {.data_home = "/data"}, std::nullopt},
      {"home not UTF-8", {.home = not_utf8}, std::nullopt},
      {"nothing", {}, std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(resolve_in(c.environment), c.expected) << c.name;
}

TEST(AppDirs, ARootPutsEveryFolderUnderIt) {
  const AppDirs rooted{.config = "rel/config",
                       .data = "rel/data",
                       .cache = "rel/cache",
                       .state = "rel/state",
                       .logs = "rel/logs",
                       .home = "/home/ann",
                       .downloads = "rel/downloads",
                       .rooted = true};
  // The absolute config home is there to show that the root overrides it.
  EXPECT_EQ(resolve_in({.home = "/home/ann", .root = "rel", .config_home = "/x/config"}), rooted);
  // A trailing slash makes no difference: path's operator/ adds no second separator, so "rel/"
  // joined with "config" is "rel/config".
  EXPECT_EQ(resolve_in({.home = "/home/ann", .root = "rel/"}), rooted);
  // No home is needed under a root.
  EXPECT_EQ(resolve_in({.root = "/r"})->logs, "/r/logs");
  EXPECT_EQ(resolve_in({.root = "/r"})->home, std::nullopt);
  // An empty root is no root.
  EXPECT_EQ(resolve_in({.home = "/home/ann", .root = ""}), under_home("/home/ann", "/home/ann/Downloads"));
}

}  // namespace
}  // namespace kelp::dirs

/*
 * Ties the feed, the package store and the updater together for one installation. create checks
 * the options and reads the marker, so a manager exists only with a fetcher and a readable
 * installation. From there a release found by check_for_update goes to download, and the stored
 * package goes to apply, which starts a separate process and returns without waiting for it.
 */
#include "talvo_update/manager.h"

#include <fcntl.h>
#include <spawn.h>
#include <unistd.h>

#include <cstring>
#include <vector>

#include "talvo_update/updater.h"

extern char** environ;

namespace talvo_update {

std::expected<UpdateManager, base::Error> UpdateManager::create(ManagerOptions options) {
  if (!options.fetcher) return std::unexpected(base::Error("no way to reach the release feed was given"));
  if (options.feed_url.empty()) return std::unexpected(base::Error("no release feed address was given"));
  if (auto ok = options.fetcher->check_address(options.feed_url); !ok) {
    return std::unexpected(ok.error().context("the release feed address is refused"));
  }
  auto installation = Installation::read(options.install_dir);
  if (!installation) return std::unexpected(installation.error());
  return UpdateManager(std::move(options), std::move(*installation));
}

std::optional<DownloadedPackage> UpdateManager::downloaded() const { return find_downloaded(installation_); }

std::expected<std::optional<Release>, base::Error> UpdateManager::check_for_update() const {
  // A manager without a channel can still be created and report what is installed or downloaded;
  // it fails here.
  if (!options_.channel) return std::unexpected(base::Error("no update channel was chosen"));
  auto text = options_.fetcher->get(channel_document_url(options_.feed_url, *options_.channel), kMaxFeedBytes);
  if (!text) return std::unexpected(text.error().context("could not read the release feed"));
  auto releases = parse_feed(*text, *options_.channel);
  if (!releases) return std::unexpected(releases.error());
  const auto installed = Version::parse(installation_.version);
  std::optional<Release> best;
  for (auto& release : *releases) {
    // With 1.4.0 installed and 1.4.0, 1.5.0 and 1.4.2 in the feed, the first is skipped, the
    // second becomes best and the third does not replace it. Of equal versions the first one
    // listed wins.
    if (installed && release.version <= *installed) continue;
    if (!best || release.version > best->version) best = std::move(release);
  }
  return best;
}

std::expected<DownloadedPackage, base::Error> UpdateManager::download(const Release& release) const {
  // The size stated in the feed is the limit for the fetcher, so a longer body is an error.
  auto bytes = options_.fetcher->get(release.url, static_cast<std::size_t>(release.size));
  if (!bytes) return std::unexpected(bytes.error().context("could not download update " + release.version.text()));
  return store_package(installation_, release, *bytes);
}

std::expected<pid_t, base::Error> UpdateManager::apply(const DownloadedPackage& package,
                                                       const ApplyOptions& options) const {
  // The bytes are read just for the check and then dropped.
  if (auto bytes = read_verified(package); !bytes) return std::unexpected(bytes.error());
  // The process id is taken here, in the application, because the updater would get its own from
  // getpid.
  std::vector<std::string> args = updater_arguments(options_.updater, installation_.dir,
                                                    options.wait_for != 0 ? options.wait_for : ::getpid(),
                                                    options.silent, options.restart);
  // argv points into the strings of args, so args must not change until the spawn is done. The
  // closing null marks the end of the list.
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  posix_spawnattr_t attr;
  posix_spawnattr_init(&attr);
  // Its own session, so that the updater outlives this process and its terminal.
  posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSID);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // Gives the updater an empty standard input instead of the application's.
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  pid_t pid = 0;
  const int rc = posix_spawn(&pid, argv[0], &actions, &attr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attr);
  // posix_spawn returns the error number itself, so the message is built from rc and not from
  // errno.
  if (rc != 0) {
    return std::unexpected(base::Error("could not start the updater " + options_.updater.string() + ": " +
                                       std::strerror(rc)));
  }
  return pid;
}

}  // namespace talvo_update

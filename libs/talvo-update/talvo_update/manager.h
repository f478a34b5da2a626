#pragma once
// The update manager of one feed and channel for the running installation:
// asks the feed for a newer release, downloads and verifies it, and hands a
// waiting package to the updater, which applies it after the application exits.

#include <sys/types.h>

#include <expected>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "base/error.h"
#include "talvo_update/feed.h"
#include "talvo_update/fetcher.h"
#include "talvo_update/installation.h"
#include "talvo_update/package_store.h"

namespace talvo_update {

struct ManagerOptions {
  std::string feed_url;
  std::optional<std::string> channel;  // none: the default options, which can only look at what is installed
  std::filesystem::path install_dir;
  std::filesystem::path updater;       // the program that handles the apply event (the installed program)
  std::shared_ptr<const Fetcher> fetcher;
};

struct ApplyOptions {
  bool silent = true;     // no progress lines from the updater
  bool restart = false;   // start the installed program again afterwards, without arguments
  pid_t wait_for = 0;     // the process whose exit the updater waits for; 0: this one
};

class UpdateManager {
 public:
  // Fails when the feed address is refused or the program was not installed by the framework.
  static std::expected<UpdateManager, base::Error> create(ManagerOptions options);

  const Installation& installation() const { return installation_; }
  const std::string& installed_version() const { return installation_.version; }
  const std::optional<std::string>& channel() const { return options_.channel; }

  // The package downloaded earlier and waiting to be applied.
  std::optional<DownloadedPackage> downloaded() const;
  // The newest release of the channel above the installed version (downgrades are
  // never offered), or none.
  std::expected<std::optional<Release>, base::Error> check_for_update() const;
  // Fetches the release's package and keeps it only when it matches the digest.
  std::expected<DownloadedPackage, base::Error> download(const Release& release) const;
  // Checks the waiting package against its digest once more, then starts the
  // updater and returns its process id. Nothing is started on a mismatch.
  std::expected<pid_t, base::Error> apply(const DownloadedPackage& package, const ApplyOptions& options) const;

 private:
  UpdateManager(ManagerOptions options, Installation installation)
      : options_(std::move(options)), installation_(std::move(installation)) {}
  ManagerOptions options_;
  Installation installation_;
};

}  // namespace talvo_update

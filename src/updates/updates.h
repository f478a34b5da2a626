#pragma once
// Updates of the running application: the chosen channel, the background
// "updater" thread that checks the feed 30 s after start and every 4 hours,
// and the package that waits for the end of the run.
//
// `Updates` holds the state of one run; the free functions below act on the
// process's one instance, as start-up, the controller and the pages use them.

#include <sys/types.h>

#include <atomic>
#include <chrono>
#include <expected>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>

#include "base/error.h"
#include "talvo_update/fetcher.h"
#include "talvo_update/manager.h"
#include "updates/update_channel.h"

namespace talvo::updates {

const char* default_feed_url();

// What a run of the update step is given; from_process() reads the process.
struct UpdateSetup {
  std::string feed_url;
  std::filesystem::path install_dir;  // the running program's folder
  std::filesystem::path updater;      // the running program, which is also the updater
  std::expected<std::filesystem::path, base::Error> data_dir = std::unexpected(base::Error("HOME is not set."));
  bool restarted = false;             // this process was started again after an update
  pid_t updater_waits_for = 0;        // the process whose exit the updater awaits; 0: this one
  std::chrono::milliseconds first_check{30'000};
  std::chrono::milliseconds check_interval{14'400'000};
  std::shared_ptr<const talvo_update::Fetcher> fetcher;
  // Set when the run ends; the fetcher above gives up its requests then.
  std::shared_ptr<std::atomic<bool>> stop = std::make_shared<std::atomic<bool>>(false);

  static UpdateSetup from_process();
};

struct ChannelInfo {
  UpdateChannel channel = UpdateChannel::unavailable;
  bool installed_is_nightly = false;
};

// The state of one run, shared with the updater thread under one lock.
struct UpdateState;

class Updates {
 public:
  explicit Updates(UpdateSetup setup);
  ~Updates();
  Updates(const Updates&) = delete;
  Updates& operator=(const Updates&) = delete;

  enum class Start { run, exit_now };
  // The update step at start; exit_now when the updater was handed a waiting
  // package and will start the application again.
  Start run();

  std::expected<talvo_update::UpdateManager, base::Error> update_manager(UpdateChannel channel) const;
  // One check of the updater thread.
  std::expected<void, base::Error> check_and_download_update();
  std::optional<std::string> pending_update_version() const;
  // `wake` runs on the updater thread whenever a downloaded update starts waiting.
  void on_pending_update(std::function<void()> wake);
  ChannelInfo update_channel_info() const;
  void set_update_channel(bool nightly);
  void apply_pending_update(bool restart);

  // The updater that this run started last, for a caller that waits for it.
  std::optional<pid_t> updater_pid() const;

 private:
  UpdateSetup setup_;
  std::shared_ptr<UpdateState> state_;
  // Joined when the run ends, so that no check is still using the network
  // libraries while the process tears them down.
  std::thread thread_;
};

// The framework's start-up handling, first thing in main: an updater run ends
// the process there; a restart after an update is remembered for run_updates.
void init_update_framework(int argc, char** argv);
// The update step of the windowed start, after the single-instance lock.
void run_updates();
std::optional<std::string> pending_update_version();
void on_pending_update(std::function<void()> wake);
ChannelInfo update_channel_info();
void set_update_channel(bool nightly);
// After the run loop: hands a waiting package to the updater.
void apply_pending_update(bool restart);

}  // namespace talvo::updates

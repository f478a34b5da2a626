/*
 * Checks for updates on a background thread, keeps a downloaded package until the application asks
 * to apply it, and at startup applies one left from an earlier run. The Updates object and its
 * thread share an UpdateState guarded by a mutex, which is released during downloads, file writes
 * and callbacks. The free functions at the end work on one process-wide Updates object.
 * init_update_framework() must come before the first of them, because that object copies the
 * restart flag when it is built.
 */
#include "updates/updates.h"

#include <pthread.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <mutex>
#include <thread>
#include <variant>

#include "base/channel.h"
#include "base/data_dir.h"
#include "base/thread_name.h"
#include "base/utf8.h"
#include "talvo_update/updater.h"
#include "updates/feed_fetcher.h"

namespace talvo::updates {
namespace {

constexpr const char* kNightlyMarker = "-nightly";

// Set by the framework's restart hook; read by run_updates. Never cleared.
std::atomic<bool> g_restarted{false};

// Tells the channel of a release from its version alone: 1.6.0-nightly.2 is nightly, 1.5.0 is not.
bool is_nightly(const std::string& version) { return version.find(kNightlyMarker) != std::string::npos; }

void error_line(const std::string& prefix, const base::Error& error) {
  std::fprintf(stderr, "%s%s\n", prefix.c_str(), error.full().c_str());
}

using Wake = std::monostate;

}  // namespace

// Shared by the Updates object, which owns it, and the updater thread, which holds a weak pointer
// between checks. The mutex guards every other field.
struct UpdateState {
  // The manager is kept with the package so that apply() later runs on the same one that
  // downloaded it, with that channel's options.
  struct Pending {
    talvo_update::UpdateManager manager;
    talvo_update::DownloadedPackage package;
  };
  mutable std::mutex mutex;
  // Stays unavailable until run() has found an installation, and until then checks and channel
  // switches do nothing.
  UpdateChannel channel = UpdateChannel::unavailable;
  bool installed_is_nightly = false;
  std::optional<Pending> pending_update;
  // The sole sender of the thread's channel: sending starts an early check, and resetting it tells
  // the thread to end.
  std::optional<base::Sender<Wake>> wake;
  std::optional<pid_t> updater;
  std::function<void()> on_pending;  // wakes the loop that shows the update
};

namespace {

std::expected<talvo_update::UpdateManager, base::Error> make_manager(const UpdateSetup& setup, UpdateChannel channel) {
  talvo_update::ManagerOptions options;
  options.feed_url = setup.feed_url;
  options.channel = feed_channel_name(channel);  // none for unavailable: the framework's defaults
  options.install_dir = setup.install_dir;
  options.updater = setup.updater;
  options.fetcher = setup.fetcher;
  return talvo_update::UpdateManager::create(std::move(options));
}

// One check of the updater thread: a newer release of the chosen channel is
// downloaded and kept for the end of the run.
std::expected<void, base::Error> check_and_download_update(const UpdateSetup& setup, UpdateState& state) {
  UpdateChannel channel;
  {
    // The channel is copied and the lock dropped, so readers of the state are not held up by the
    // network calls below.
    std::lock_guard lock(state.mutex);
    channel = state.channel;
  }
  if (channel == UpdateChannel::unavailable) return {};
  auto manager = make_manager(setup, channel);
  if (!manager) return std::unexpected(manager.error());
  auto release = manager->check_for_update();
  if (!release) return std::unexpected(release.error());
  if (!*release) return {};
  auto package = manager->download(**release);
  if (!package) return std::unexpected(package.error());
  std::function<void()> on_pending;
  {
    // The channel is compared again because the download ran unlocked. If the user went from
    // stable to nightly meanwhile, the stable package is dropped here instead of being offered.
    std::lock_guard lock(state.mutex);
    // A package fetched while the user switched channels is of no use now.
    if (state.channel != channel) return {};
    state.pending_update = UpdateState::Pending{std::move(*manager), std::move(*package)};
    on_pending = state.on_pending;
  }
  // Called after the lock is released, since the callback may ask for pending_update_version(),
  // which takes the same non-recursive mutex.
  if (on_pending) on_pending();
  return {};
}

namespace worker {

// The body of the "updater" thread.
void update(UpdateSetup setup, std::weak_ptr<UpdateState> weak, base::Receiver<Wake> wake) {
  base::name_this_thread("updater");
  auto limit = setup.first_check;
  while (true) {
    // A timeout is the normal case and leads to a check, as does a message; a closed channel ends
    // the thread. The first wait lasts first_check, later ones check_interval.
    auto message = wake.recv_for(limit);
    if (!message && message.error() == base::RecvError::closed) return;
    // Several channel switches in a row leave several messages; emptying the queue turns them into
    // one check.
    while (wake.try_recv()) {
    }
    limit = setup.check_interval;
    // The state is held for the length of one check and let go again at the end of each round.
    auto state = weak.lock();
    if (!state) return;
    auto done = check_and_download_update(setup, *state);
    // Once stop is set, a request that was cut short is expected to fail, so nothing is printed
    // during shutdown.
    if (!done && !setup.stop->load()) error_line("Could not check for updates: ", done.error());
  }
}

}  // namespace worker

}  // namespace

UpdateSetup UpdateSetup::from_process() {
  UpdateSetup setup;
  const char* feed = std::getenv("TALVO_UPDATE_URL");
  // A value that is not valid UTF-8 is treated like an unset variable, and the built-in address is
  // used.
  setup.feed_url = feed != nullptr && base::is_valid_utf8(feed) ? feed : default_feed_url();
  std::error_code ec;
  // The link names the running executable, which serves as the updater, and its folder as the
  // install folder. If it cannot be read, both keep their defaults.
  const auto program = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (!ec) {
    setup.updater = program;
    setup.install_dir = program.parent_path();
  }
  setup.data_dir = base::app_data_dir();
  setup.restarted = g_restarted.load();
  // The fetcher shares the setup's stop flag, so the store in the destructor of Updates also
  // reaches its requests.
  setup.fetcher = std::make_shared<FeedFetcher>(setup.stop);
  return setup;
}

Updates::Updates(UpdateSetup setup) : setup_(std::move(setup)), state_(std::make_shared<UpdateState>()) {}

Updates::~Updates() {
  // Set before the join, so that a request in flight gives up and the wait for the thread stays
  // short.
  setup_.stop->store(true);
  {
    // Without a sender left the updater thread ends at its next wake-up.
    std::lock_guard lock(state_->mutex);
    state_->wake.reset();
  }
  // Joined after the lock is released, because a check still running may need the mutex to finish.
  if (thread_.joinable()) thread_.join();
}

std::expected<talvo_update::UpdateManager, base::Error> Updates::update_manager(UpdateChannel channel) const {
  return make_manager(setup_, channel);
}

// Decides at startup between handing over to the updater and running normally with the background
// thread. An apply that fails is reported and the run goes on.
Updates::Start Updates::run() {
  // This manager serves to read the installed version and any package already downloaded, neither
  // of which needs a chosen channel.
  auto manager = update_manager(UpdateChannel::unavailable);
  if (!manager) return Start::run;  // not installed through the framework: updates stay off
  const bool installed_is_nightly = is_nightly(manager->installed_version());
  std::optional<UpdateChannel> saved;
  if (setup_.data_dir) saved = read_channel_choice(*setup_.data_dir);
  // A saved choice wins; without one the installed version decides, so a nightly installation
  // keeps following nightly.
  const UpdateChannel choice =
      saved.value_or(installed_is_nightly ? UpdateChannel::nightly : UpdateChannel::stable);

  // Skipped when the framework reported a restart, so a package still found then cannot send the
  // program round in a loop of applying and restarting.
  if (!setup_.restarted) {
    // The package must match the choice: with stable chosen, a nightly package compares true with
    // false and is left alone.
    if (auto package = manager->downloaded();
        package && is_nightly(package->version) == (choice == UpdateChannel::nightly)) {
      auto updater = manager->apply(*package, {.silent = false, .restart = true, .wait_for = setup_.updater_waits_for});
      if (updater) {
        std::lock_guard lock(state_->mutex);
        state_->updater = *updater;
        return Start::exit_now;
      }
      error_line("Could not apply the downloaded update: ", updater.error());
    }
  }

  auto [sender, receiver] = base::channel<Wake>();
  {
    // Filled in before the thread starts, so that its first check finds the chosen channel.
    std::lock_guard lock(state_->mutex);
    state_->channel = choice;
    state_->installed_is_nightly = installed_is_nightly;
    state_->wake = std::move(sender);
  }
  try {
    // The thread gets its own copy of the setup and a weak pointer, so it does not keep the state
    // alive while it waits.
    thread_ = std::thread(worker::update, setup_, std::weak_ptr<UpdateState>(state_), std::move(receiver));
  } catch (const std::system_error&) {
    // Without the thread nothing is checked this run; everything else goes on.
  }
  return Start::run;
}

std::expected<void, base::Error> Updates::check_and_download_update() {
  // Runs a check on the caller's thread and returns its error; the qualified name selects the free
  // function, not this method again.
  return talvo::updates::check_and_download_update(setup_, *state_);
}

std::optional<std::string> Updates::pending_update_version() const {
  std::lock_guard lock(state_->mutex);
  if (!state_->pending_update) return std::nullopt;
  return state_->pending_update->package.version;
}

ChannelInfo Updates::update_channel_info() const {
  std::lock_guard lock(state_->mutex);
  return {state_->channel, state_->installed_is_nightly};
}

void Updates::set_update_channel(bool nightly) {
  const UpdateChannel wanted = nightly ? UpdateChannel::nightly : UpdateChannel::stable;
  {
    std::lock_guard lock(state_->mutex);
    // Without an installation, or with the channel unchanged, nothing is saved and no check is
    // started.
    if (state_->channel == UpdateChannel::unavailable || state_->channel == wanted) return;
    state_->channel = wanted;
    auto& pending = state_->pending_update;
    // A waiting package of the other channel is dropped: after a switch to stable, 1.6.0-nightly.2
    // goes.
    if (pending && is_nightly(pending->package.version) != nightly) pending.reset();
    if (state_->wake) state_->wake->send(Wake{});
  }
  // Written outside the lock. The new channel already holds for this run, so a failed write costs
  // just the memory of it at the next start.
  auto written = setup_.data_dir ? write_channel_choice(*setup_.data_dir, wanted)
                                 : std::expected<void, base::Error>(std::unexpected(setup_.data_dir.error()));
  if (!written) error_line("Could not save the update channel: ", written.error());
}

void Updates::apply_pending_update(bool restart) {
  std::optional<UpdateState::Pending> pending;
  {
    std::lock_guard lock(state_->mutex);
    // Taking the package out under the lock means that a second call finds nothing and cannot
    // start another updater for it.
    pending.swap(state_->pending_update);
  }
  if (!pending) return;
  auto updater =
      pending->manager.apply(pending->package, {.silent = true, .restart = restart, .wait_for = setup_.updater_waits_for});
  if (!updater) {
    error_line("Could not start the update: ", updater.error());
    return;
  }
  std::lock_guard lock(state_->mutex);
  state_->updater = *updater;
}

void Updates::on_pending_update(std::function<void()> wake) {
  std::lock_guard lock(state_->mutex);
  state_->on_pending = std::move(wake);
}

std::optional<pid_t> Updates::updater_pid() const {
  std::lock_guard lock(state_->mutex);
  return state_->updater;
}

namespace {

// Built on first use, by whichever free function comes first, and destroyed at normal exit, where
// its destructor stops and joins the thread.
Updates& process_updates() {
  static Updates updates(UpdateSetup::from_process());
  return updates;
}

}  // namespace

void init_update_framework(int argc, char** argv) {
  talvo_update::handle_startup(argc, argv, {[](const std::string&) { g_restarted.store(true); }});
}

void run_updates() {
  // The updater has already been started at this point, and run() returned before creating a
  // thread.
  if (process_updates().run() == Updates::Start::exit_now) std::exit(0);
}

std::optional<std::string> pending_update_version() { return process_updates().pending_update_version(); }
void on_pending_update(std::function<void()> wake) { process_updates().on_pending_update(std::move(wake)); }
ChannelInfo update_channel_info() { return process_updates().update_channel_info(); }
void set_update_channel(bool nightly) { process_updates().set_update_channel(nightly); }
void apply_pending_update(bool restart) { process_updates().apply_pending_update(restart); }

}  // namespace talvo::updates

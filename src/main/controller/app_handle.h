#pragma once
// The application handle: any thread posts a message into the UI thread's
// locked inbox, or only wakes it; the UI thread sleeps on an eventfd between
// its turns and drains the inbox on the next one. It also carries the quit
// request of the run loop.

#include <cstdint>
#include <deque>
#include <mutex>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "corrections/correction_watch.h"
#include "main/controller/types.h"

namespace talvo::main::controller {

namespace app_message {
// Replaces the controller's notice (the add-spelling worker's answer).
struct ShowNotice {
  Notice notice;
};
// Correction pairs that the dictionary does not hold yet, for the account they were made under.
struct Suggestions {
  std::optional<std::string> account;
  std::vector<corrections::CorrectionSuggestion> pairs;
};
// Request code 1: show the main window.
struct ShowMainWindow {};
}  // namespace app_message

using AppMessage = std::variant<app_message::ShowNotice, app_message::Suggestions, app_message::ShowMainWindow>;

class AppHandle {
 public:
  AppHandle();
  ~AppHandle();
  AppHandle(const AppHandle&) = delete;
  AppHandle& operator=(const AppHandle&) = delete;

  void post(AppMessage message);
  // Makes the loop take its next turn at once: a worker's value is waiting in a channel.
  void wake() const;
  // Sets the quit request and wakes the loop.
  void request_quit();
  bool quit_requested() const;

  // Sleeps until a wake or the quit request, or until `until` when given.
  void wait(std::optional<Instant> until) const;
  std::vector<AppMessage> take_messages();

  // The eventfd that wakes the loop; writing 8 bytes to it is safe in a signal handler.
  int wake_fd() const { return wake_fd_; }

 private:
  mutable std::mutex mutex_;
  std::deque<AppMessage> inbox_;
  bool quit_ = false;
  int wake_fd_ = -1;
};

}  // namespace talvo::main::controller

#pragma once
// The application handle: any thread posts a message into the UI thread's
// locked inbox and wakes it; the UI thread drains the inbox on its next turn.
// It also carries the quit request of the run loop.

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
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
// The tick: run the controller's poll.
struct Tick {};
}  // namespace app_message

using AppMessage = std::variant<app_message::ShowNotice, app_message::Suggestions, app_message::ShowMainWindow,
                                app_message::Tick>;

class AppHandle {
 public:
  void post(AppMessage message);
  // Sets the quit request and wakes the loop.
  void request_quit();
  bool quit_requested() const;

  // Waits until a message or the quit request arrives, at most `timeout`.
  void wait(std::chrono::milliseconds timeout);
  std::vector<AppMessage> take_messages();

 private:
  mutable std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<AppMessage> inbox_;
  bool quit_ = false;
};

}  // namespace talvo::main::controller

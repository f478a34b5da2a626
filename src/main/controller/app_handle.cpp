#include "main/controller/app_handle.h"

namespace talvo::main::controller {

void AppHandle::post(AppMessage message) {
  {
    std::lock_guard lock(mutex_);
    inbox_.push_back(std::move(message));
  }
  wake_.notify_all();
}

void AppHandle::request_quit() {
  {
    std::lock_guard lock(mutex_);
    quit_ = true;
  }
  wake_.notify_all();
}

bool AppHandle::quit_requested() const {
  std::lock_guard lock(mutex_);
  return quit_;
}

void AppHandle::wait(std::chrono::milliseconds timeout) {
  std::unique_lock lock(mutex_);
  wake_.wait_for(lock, timeout, [&] { return quit_ || !inbox_.empty(); });
}

std::vector<AppMessage> AppHandle::take_messages() {
  std::lock_guard lock(mutex_);
  std::vector<AppMessage> out(std::make_move_iterator(inbox_.begin()), std::make_move_iterator(inbox_.end()));
  inbox_.clear();
  return out;
}

}  // namespace talvo::main::controller

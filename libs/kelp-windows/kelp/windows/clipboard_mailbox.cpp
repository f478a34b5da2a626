/*
 * Passes messages between threads through a locked queue and an eventfd. post queues before it
 * signals and take resets the signal before it empties the queue, so a message that misses one
 * take leaves the descriptor readable for the next.
 */
#include "kelp/windows/clipboard_backend.h"

#include <sys/eventfd.h>
#include <unistd.h>

namespace kelp::windows::clipboard {

Mailbox::Mailbox() : fd_(eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {}

Mailbox::~Mailbox() {
  if (fd_ >= 0) close(fd_);
}

void Mailbox::post(Message m) {
  {
    const std::lock_guard lock(mutex_);
    messages_.push_back(std::move(m));
  }
  const std::uint64_t one = 1;
  static_cast<void>(::write(fd_, &one, sizeof one));
}

std::deque<Message> Mailbox::take() {
  std::uint64_t count = 0;
  static_cast<void>(::read(fd_, &count, sizeof count));
  std::deque<Message> taken;
  const std::lock_guard lock(mutex_);
  taken.swap(messages_);
  return taken;
}

}  // namespace kelp::windows::clipboard

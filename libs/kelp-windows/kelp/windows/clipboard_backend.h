#pragma once
// What the clipboard worker's backends share: the messages windows post, the
// reads waiting their turn, and the mailbox through which messages reach the
// worker's thread and wake it.

#include <chrono>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>

#include "kelp/windows/clipboard_worker.h"

namespace kelp::windows::clipboard {

// The most one form of a read takes; an owner that sends more is not read to the end.
inline constexpr std::size_t kLargestRead = std::size_t{256} << 20;
// How long a read waits for the owner's answer or its next bytes, and a copy
// for its reader to take the next bytes: a peer that never answers must not
// hold the worker.
inline constexpr std::chrono::seconds kReadPatience{3};
// The longest one read may take in all, however steadily its owner sends: each
// piece renews the patience above, so an owner that trickles its bytes would
// otherwise hold the read, and every read queued behind it, for ever. A local
// owner hands over a whole kLargestRead in a second or two; ten leaves room for
// a loaded machine or a remote display.
inline constexpr std::chrono::seconds kReadLimit{10};

// Says on standard error that a read ran past kReadLimit and that what its
// owner had not handed over by then was refused.
void report_read_limit();

struct Message {
  enum class Kind : std::uint8_t { clear, write, read, stop } kind = Kind::clear;
  runtime::ClipboardContent content;
  ReadMode mode = ReadMode::text;
  ReadAnswer answer;
  std::shared_ptr<runtime::ClipboardLease> lease;  // a clear's: only the write it names
};

// A read waiting for its turn or under way.
struct Read {
  ReadMode mode = ReadMode::text;
  ReadAnswer answer;
};

// Messages from any thread to the worker's; its descriptor is readable while
// messages wait.
class Mailbox {
 public:
  Mailbox();
  ~Mailbox();
  Mailbox(const Mailbox&) = delete;
  Mailbox& operator=(const Mailbox&) = delete;

  bool open() const { return fd_ >= 0; }
  int fd() const { return fd_; }
  void post(Message m);
  // Every waiting message, oldest first.
  std::deque<Message> take();

 private:
  int fd_ = -1;
  std::mutex mutex_;
  std::deque<Message> messages_;
};

// A worker whose thread serves the messages posted to its mailbox.
class Backend : public Worker {
 public:
  void clear(std::shared_ptr<runtime::ClipboardLease> lease = nullptr) override {
    mailbox_.post({.kind = Message::Kind::clear, .content = {}, .answer = {}, .lease = std::move(lease)});
  }
  void write(runtime::ClipboardContent content) override {
    mailbox_.post({.kind = Message::Kind::write, .content = std::move(content), .answer = {}});
  }
  void read(ReadMode mode, ReadAnswer answer) override {
    mailbox_.post({.kind = Message::Kind::read, .content = {}, .mode = mode, .answer = std::move(answer)});
  }
  void stop() { mailbox_.post({.kind = Message::Kind::stop, .content = {}, .answer = {}}); }

  // The thread's body: serves messages until asked to stop or the connection breaks.
  virtual void run() = 0;

 protected:
  Mailbox mailbox_;
};

// The worker over the compositor's data control (a selection owned and read
// without a window); none without a compositor that offers it.
std::shared_ptr<Backend> connect_wayland();
// The worker over the X server's CLIPBOARD selection; none without an X server.
std::shared_ptr<Backend> connect_x11();

}  // namespace kelp::windows::clipboard

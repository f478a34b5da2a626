/*
 * One background thread does all the network work while the test thread looks on. It takes one
 * connection at a time, reads a whole request, stores it under the lock, wakes waiters and only
 * then replies and closes. Tests either block in wait_for() or take a copy through requests(); the
 * destructor raises the stop flag and joins the thread.
 */
#pragma once
// A trace collector on the loopback for the exporter's tests: an HTTP server
// on 127.0.0.1 and a port of its own that keeps every request it receives
// (head and body, read up to its Content-Length) and answers 200.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace kelp::tooling::fixtures {

class LoopbackCollector {
 public:
  struct Request {
    std::string head;
    std::string body;
  };

  LoopbackCollector() {
    listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    // Zero-initialised, so the port is 0 and the kernel picks a free one, which getsockname reads
    // back below.
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address);
    ::listen(listener_, 8);
    socklen_t size = sizeof address;
    ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &size);
    port_ = ntohs(address.sin_port);
    // Started last, when the listener and port are set and the other members are built.
    thread_ = std::thread([this] { serve(); });
  }
  ~LoopbackCollector() {
    {
      std::lock_guard guard(lock_);
      stopping_ = true;
    }
    ::shutdown(listener_, SHUT_RDWR);
    // Joined before the descriptor is closed, so serve() cannot poll a number the system has since
    // given to something else.
    thread_.join();
    ::close(listener_);
  }
  // The thread holds `this`, so the object must stay where it was built.
  LoopbackCollector(const LoopbackCollector&) = delete;
  LoopbackCollector& operator=(const LoopbackCollector&) = delete;

  int port() const { return port_; }
  std::string endpoint() const { return "http://localhost:" + std::to_string(port_) + "/v1/traces"; }

  // Waits for the n-th request (counted from 1).
  bool wait_for(std::size_t n, std::chrono::milliseconds limit = std::chrono::seconds(10)) {
    std::unique_lock guard(lock_);
    // The test is on the running total, so a request that came before the call counts too.
    return changed_.wait_for(guard, limit, [&] { return requests_.size() >= n; });
  }
  std::vector<Request> requests() {
    std::lock_guard guard(lock_);
    return requests_;
  }

 private:
  void serve() {
    while (true) {
      pollfd p{listener_, POLLIN, 0};
      // The 100 ms limit lets the loop look at the stop flag even when nobody connects.
      if (::poll(&p, 1, 100) < 0) return;
      {
        std::lock_guard guard(lock_);
        if (stopping_) return;
      }
      if ((p.revents & POLLIN) == 0) continue;
      const int client = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
      if (client < 0) continue;
      // Kept before it is answered: a sender that has its answer may look
      // for its request at once.
      Request request = read_request(client);
      {
        std::lock_guard guard(lock_);
        requests_.push_back(std::move(request));
        changed_.notify_all();
      }
      const std::string reply = "HTTP/1.1 200 OK\r\nContent-Length: 0\r\nConnection: close\r\n\r\n";
      ::send(client, reply.data(), reply.size(), MSG_NOSIGNAL);
      ::close(client);
    }
  }
  static Request read_request(int client) {
    std::string data;
    char buffer[4096];
    // npos means the end of the head has not been seen yet, so the total size is unknown.
    std::size_t wanted = std::string::npos;
    while (wanted == std::string::npos || data.size() < wanted) {
      const ssize_t n = ::recv(client, buffer, sizeof buffer, 0);
      if (n <= 0) break;
      data.append(buffer, static_cast<std::size_t>(n));
      // Searched in all the data so far, because the blank line may be split between two reads.
      const std::size_t end = data.find("\r\n\r\n");
      if (end != std::string::npos && wanted == std::string::npos) {
        const std::size_t at = data.find("Content-Length: ");
        const std::size_t length = at == std::string::npos ? 0 : std::strtoul(data.c_str() + at + 16, nullptr, 10);
        // 16 is the length of "Content-Length: ". If the blank line's mark starts at offset 100
        // and the length is 20, reading stops at 100 + 4 + 20 = 124 bytes; without the header the
        // body counts as empty.
        wanted = end + 4 + length;
      }
    }
    const std::size_t end = data.find("\r\n\r\n");
    // The peer stopped before the head was complete: what came is kept as the head, with no body.
    if (end == std::string::npos) return {data, {}};
    return {data.substr(0, end + 4), data.substr(end + 4)};
  }

  int listener_ = -1;
  int port_ = 0;
  std::thread thread_;
  std::mutex lock_;
  std::condition_variable changed_;
  bool stopping_ = false;
  std::vector<Request> requests_;
};

}  // namespace kelp::tooling::fixtures

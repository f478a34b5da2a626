/*
 * Runs an HTTP server on its own thread and answers each GET from a map that the test fills
 * through answer(). One mutex guards both the answers and the hit counts, because the handler runs
 * on server threads while the test uses them from its own.
 */
#pragma once
// Test helper: an HTTP server on 127.0.0.1 whose answers a test sets per path.

#include <httplib.h>

#include <chrono>
#include <map>
#include <mutex>
#include <string>
#include <thread>

namespace talvo::speech::testing {

struct Answer {
  int status = 200;
  std::string body;
  std::string location;  // for redirects
};

class LoopbackServer {
 public:
  LoopbackServer() {
    server_.Get(".*", [this](const httplib::Request& req, httplib::Response& res) {
      std::lock_guard lock(mutex_);
      // Counted before the lookup, so a path without an answer registers a hit along with its 404.
      ++hits_[req.path];
      auto it = answers_.find(req.path);
      if (it == answers_.end()) {
        res.status = 404;
        return;
      }
      res.status = it->second.status;
      if (!it->second.location.empty()) res.set_header("Location", url(it->second.location));
      res.set_content(it->second.body, "application/octet-stream");
    });
    // Binding before the thread starts means the port is known by the time url() is used.
    port_ = server_.bind_to_any_port("127.0.0.1");
    thread_ = std::thread([this] { server_.listen_after_bind(); });
    // Waits at most 2000 sleeps of 1 ms for listening to begin; a failed bind skips the wait.
    for (int i = 0; i < 2000 && port_ > 0 && !server_.is_running(); ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  }
  ~LoopbackServer() {
    server_.stop();
    thread_.join();
  }

  bool running() const { return port_ > 0; }
  std::string url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(port_) + path; }
  void answer(const std::string& path, Answer a) {
    std::lock_guard lock(mutex_);
    answers_[path] = std::move(a);
  }
  int hits(const std::string& path) {
    std::lock_guard lock(mutex_);
    return hits_[path];
  }

 private:
  httplib::Server server_;
  int port_ = -1;
  std::thread thread_;
  std::mutex mutex_;
  std::map<std::string, Answer> answers_;
  std::map<std::string, int> hits_;
};

}  // namespace talvo::speech::testing

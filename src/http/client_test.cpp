#include "http/client.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <future>
#include <memory>
#include <string>

namespace talvo::http {
namespace {

using namespace std::chrono_literals;

// A loopback listener that accepts one connection and never answers it.
class SilentServer {
 public:
  SilentServer() {
    fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    EXPECT_EQ(::bind(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
    EXPECT_EQ(::listen(fd_, 1), 0);
    socklen_t len = sizeof a;
    ::getsockname(fd_, reinterpret_cast<sockaddr*>(&a), &len);
    port_ = ntohs(a.sin_port);
  }
  ~SilentServer() {
    if (peer_ >= 0) ::close(peer_);
    ::close(fd_);
  }
  std::string url() const { return "http://127.0.0.1:" + std::to_string(port_) + "/feed"; }
  // Blocks until the client has connected and sent its request head.
  void accept_request() {
    peer_ = ::accept(fd_, nullptr, nullptr);
    char buffer[4096];
    EXPECT_GT(::recv(peer_, buffer, sizeof buffer, 0), 0);
  }
  // Blocks until the client closes its side; true when it did.
  bool client_closed() {
    char buffer[256];
    return ::recv(peer_, buffer, sizeof buffer, 0) == 0;
  }

 private:
  int fd_ = -1;
  int peer_ = -1;
  int port_ = 0;
};

ClientOptions plain_http(std::shared_ptr<std::atomic<bool>> cancel) {
  ClientOptions options;
  options.https_only = false;
  options.use_proxy = false;
  // Far longer than any test run: only the cancel can end the request.
  options.total_timeout = std::chrono::hours(1);
  options.cancel = std::move(cancel);
  return options;
}

TEST(ClientCancel, ARequestInFlightGivesUpAndClosesItsConnection) {
  SilentServer server;
  auto cancel = std::make_shared<std::atomic<bool>>(false);
  const Client client(plain_http(cancel));
  auto sent = std::async(std::launch::async, [&] { return client.send({"GET", server.url(), {}, {}}); });
  server.accept_request();
  cancel->store(true);
  EXPECT_TRUE(server.client_closed());
  const auto result = sent.get();
  ASSERT_FALSE(result.has_value());
  EXPECT_EQ(result.error(), SendFailure::transport);
}

TEST(ClientCancel, ARequestAfterTheCancelIsNotSent) {
  // Were the request sent, the silent server would hold it for the hour.
  SilentServer server;
  auto cancel = std::make_shared<std::atomic<bool>>(true);
  const Client client(plain_http(cancel));
  const auto result = client.send({"GET", server.url(), {}, {}});
  ASSERT_FALSE(result.has_value());
  EXPECT_EQ(result.error(), SendFailure::transport);
}

}  // namespace
}  // namespace talvo::http

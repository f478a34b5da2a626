#include "transcription/api_client.h"

#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <fstream>
#include <thread>

#include "transcription/api_origin.h"
#include "transcription/testing/stand_in_service.h"

namespace talvo::transcription {
namespace {

using testing::stand_in_service;

// Each test runs in its own process under CTest, so the environment it sets
// reaches no other test.
void set_env(const char* name, const std::optional<std::string>& value) {
  // An absent value removes the variable, so getenv gives null and not an empty text. The 1 lets a
  // later row overwrite what an earlier one set.
  if (value) {
    ::setenv(name, value->c_str(), 1);
  } else {
    ::unsetenv(name);
  }
}

TEST(ApiClientFromEnv, ChecksTheOriginThenTheSignInSettings) {
  // Both variables point into a fresh folder, so nothing looked up through them comes from the
  // home of whoever runs the test.
  auto data = auth::testing::fresh_folder("home");
  set_env("HOME", data.string());
  set_env("XDG_DATA_HOME", (data / "share").string());
  // Each failing row has a single bad or absent setting, so its text shows which check refused it.
  // The localhost row fails because plain http needs an IP literal, not a name.
  struct Case {
    std::optional<std::string> api, issuer, client_id;
    std::string result;  // the origin, or the error's text
    bool ok;
  } cases[] = {
      {"HTTPS://Api.Example.com:443/", "https://issuer.example.com", "talvo-desktop", "https://api.example.com", true},
      {"http://127.0.0.1:8080", "https://issuer.example.com", "talvo-desktop", "http://127.0.0.1:8080", true},
      {std::nullopt, "https://issuer.example.com", "talvo-desktop", "Set TALVO_API_URL to the Talvo API.", false},
      {"http://localhost:8080", "https://issuer.example.com", "talvo-desktop",
       "TALVO_API_URL requires HTTPS, except for a loopback IP during local development.", false},
      {"https://api.example.com", std::nullopt, "talvo-desktop",
       "Set TALVO_CLERK_ISSUER to your Clerk Frontend API URL for sign-in.", false},
  };
  for (const auto& c : cases) {
    // All three are set or removed in each round, so no row inherits a value from the one before.
    set_env("TALVO_API_URL", c.api);
    set_env("TALVO_CLERK_ISSUER", c.issuer);
    set_env("TALVO_CLERK_CLIENT_ID", c.client_id);
    auto client = ApiClient::from_env();
    ASSERT_EQ(client.has_value(), c.ok) << c.api.value_or("(unset)");
    if (client) {
      EXPECT_EQ((*client)->api_origin(), c.result);
      EXPECT_EQ((*client)->auth()->api_origin(), c.result) << "sign-in is bound to the same origin";
      EXPECT_EQ((*client)->url("/v1/session"), c.result + "/v1/session");
    } else {
      EXPECT_EQ(client.error().message(), c.result);
    }
  }
}

// tinyproxy on a free loopback port, logging every connection it makes.
class Tinyproxy {
 public:
  // Writes the configuration, starts the server and waits until it accepts connections, at most
  // 200 tries with 10 ms between them, about 2 seconds. The constructor reports no failure itself,
  // so a test must check listening() first.
  Tinyproxy() {
    folder_ = auth::testing::fresh_folder("proxy");
    port_ = free_port();
    // The temporary stream is closed at the end of this statement, so the whole configuration is
    // on disk before tinyproxy reads it.
    std::ofstream(folder_ / "tinyproxy.conf") << "Port " << port_ << "\nListen 127.0.0.1\nTimeout 30\n"
                                              << "LogLevel Connect\nLogFile \"" << (folder_ / "log").string()
                                              << "\"\nAllow 127.0.0.1\n";
    // With -d tinyproxy stays in the foreground, so the child is the server itself and not a
    // launcher that exits.
    child_.start({"/usr/bin/tinyproxy", "-d", "-c", (folder_ / "tinyproxy.conf").string()}, {}, false);
    for (int i = 0; i < 200 && !listening(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  // Probes by opening a real connection and closing it without sending a request.
  bool listening() const {
    int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(static_cast<std::uint16_t>(port_));
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bool ok = ::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
    ::close(fd);
    return ok;
  }
  std::string address() const { return "http://127.0.0.1:" + std::to_string(port_); }
  // Reads the whole file again on each call; a log that does not exist yet gives an empty text.
  std::string log() const {
    std::ifstream in(folder_ / "log");
    return std::string(std::istreambuf_iterator<char>(in), {});
  }

 private:
  // Binds to port 0, which makes the kernel pick a free port, and reads the choice back with
  // getsockname. The socket is closed before returning so that tinyproxy can bind the same port.
  static int free_port() {
    int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
    socklen_t len = sizeof a;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
    ::close(fd);
    return ntohs(a.sin_port);
  }

  std::filesystem::path folder_;
  int port_ = 0;
  auth::testing::Child child_;
};

class ApiClientProxy : public testing::ServiceTest {};

TEST_F(ApiClientProxy, ALoopbackOriginBypassesTheProxyAndAnyOtherGoesThroughIt) {
  Tinyproxy proxy;
  ASSERT_TRUE(proxy.listening()) << "tinyproxy did not start (scripts/install-deps installs it)";
  set_env("HTTPS_PROXY", proxy.address());
  const std::string port = std::to_string(stand_in_service().https_port);

  auto loopback = ApiClient::create(*api_origin_from("https://127.0.0.1:" + port), client_);
  ASSERT_TRUE(loopback.has_value());
  auto direct = (*loopback)->session_status();
  EXPECT_TRUE(direct.has_value()) << direct.error().full();
  // The probes of listening() also reach the proxy, so the log need not be empty; only a request
  // line would show that the client used it.
  EXPECT_EQ(proxy.log().find("Request (file descriptor"), std::string::npos) << proxy.log();

  // Same service and port as before: only the host's spelling differs, so it alone decides the
  // route.
  auto named = ApiClient::create(*api_origin_from("https://localhost:" + port), client_);
  ASSERT_TRUE(named.has_value());
  auto proxied = (*named)->session_status();
  EXPECT_TRUE(proxied.has_value()) << proxied.error().full();
  // For https a proxy is asked for a tunnel with CONNECT, which names the host and port in clear
  // text.
  EXPECT_NE(proxy.log().find("CONNECT localhost:" + port), std::string::npos) << proxy.log();
  auto got = stand_in_service().received();
  // One direct and one tunnelled request, so the second got through the proxy to the service.
  ASSERT_EQ(got.size(), 2u);
  for (const auto& r : got) EXPECT_EQ(r.alpn, "http/1.1") << "only HTTP/1.1 is offered, though the service prefers h2";
  set_env("HTTPS_PROXY", std::nullopt);
}

}  // namespace
}  // namespace talvo::transcription

/*
 * Drives the real listener over loopback sockets. Wait runs serve_sign_in_callback on a second
 * thread while the test plays the browser through round_trip, or through a bare socket that sends
 * nothing. Requests that must be ignored share one Wait, which has to be still running after each;
 * requests that settle the sign-in get a new Wait each. When a code is accepted, the test itself
 * must send the final page, because the browser side reads until the connection closes.
 */
#include "auth/callback.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <future>
#include <thread>

namespace talvo::auth {
namespace {

using namespace std::chrono_literals;
constexpr std::string_view kIssuer = "https://clerk.example.com";
// Holds a plus, a slash and a two-byte letter, so a listener that compared the state without
// decoding it would fail.
const std::string kState = "s+t/\xC3\xA4";       // sent percent-encoded
const std::string kStateQuery = "s%2Bt%2F%C3%A4";

// Succeeds as soon as the listening socket has queued the connection, even if the serving thread
// has not accepted it yet.
Socket connect_to(std::uint16_t port) {
  Socket s(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  addr.sin_port = htons(port);
  EXPECT_EQ(::connect(s.fd(), reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
  return s;
}

// Sends the bytes (closing the sending side when asked) and reads the whole reply.
std::string round_trip(std::uint16_t port, const std::string& request, bool close_after = false) {
  Socket s = connect_to(port);
  EXPECT_EQ(::send(s.fd(), request.data(), request.size(), MSG_NOSIGNAL), static_cast<ssize_t>(request.size()));
  // Ends the listener's receive with 0 at once; otherwise an unfinished head would be refused only
  // after the five-second timeout.
  if (close_after) ::shutdown(s.fd(), SHUT_WR);
  std::string reply;
  char buf[4096];
  ssize_t n;
  while ((n = ::recv(s.fd(), buf, sizeof buf, 0)) > 0) reply.append(buf, static_cast<std::size_t>(n));
  return reply;
}

std::string status_of(const std::string& reply) { return reply.substr(0, reply.find("\r\n")); }

std::string get(const std::string& target) { return "GET " + target + " HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n"; }

// A listener being served in the background. The thread uses this object's listener and cancel
// flag through the captured pointer, so the object must stay in place until the thread has ended.
struct Wait {
  CallbackListener listener;
  std::atomic<bool> cancel{false};
  std::future<AuthResult<SignInCallback>> result;

  explicit Wait(bool require_iss = false, std::chrono::steady_clock::duration within = 20s) {
    auto bound = bind_callback_listener();
    EXPECT_TRUE(bound.has_value());
    listener = std::move(*bound);
    auto deadline = std::chrono::steady_clock::now() + within;
    result = std::async(std::launch::async, [this, require_iss, deadline] {
      return serve_sign_in_callback(listener, kState, kIssuer, require_iss, cancel, deadline);
    });
  }
  ~Wait() {
    // Set before waiting, or a test that leaves early would hang here until the deadline, 20
    // seconds by default.
    cancel = true;
    // The future is no longer valid once a test has called get(), and waiting on it then is not
    // allowed.
    if (result.valid()) result.wait();
  }
};

TEST(CallbackListener, AnswersAndIgnoresEverythingButTheValidCallback) {
  Wait wait;
  const std::uint16_t port = wait.listener.port;
  struct Case {
    std::string request;
    bool close_after;
    std::string status;
  } cases[] = {
      {get("/favicon.ico"), false, "HTTP/1.1 404 Not Found"},
      {get("/other?state=" + kStateQuery + "&code=c"), false, "HTTP/1.1 404 Not Found"},
      {"POST /callback?state=" + kStateQuery + "&code=c HTTP/1.1\r\n\r\n", false, "HTTP/1.1 400 Bad Request"},
      {"get /callback?state=" + kStateQuery + "&code=c HTTP/1.1\r\n\r\n", false, "HTTP/1.1 400 Bad Request"},
      {"GET /callback?state=" + kStateQuery + "&code=c HTTP/2\r\n\r\n", false, "HTTP/1.1 400 Bad Request"},
      {"GET  /callback?state=" + kStateQuery + "&code=c HTTP/1.1\r\n\r\n", false, "HTTP/1.1 400 Bad Request"},
      {"GET callback HTTP/1.1\r\n\r\n", false, "HTTP/1.1 400 Bad Request"},
      {get("/callback?state=wrong&code=c"), false, "HTTP/1.1 400 Bad Request"},
      {get("/callback?code=c"), false, "HTTP/1.1 400 Bad Request"},
      {get("/callback?state=" + kStateQuery + "&state=" + kStateQuery + "&code=c"), false, "HTTP/1.1 400 Bad Request"},
      {get("/callback?state=" + kStateQuery + "&code=\xFF"), false, "HTTP/1.1 400 Bad Request"},
      {"GET /callback?" + std::string(8193 - 14, 'a'), false, "HTTP/1.1 400 Bad Request"},
      {"GET /callback?state=" + kStateQuery + "&code=c HTTP/1.1\r\n", true, "HTTP/1.1 400 Bad Request"},
  };
  // The oversized case is 14 bytes of "GET /callback?" plus 8179 letters, 8193 in all, one over
  // the limit. The last case stops before the blank line and closes its sending side.
  for (const auto& c : cases) {
    std::string reply = round_trip(port, c.request, c.close_after);
    EXPECT_EQ(status_of(reply), c.status) << c.request.substr(0, 60);
    EXPECT_TRUE(reply.ends_with(kFailurePage));
    // A timeout after waiting zero seconds means that the serving thread has not returned, so the
    // request was answered without ending the attempt.
    EXPECT_EQ(wait.result.wait_for(0s), std::future_status::timeout) << "the wait ended on " << c.request.substr(0, 60);
  }
  // A head of exactly 8192 bytes is still read.
  std::string request = get("/callback?state=" + kStateQuery + "&code=a+b%21&extra=1");
  // Adds a padding header just before the blank line. Its name and line end take 9 bytes, so the
  // filler is 8192 minus the present size minus 9.
  request.insert(request.size() - 2, "X-Pad: " + std::string(8192 - request.size() - 9, 'p') + "\r\n");
  ASSERT_EQ(request.size(), 8192u);
  // On its own thread because round_trip returns only after callback_reply has answered and
  // closed, which happens further down.
  auto browser = std::async(std::launch::async, [&] { return round_trip(port, request); });
  auto callback = wait.result.get();
  ASSERT_TRUE(callback.has_value()) << callback.error().message();
  // The code arrives form-decoded: the plus is a space and %21 an exclamation mark. The unknown
  // parameter "extra" does no harm.
  EXPECT_EQ(callback->code, "a b!");
  callback_reply(std::move(*callback), true);
  EXPECT_EQ(browser.get(), callback_response("200 OK", kSuccessPage));
}

// With the right state, each request ends the wait with either a code or one particular error. The
// issuer cases cover present and absent, required and not, and a trailing slash that makes the
// issuer differ.
TEST(CallbackListener, DefinitiveAnswersEndTheWait) {
  const std::string s = "/callback?state=" + kStateQuery;
  const std::string iss = "&iss=" + std::string("https%3A%2F%2Fclerk.example.com");
  struct Case {
    bool require_iss;
    std::string target;
    std::string expected;
  } cases[] = {
      {false, s + "&code=c", "code c"},
      {true, s + "&code=c" + iss, "code c"},
      {false, s + "&code=c" + iss, "code c"},
      {true, s + "&code=c", "Sign-in could not be verified: the sign-in response came from an unexpected issuer."},
      {false, s + "&code=c&iss=https%3A%2F%2Fclerk.example.com%2F",
       "Sign-in could not be verified: the sign-in response came from an unexpected issuer."},
      {false, s + "&code=c&error=access_denied", "Sign-in could not be verified: the sign-in response is ambiguous."},
      {false, s + "&error=access_denied&error_description=no", "Sign-in was declined in the browser."},
      {false, s + "&error=server_error", "Sign-in could not be verified: the sign-in service did not grant access."},
      {false, s + "&code=", "Sign-in could not be verified: the sign-in response had no authorization code."},
      {false, s, "Sign-in could not be verified: the sign-in response had no authorization code."},
  };
  for (const auto& c : cases) {
    Wait wait(c.require_iss);
    auto browser = std::async(std::launch::async, [&] { return round_trip(wait.listener.port, get(c.target)); });
    auto result = wait.result.get();
    if (result) {
      EXPECT_EQ("code " + result->code, c.expected) << c.target;
      // Replying with failure lets every case expect the same page below. Without a reply the
      // connection would stay open in result, and browser.get() would not return.
      callback_reply(std::move(*result), false);
    } else {
      EXPECT_EQ(result.error().message(), c.expected) << c.target;
    }
    EXPECT_EQ(browser.get(), callback_response("400 Bad Request", kFailurePage)) << c.target;
  }
}

TEST(CallbackListener, EndsOnCancelAndAtTheDeadline) {
  {
    Wait wait;
    // Gives the serving thread time to be in its polling loop, so that the cancel meets a wait
    // already under way.
    std::this_thread::sleep_for(100ms);
    auto start = std::chrono::steady_clock::now();
    wait.cancel = true;
    auto result = wait.result.get();
    // The loop polls every 50 ms; the wider bound leaves room for a busy machine.
    EXPECT_LT(std::chrono::steady_clock::now() - start, 500ms);
    ASSERT_FALSE(result.has_value());
    EXPECT_EQ(auth_error_of(result.error()), AuthError::cancelled());
  }
  {
    // No client connects here, so only the deadline can end the wait.
    Wait wait(false, 150ms);
    auto result = wait.result.get();
    ASSERT_FALSE(result.has_value());
    EXPECT_EQ(result.error().message(), "Sign-in timed out. Click Sign in to try again.");
  }
}

// Connections are served one after another, so a client that sends nothing holds up the next until
// the receive timeout expires. It must then get its 400, and a valid callback must still succeed.
TEST(CallbackListener, ASilentClientIsAnsweredAfterFiveSecondsAndTheWaitGoesOn) {
  Wait wait;
  Socket silent = connect_to(wait.listener.port);
  auto start = std::chrono::steady_clock::now();
  std::string reply;
  char buf[4096];
  ssize_t n;
  while ((n = ::recv(silent.fd(), buf, sizeof buf, 0)) > 0) reply.append(buf, static_cast<std::size_t>(n));
  // Slightly under five seconds, because the listener may have accepted the connection before
  // start was taken.
  EXPECT_GE(std::chrono::steady_clock::now() - start, 4900ms);
  EXPECT_EQ(status_of(reply), "HTTP/1.1 400 Bad Request");
  auto browser = std::async(std::launch::async,
                            [&] { return round_trip(wait.listener.port, get("/callback?state=" + kStateQuery + "&code=z")); });
  auto result = wait.result.get();
  ASSERT_TRUE(result.has_value());
  callback_reply(std::move(*result), true);
  EXPECT_EQ(status_of(browser.get()), "HTTP/1.1 200 OK");
}

// The head is written out in full, so a header that is changed, moved or dropped fails here. Only
// the length is computed, from the page itself.
TEST(CallbackListener, ResponsesHaveTheFixedHead) {
  EXPECT_EQ(callback_response("200 OK", kSuccessPage),
            "HTTP/1.1 200 OK\r\nContent-Type: text/html; charset=utf-8\r\nContent-Length: " +
                std::to_string(kSuccessPage.size()) +
                "\r\nCache-Control: no-store\r\nContent-Security-Policy: default-src 'none'\r\n"
                "Referrer-Policy: no-referrer\r\nX-Content-Type-Options: nosniff\r\nConnection: close\r\n\r\n" +
                std::string(kSuccessPage));
}

}  // namespace
}  // namespace talvo::auth

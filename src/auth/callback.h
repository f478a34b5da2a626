#pragma once
// The one-shot loopback listener that receives the identity provider's
// redirect: it ignores and answers everything that is not the expected
// callback, and hands the code and the open browser connection on.

#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "auth/auth_error.h"

namespace talvo::auth {

// An owned socket, closed on destruction.
class Socket {
 public:
  Socket() = default;
  explicit Socket(int fd) : fd_(fd) {}
  Socket(Socket&& o) noexcept : fd_(std::exchange(o.fd_, -1)) {}
  Socket& operator=(Socket&& o) noexcept;
  ~Socket();
  int fd() const { return fd_; }
  void close();

 private:
  int fd_ = -1;
};

struct CallbackListener {
  Socket socket;
  std::uint16_t port = 0;
};

struct SignInCallback {
  std::string code;
  Socket connection;
};

inline constexpr std::string_view kSuccessPage =
    "<!doctype html><meta charset=\"utf-8\"><title>Talvo</title><p>Signed in to Talvo. You can close this tab.</p>";
inline constexpr std::string_view kFailurePage =
    "<!doctype html><meta charset=\"utf-8\"><title>Talvo</title><p>Talvo sign-in did not complete. Return to Talvo "
    "and try again.</p>";

AuthResult<CallbackListener> bind_callback_listener();

// Waits for the valid callback; `cancel` is read, never written.
AuthResult<SignInCallback> serve_sign_in_callback(const CallbackListener& listener, std::string_view expected_state,
                                                  std::string_view expected_issuer, bool require_iss,
                                                  const std::atomic<bool>& cancel,
                                                  std::chrono::steady_clock::time_point deadline);

// The final page: success (200) or failure (400); closes the connection.
void callback_reply(SignInCallback callback, bool ok);

// The full response text for a status line and body.
std::string callback_response(std::string_view status, std::string_view body);

}  // namespace talvo::auth

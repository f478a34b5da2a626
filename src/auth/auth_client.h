#pragma once
// The sign-in client of the process: bearer tokens for the service (refreshed
// and rotated as needed), the signed-in account, sign-out, and browser sign-in.
// Shared by reference count; every operation may block on the network or the
// secret store, so callers run them on worker threads.

#include <chrono>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "auth/auth_error.h"
#include "auth/browser.h"
#include "auth/cancel_flag.h"
#include "auth/config.h"
#include "auth/discovery.h"
#include "auth/issuer_http.h"
#include "auth/session_store.h"
#include "auth/tokens.h"

namespace talvo::auth {

// The signed-in session of this process. Holds tokens: never logged.
struct Session {
  std::string subject;
  std::string nonce;
  std::string refresh_token;
  std::optional<std::string> access_token;
  std::chrono::steady_clock::time_point access_expires_at{};
};

inline constexpr std::chrono::seconds kTokenMargin{60};
inline constexpr std::chrono::seconds kDefaultTokenLifetime{300};
inline constexpr std::chrono::seconds kSignInWait{300};

// SHA-256 (hex) of "talvo-session-v1\n" + issuer + "\n" + client id + "\n" + service origin.
std::string session_key(const ClerkConfig& config);
// "abcde…wxyz" for long accounts, "…xyz" otherwise.
std::string short_account_id(std::string_view account);

class AuthClient {
 public:
  using Clock = std::function<std::chrono::steady_clock::time_point()>;

  // The lock file lives in the application's data folder.
  static AuthResult<std::shared_ptr<AuthClient>> create(const ClerkConfig& config);
  // `data_dir` is the application's data folder (or why it is unknown); it holds the lock file.
  static AuthResult<std::shared_ptr<AuthClient>> create(
      const ClerkConfig& config, const std::expected<std::filesystem::path, base::Error>& data_dir);
  // With a given store (the keyring store in the program).
  static AuthResult<std::shared_ptr<AuthClient>> create(const ClerkConfig& config,
                                                        std::unique_ptr<SessionStore> store);

  // A bearer token for one request. `account` belongs to the caller's piece of
  // work: filled with the signed-in account on first use, compared afterwards.
  AuthResult<std::string> access_token(std::optional<std::string>& account);
  // The service refused this token: drop it unless another one is cached already.
  void discard_access_token(std::string_view token);
  AuthResult<std::optional<std::string>> stored_account();
  // Sign-out, local part: the removed session, if there was one.
  AuthResult<std::optional<Session>> forget_session();
  // Sign-out, server part: tells the service to end the session.
  AuthResult<void> logout_on_server(Session session);
  AuthResult<std::string> store_session(const CancelFlag& cancel, SignInTokens tokens);
  AuthResult<std::shared_ptr<const DiscoveredIssuer>> discovery();
  // Takes the storage's lock between Talvo processes (kept for this client's
  // life), as every sign-in step does first; fails while another process holds it.
  AuthResult<void> lock_session_storage() { return store_->lock(); }
  // The whole browser sign-in; the result is the signed-in account.
  AuthResult<std::string> sign_in(const CancelFlag& cancel, const Presenter& presenter);

  const std::string& issuer() const { return issuer_; }
  const std::string& client_id() const { return client_id_; }
  const std::string& api_origin() const { return api_origin_; }

  // Tests shorten the browser wait and move the clock of token expiry.
  void set_sign_in_wait(std::chrono::steady_clock::duration wait) { sign_in_wait_ = wait; }
  void set_clock(Clock clock) { clock_ = std::move(clock); }

  AuthClient(std::string issuer, std::string client_id, std::string api_origin, SignInHttpClient issuer_http,
             SignInHttpClient api_http, std::unique_ptr<SessionStore> store);

 private:
  AuthResult<void> load_session();                      // session lock held
  AuthResult<void> persist_session(const Session& s);  // session lock held
  std::chrono::steady_clock::time_point now() const { return clock_(); }
  std::chrono::steady_clock::time_point expiry(const TokenGrant& grant) const;
  void end_attempt(const CancelFlag& cancel);

  std::string issuer_;
  std::string client_id_;
  std::string api_origin_;
  SignInHttpClient issuer_http_;
  SignInHttpClient api_http_;
  std::chrono::steady_clock::duration sign_in_wait_ = kSignInWait;
  std::unique_ptr<SessionStore> store_;
  Clock clock_ = [] { return std::chrono::steady_clock::now(); };

  std::mutex refresh_lock_;
  std::mutex session_lock_;
  std::optional<Session> session_;
  bool loaded_ = false;
  std::uint64_t generation_ = 0;
  std::optional<CancelFlag> current_attempt_;

  std::mutex discovery_lock_;
  std::shared_ptr<const DiscoveredIssuer> discovery_;
};

}  // namespace talvo::auth

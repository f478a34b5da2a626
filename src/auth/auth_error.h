#pragma once
// The error value of everything that concerns sign-in. Each variant shows one
// fixed sentence, or its carried sentence, or a wrapped lower-case phrase.
// Carried inside base::Error, so callers test `err.is<AuthError>()` and read
// `err.find<AuthError>()->kind()`.

#include <expected>
#include <string>
#include <string_view>

#include "base/error.h"

namespace talvo::auth {

class AuthError {
 public:
  enum class Kind {
    SignedOut,
    SignInExpired,
    SessionExpired,
    AccountChanged,
    Cancelled,
    TimedOut,
    Denied,
    Browser,
    Network,
    Storage,
    Config,
    Protocol,
  };

  static AuthError signed_out() { return AuthError(Kind::SignedOut); }
  static AuthError sign_in_expired() { return AuthError(Kind::SignInExpired); }
  static AuthError session_expired() { return AuthError(Kind::SessionExpired); }
  static AuthError account_changed() { return AuthError(Kind::AccountChanged); }
  static AuthError cancelled() { return AuthError(Kind::Cancelled); }
  static AuthError timed_out() { return AuthError(Kind::TimedOut); }
  static AuthError denied() { return AuthError(Kind::Denied); }
  static AuthError browser() { return AuthError(Kind::Browser); }
  static AuthError network() { return AuthError(Kind::Network); }
  static AuthError storage(std::string sentence) { return AuthError(Kind::Storage, std::move(sentence)); }
  static AuthError config(std::string sentence) { return AuthError(Kind::Config, std::move(sentence)); }
  static AuthError protocol(std::string phrase) { return AuthError(Kind::Protocol, std::move(phrase)); }

  Kind kind() const { return kind_; }
  // The carried sentence or phrase; empty for the variants without one.
  const std::string& text() const { return text_; }
  // What the user reads.
  std::string message() const;
  // The variant's name, the diagnostic form.
  std::string_view name() const;

  bool operator==(const AuthError&) const = default;

 private:
  explicit AuthError(Kind kind, std::string text = {}) : kind_(kind), text_(std::move(text)) {}

  Kind kind_;
  std::string text_;
};

// The AuthError inside a base::Error made by fail(); a bare error counts as a
// storage failure with its own text.
AuthError auth_error_of(const base::Error& error);

template <class T>
using AuthResult = std::expected<T, base::Error>;

inline std::unexpected<base::Error> fail(AuthError e) { return std::unexpected(base::Error::of(std::move(e))); }
// An answer that breaks the sign-in protocol, described by `phrase`.
inline std::unexpected<base::Error> fail_protocol(std::string_view phrase) {
  return fail(AuthError::protocol(std::string(phrase)));
}

}  // namespace talvo::auth

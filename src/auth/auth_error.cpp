/*
 * Turns an AuthError's kind and carried text into the sentence a user reads and into a short name
 * for diagnostics, and gets an AuthError back out of a general base::Error. Both switches list
 * every kind and have no default, so a compiler can warn when a new kind is left out.
 */
#include "auth/auth_error.h"

namespace talvo::auth {

std::string AuthError::message() const {
  switch (kind_) {
    case Kind::SignedOut:
      return "Sign in to Talvo to continue.";
    case Kind::SignInExpired:
      return "Your Talvo sign-in expired. Sign in again.";
    case Kind::SessionExpired:
      return "Talvo did not accept your session. Retry, or sign in again.";
    case Kind::AccountChanged:
      return "This recording belongs to another account. Make a new recording.";
    case Kind::Cancelled:
      return "Sign-in cancelled.";
    case Kind::TimedOut:
      return "Sign-in timed out. Click Sign in to try again.";
    case Kind::Denied:
      return "Sign-in was declined in the browser.";
    case Kind::Browser:
      return "Could not open your browser to sign in.";
    case Kind::Network:
      return "Could not reach the Talvo sign-in service. Check your connection and retry.";
    // These two carry a whole sentence, shown unchanged; Protocol carries a phrase, so "c" reads
    // "Sign-in could not be verified: c.".
    case Kind::Storage:
    case Kind::Config:
      return text_;
    case Kind::Protocol:
      return "Sign-in could not be verified: " + text_ + ".";
  }
  // Reached only by a value outside the enumeration.
  return text_;
}

std::string_view AuthError::name() const {
  switch (kind_) {
    case Kind::SignedOut: return "SignedOut";
    case Kind::SignInExpired: return "SignInExpired";
    case Kind::SessionExpired: return "SessionExpired";
    case Kind::AccountChanged: return "AccountChanged";
    case Kind::Cancelled: return "Cancelled";
    case Kind::TimedOut: return "TimedOut";
    case Kind::Denied: return "Denied";
    case Kind::Browser: return "Browser";
    case Kind::Network: return "Network";
    case Kind::Storage: return "Storage";
    case Kind::Config: return "Config";
    case Kind::Protocol: return "Protocol";
  }
  return "Unknown";
}

AuthError auth_error_of(const base::Error& error) {
  if (const AuthError* e = error.find<AuthError>()) return *e;
  // Storage shows its text without a prefix, so the message of the other error reaches the user
  // unaltered.
  return AuthError::storage(error.message());
}

}  // namespace talvo::auth

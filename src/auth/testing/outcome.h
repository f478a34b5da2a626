#pragma once
// What a result failed with, safe to ask of a result that unexpectedly succeeded.

#include <string>

#include "auth/auth_error.h"

namespace talvo::auth::testing {

template <class T>
std::string failure_text(const AuthResult<T>& r) {
  return r ? std::string("(no failure)") : r.error().message();
}

template <class T>
AuthError failure_of(const AuthResult<T>& r) {
  return r ? AuthError::config("(no failure)") : auth_error_of(r.error());
}

}  // namespace talvo::auth::testing

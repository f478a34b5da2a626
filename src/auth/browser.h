#pragma once
// Opening https pages in the user's browser, and the two presenters of the
// sign-in address.

#include <functional>
#include <string_view>

#include "auth/auth_error.h"

namespace talvo::auth {

// Called once per sign-in attempt with the authorization address.
using Presenter = std::function<AuthResult<void>(std::string_view address)>;

// Opens an https address (no other is handed on) through the desktop's link
// opener, and fails when the opener can't start or ends in failure. It waits
// for the opener, which hands the address on and ends at once, but not for a
// browser: an opener still running after a while is taken to have opened one.
AuthResult<void> open_in_browser(std::string_view address);
// The command line's presenter: opens the browser or prints the address.
AuthResult<void> show_sign_in_url(std::string_view address);
// The windowed application's presenter.
AuthResult<void> present_in_browser(std::string_view address);

}  // namespace talvo::auth

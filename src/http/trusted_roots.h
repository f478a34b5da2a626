#pragma once
// The root certificates that TLS connections trust, in PEM form. They are built
// into the program from the system's certificate bundle at build time, so no
// file or variable read at run time can widen what the program trusts.

#include <string>

namespace talvo::http {

std::string trusted_roots_pem();

}  // namespace talvo::http

#pragma once
// The account scope: which signed-in account (at which service and issuer) a
// stored record belongs to.

#include <optional>
#include <string>

namespace talvo::latency {

// None when there is no account id or TALVO_API_URL is not set; otherwise 64
// lower-case hexadecimal digits of SHA-256 over "clerk", the service origin
// without trailing "/", the issuer, the client id and the account id, each
// separated by a NUL character.
std::optional<std::string> account_scope(const std::optional<std::string>& account_id);

}  // namespace talvo::latency

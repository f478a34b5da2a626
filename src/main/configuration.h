#pragma once
// The service configuration in the process environment: TALVO_API_URL,
// TALVO_CLERK_ISSUER and TALVO_CLERK_CLIENT_ID come either all from the
// environment, all from a .env file that names the service, or all from the
// built-in defaults. Settled once, before any other thread starts.

#include <array>
#include <filesystem>
#include <string_view>
#include <utility>

namespace talvo::main {

inline constexpr std::array<std::string_view, 3> kConfigNames{"TALVO_API_URL", "TALVO_CLERK_ISSUER",
                                                              "TALVO_CLERK_CLIENT_ID"};

// The deployment's service origin, sign-in issuer and public client id.
inline constexpr std::array<std::pair<std::string_view, std::string_view>, 3> kBuiltInConfig{{
    {"TALVO_API_URL", "https://api.talvo.chat"},
    {"TALVO_CLERK_ISSUER", "https://clerk.talvo.chat"},
    {"TALVO_CLERK_CLIENT_ID", "Tv7Qm2LxP9aRk4Zs"},
}};

// Changes nothing when TALVO_API_URL is present (also when empty); otherwise
// replaces the three variables with those of the .env found from `start`
// when it defines TALVO_API_URL, else with the built-in defaults.
void settle_configuration(const std::filesystem::path& start);

}  // namespace talvo::main

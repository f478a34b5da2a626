#pragma once
// A home in which the talvo program shows its window as a signed-out user
// sees it once setup is done (or at its first start), the same at every run:
// a data folder of its own holding a finished setup in the chosen theme, service addresses at
// which nothing listens, and the tests' private secret store, which holds no
// sign-in. A tooling run and the real window started in the same home show
// the same state.

#include <filesystem>
#include <map>
#include <optional>
#include <string>

#include "auth/testing/stand_in_peers.h"
#include "base/testing/data_home.h"
#include "history/settings.h"
#include "main/testing/finished_setup.h"

namespace talvo::main::testing {

class SignedOutHome {
 public:
  // `setup_done`: setup was finished in an earlier run; without it the data
  // folder is a new installation's, empty.
  explicit SignedOutHome(history::Theme theme = history::Theme::light, bool setup_done = true) {
    auth::testing::secret_service();
    if (setup_done) write_finished_setup(home_.data_dir(), theme);
    std::filesystem::create_directories(runtime_dir());
    std::filesystem::permissions(runtime_dir(), std::filesystem::perms::owner_all);
  }

  // What the program's environment changes: the rest is the test's.
  std::map<std::string, std::optional<std::string>> env() const {
    return {{"XDG_CONFIG_HOME", (root() / "config").string()},
            {"XDG_RUNTIME_DIR", runtime_dir().string()},
            {"XAUTHORITY", (root() / "Xauthority").string()},
            {"TALVO_API_URL", "http://127.0.0.1:9"},
            {"TALVO_CLERK_ISSUER", "https://127.0.0.1:9"},
            {"TALVO_CLERK_CLIENT_ID", "talvo-test"}};
  }
  const std::filesystem::path& root() const { return home_.root(); }
  std::filesystem::path data_dir() const { return home_.data_dir(); }
  // A session's own runtime folder, holding no display's socket.
  std::filesystem::path runtime_dir() const { return root() / "runtime"; }

 private:
  base::testing::DataHome home_;
};

}  // namespace talvo::main::testing

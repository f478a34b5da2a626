#pragma once
// Test helper: HOME and XDG_DATA_HOME pointing into a fresh folder for one
// scope, so the application's data folder is <root>/data/talvo.

#include <filesystem>

#include "base/testing/scoped_env.h"
#include "base/testing/temp_dir.h"

namespace base::testing {

class DataHome {
 public:
  DataHome()
      : dir_("data"), home_("HOME", dir_.path().string()), data_("XDG_DATA_HOME", (dir_.path() / "data").string()) {}

  std::filesystem::path data_dir() const { return dir_.path() / "data" / "talvo"; }
  const std::filesystem::path& root() const { return dir_.path(); }

 private:
  TempDir dir_;
  ScopedEnv home_;
  ScopedEnv data_;
};

}  // namespace base::testing

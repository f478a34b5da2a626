#pragma once
// An installation made by the framework: a folder holding the marker file
// "talvo-install.json", {"version":"1.4.2","executable":"talvo"}, beside the
// program. Downloaded packages wait in its "packages" folder.

#include <expected>
#include <filesystem>
#include <string>

#include "base/error.h"

namespace talvo_update {

inline constexpr const char* kMarkerName = "talvo-install.json";

struct Installation {
  std::filesystem::path dir;
  std::string version;     // the installed version's text
  std::string executable;  // a file name in `dir`

  // Fails when `dir` holds no readable marker (the program was not installed this way).
  static std::expected<Installation, base::Error> read(const std::filesystem::path& dir);

  std::filesystem::path program() const { return dir / executable; }
  std::filesystem::path packages() const { return dir / "packages"; }
};

}  // namespace talvo_update

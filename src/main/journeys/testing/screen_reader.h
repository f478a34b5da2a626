#pragma once
// A screen reader's client of the desktop's accessibility services, kept
// running beside the application (screen_reader.py): each read() asks the
// application's whole tree afresh, as a screen reader reads a window.

#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>

#include "main/journeys/testing/accessibles.h"

namespace talvo::journeys::testing {

class ScreenReader {
 public:
  // Reads the application named `application` over the session bus at
  // `session_address`; its complaints go to `folder`/reader.err.
  ScreenReader(const std::string& application, const std::string& session_address,
               const std::filesystem::path& folder);
  ~ScreenReader();
  ScreenReader(const ScreenReader&) = delete;
  ScreenReader& operator=(const ScreenReader&) = delete;

  // The application's windows as they are now; none when the reader failed
  // (failure() then says why).
  std::optional<Screenful> read();
  std::string failure() const;

 private:
  std::optional<std::string> line(std::chrono::steady_clock::time_point deadline);

  pid_t pid_ = -1;
  int to_ = -1, from_ = -1;
  std::string buffered_;
  std::filesystem::path err_;
  std::string failure_;
};

}  // namespace talvo::journeys::testing

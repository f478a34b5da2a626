#pragma once
// A history as a finished setup leaves it, written before the program starts,
// for the tests of the main window's pages: without it a first start opens
// the setup flow over the whole window. The theme is the one chosen then.

#include <filesystem>
#include <fstream>

#include "history/saved.h"

namespace talvo::main::testing {

inline void write_finished_setup(const std::filesystem::path& data_dir, history::Theme theme = history::Theme::light) {
  history::Saved saved = history::Saved::new_installation();
  saved.setup.status = history::SetupStatus::complete;
  saved.theme = theme;
  std::filesystem::create_directories(data_dir);
  std::ofstream(data_dir / "history.json") << saved.to_json();
}

}  // namespace talvo::main::testing

#pragma once
// The Settings page's own state: the microphone list and its request. The
// view is `settings_page` (settings_page_view.cpp).

#include <cstdint>

#include "main_window/page_requests.h"

namespace talvo::main_window {

struct SettingsPage {
  MicList microphones;
  std::uint64_t mic_generation = 0;
  bool mic_loading = false;
};

}  // namespace talvo::main_window

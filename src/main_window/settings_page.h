#pragma once
// The Settings page's own state: the microphone list and its request, and the
// confirmation that turning "Save history" off waits for (it deletes every
// stored recording, so it takes two presses like the kit's other destructive
// actions). The view is `settings_page` (settings_page.cpp).

#include <cstdint>

#include "main_window/page_requests.h"

namespace talvo::main_window {

struct SettingsPage {
  MicList microphones;
  std::uint64_t mic_generation = 0;
  bool mic_loading = false;
  bool history_off_armed = false;  // "Save history" was pressed once while on
};

}  // namespace talvo::main_window

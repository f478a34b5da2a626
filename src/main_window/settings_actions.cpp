/*
 * Turns presses on the Settings page into requests through the controller link. Stored values are
 * not changed here: the view shows a new one once the link's facts carry it, and only the menu and
 * the microphone request keep state in the window.
 */
#include "main_window/main_window.h"

namespace talvo::main_window {

void MainWindow::refresh_microphones() {
  // The number must change before the request is built: an answer carrying an older generation is
  // not taken, and the list stays marked as loading.
  ++settings.mic_generation;
  settings.mic_loading = true;
  link->request(request::ListMicrophones{settings.mic_generation});
}

void MainWindow::toggle_microphone_menu() {
  if (mic_menu_open) {
    mic_menu_open = false;
    return;
  }
  if (link->store().loading) return;
  cancel_key_capture();
  mic_menu_open = true;
  refresh_microphones();
}

void MainWindow::set_theme(std::uint8_t theme) {
  const StoreFacts& store = link->store();
  if (store.loading || store.theme == theme) return;
  link->ask(Ask::SetTheme, theme);
}

void MainWindow::flip_sound(std::uint8_t which) {
  const StoreFacts& store = link->store();
  if (store.loading) return;
  sounds::Settings next = store.saved.sounds;
  // The request carries all three cues, so the other two are sent back as stored.
  if (which == 0) next.start_end = !next.start_end;
  if (which == 1) next.done = !next.done;
  if (which == 2) next.error = !next.error;
  link->request(request::SetSounds{next});
}

void MainWindow::press_save_history() {
  const StoreFacts& store = link->store();
  if (store.loading) return;
  // Turning it off also deletes every saved recording (the controller does both).
  link->request(request::SetSaveHistory{!store.saved.save_history});
}

void MainWindow::update_channel_handler(bool nightly) {
  if (link->controller().update_nightly != nightly) link->request(request::SetUpdateChannel{nightly});
}

}  // namespace talvo::main_window

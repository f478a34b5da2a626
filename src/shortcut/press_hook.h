#pragma once
// What starts at the very press of the push-to-talk shortcut, on the
// listener's thread, before the UI thread hears of the press: the program
// opens the microphone there, so that a busy UI thread loses no speech.
// Set once at start-up, before a listener runs.

namespace talvo::shortcut {

using PressHook = void (*)();

void set_press_hook(PressHook hook);

// Called by the listeners just before they send a push-to-talk press.
void run_press_hook();

}  // namespace talvo::shortcut

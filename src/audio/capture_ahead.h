#pragma once
// The microphone opened at the very press of the push-to-talk shortcut, on
// the listener's thread. The press reaches the UI thread through its poll,
// which may be busy then (a start-up step, the first frame, the wait of a
// paste); opened only there, the recording would begin late and the speech
// in between would be lost. The press takes the capture opened for it, with
// the samples since the press, or opens the microphone itself when none was.

#include <expected>
#include <optional>

#include "audio/input_device.h"
#include "base/error.h"
#include "talvo_audio/capture/microphone.h"

namespace talvo::audio {

// At start-up, before the shortcut is bound: loads on a thread of its own
// what the first open would load (the audio layer's configuration and the
// default device's plugins), so that the first press opens as fast as later ones.
void warm_capture_path();

// The microphone a press opens ahead: the settings' selection (none: the default).
void aim_capture_ahead(const std::optional<InputDevice>& selection);

// Starts opening the aimed microphone on a thread of its own. A capture no
// press took is closed; an open still under way is left to finish and serve.
void capture_ahead();

// The capture opened for the last press, waiting for one still opening;
// none when no press opened one or it was opened for another selection
// (closed then). Taking it ends it: a press that records nothing drops it,
// which closes the microphone.
std::optional<std::expected<Microphone, base::Error>> take_capture_ahead(const std::optional<InputDevice>& selection);

}  // namespace talvo::audio

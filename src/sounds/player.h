#pragma once
// The sound thread that plays requested cues one after another.

#include <expected>

#include "base/channel.h"
#include "base/error.h"
#include "sounds/cue.h"

namespace talvo::sounds {

// Plays the cue to the end on the calling thread.
std::expected<void, base::Error> play_cue(CueKind kind);

// Starts the sound thread and returns the sending end of its channel; the thread
// ends when every sender is gone.
base::Sender<CueKind> start_sound_player();

}  // namespace talvo::sounds

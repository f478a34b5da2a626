/*
 * Plays cues at the rate the output asks for, directly or from a detached thread fed by a channel;
 * a failed cue is reported to standard error and the loop goes on to the next.
 */
#include "sounds/player.h"

#include <cstdio>
#include <string>

#include "base/detached_thread.h"
#include "talvo_audio/playback/output.h"

namespace talvo::sounds {

std::expected<void, base::Error> play_cue(CueKind kind) {
  return play_on_default_output([kind](std::uint32_t rate) { return synthesize_cue(cue_definition(kind), rate); });
}

base::Sender<CueKind> start_sound_player() {
  auto [sender, receiver] = base::channel<CueKind>();
  base::spawn_detached([receiver = std::move(receiver)]() mutable {
    while (auto kind = receiver.recv()) {
      if (auto played = play_cue(*kind); !played) {
        const std::string line =
            "Could not play the " + std::string(display_name(*kind)) + " sound: " + played.error().full();
        std::fprintf(stderr, "%s\n", line.c_str());
      }
    }
  });
  // A structured binding is not moved implicitly on return, so the move is spelled out.
  return std::move(sender);
}

}  // namespace talvo::sounds

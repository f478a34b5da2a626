// The modes that need no service: microphone listing and check, Opus encoding.
#include <chrono>
#include <cstdio>
#include <optional>
#include <thread>

#include "audio/microphone.h"
#include "audio/microphone_list.h"
#include "base/file_replacement.h"
#include "main/modes/modes.h"
#include "talvo_audio/encode/ogg_opus_encoder.h"

namespace talvo::main::modes {

// Runs the microphone and encoding modes, each returning the error of its first failed step.
// Listing and checking enumerate devices through the same call, so an id printed by the one is
// what the other matches. Encoding passes finished pages through a callback into a replacement
// file, and committing that file comes last.
ModeResult list_inputs(Args) {
  auto devices = audio::list_microphones();
  if (!devices) return std::unexpected(devices.error());
  std::printf("%s\n", audio::InputDevice::list_to_pretty_json(*devices).c_str());
  return {};
}

ModeResult check_microphone(Args args) {
  // Without an argument this stays empty and is passed on that way; a given id must equal a listed
  // one exactly.
  std::optional<audio::InputDevice> device;
  if (!args.empty()) {
    auto devices = audio::list_microphones();
    if (!devices) return std::unexpected(devices.error());
    for (const audio::InputDevice& d : *devices) {
      if (d.id == args[0]) {
        device = d;
        break;
      }
    }
    if (!device) {
      return std::unexpected(
          base::Error("The selected microphone is unavailable. Run --list-inputs to see available devices."));
    }
  }
  auto microphone = audio::open_microphone(device);
  if (!microphone) return std::unexpected(microphone.error());
  std::this_thread::sleep_for(std::chrono::seconds(1));
  if (auto failure = microphone->recorder()->check_running()) {
    base::Error stopped = audio::Recorder::stopped_error();
    // The specific failure becomes the cause beneath the general stopped message, unless the two
    // texts are equal and would repeat.
    if (*failure != stopped.message()) stopped = base::Error(*failure).context(stopped.message());
    return std::unexpected(stopped);
  }
  const auto captured = microphone->duration();
  // The remainder is counted in nanoseconds: 1.5 s gives 1 + 500000000 / 1e9 = 1.5.
  const float seconds = static_cast<float>(std::chrono::duration_cast<std::chrono::seconds>(captured).count()) +
                        static_cast<float>((captured % std::chrono::seconds(1)).count()) / 1e9f;
  std::printf("Microphone opened successfully (%.1fs captured).\n", static_cast<double>(seconds));
  return {};
}

// The input is read and encoded 20 ms at a time and each page written as it is
// completed; the output replaces the destination only once it is whole.
ModeResult encode_opus(Args args) {
  if (args.size() != 2) return std::unexpected(base::Error("Usage: talvo --encode-opus input.wav output.opus"));
  std::optional<base::FileReplacement> output;
  auto encoded =
      talvo_audio::encode::encode_wav_file_to_ogg_opus(args[0], [&](std::string_view pages) -> ModeResult {
        // Begun with the first pages, so an input refused before then leaves nothing beside the
        // destination.
        if (!output) {
          auto begun = base::FileReplacement::begin(args[1]);
          if (!begun) return std::unexpected(begun.error());
          output.emplace(std::move(*begun));
        }
        return output->write(pages);
      });
  if (!encoded) return encoded;
  // An encoding or write error has returned above, before the destination is replaced.
  return output->commit();
}

}  // namespace talvo::main::modes

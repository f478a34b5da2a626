/*
 * Resolves a selected microphone, or the default one, to an ALSA device name and opens it. A
 * selection passes through parse_device_id and must then appear in a fresh enumeration before
 * open_device is called, so a bad id and an unplugged device give different sentences.
 */
#include "audio/microphone.h"

#include "base/ascii.h"

namespace talvo::audio {

std::expected<std::string, base::Error> parse_device_id(std::string_view id) {
  const auto colon = id.find(':');
  if (colon == std::string_view::npos) {
    return std::unexpected(base::Error("the device id has no host part")
                               .context("The selected microphone ID is invalid. Select it again in Settings."));
  }
  if (!base::equals_ignoring_ascii_case(id.substr(0, colon), alsa::kHostName)) {
    return std::unexpected(base::Error("unknown audio host \"" + std::string(id.substr(0, colon)) + "\"")
                               .context("The selected microphone ID is invalid. Select it again in Settings."));
  }
  // Splits at the first colon only, because device names hold colons too: "alsa:hw:CARD=PCH,DEV=0"
  // gives "hw:CARD=PCH,DEV=0".
  return std::string(id.substr(colon + 1));
}

std::expected<Microphone, base::Error> open_microphone(const std::optional<InputDevice>& selection) {
  std::string device;
  if (selection) {
    auto name = parse_device_id(selection->id);
    if (!name) return std::unexpected(name.error());
    const std::string unavailable =
        selection->name + " is unavailable. Connect it or select another microphone in Settings.";
    auto devices = alsa::enumerate_devices();
    // A failed enumeration gives the same sentence as a device missing from it.
    if (!devices) return base::fail(unavailable);
    bool found = false;
    for (const alsa::Device& d : *devices) {
      // The match is exact and ignores the device's direction.
      if (d.name == *name) {
        found = true;
        break;
      }
    }
    if (!found) return base::fail(unavailable);
    device = *name;
  } else {
    auto fallback = alsa::default_input_device();
    if (!fallback) return base::fail("No microphone found. Connect one and check microphone permissions.");
    device = fallback->name;
  }

  return open_device(device);
}

}  // namespace talvo::audio

/*
 * Turns the enumerated ALSA devices into the sorted list of selectable microphones.
 * list_microphones does the enumeration and passes the result to microphones_from, which needs no
 * host.
 */
#include "audio/microphone_list.h"

#include <algorithm>
#include <string>
#include <unordered_set>

namespace talvo::audio {

std::vector<InputDevice> microphones_from(const std::vector<alsa::Device>& devices) {
  std::vector<InputDevice> out;
  std::unordered_set<std::string> seen;
  for (const alsa::Device& device : devices) {
    // Only Output is left out; devices of Unknown direction stay in the list.
    if (device.direction == alsa::Direction::Output) continue;
    std::string id = std::string(alsa::kHostName) + ":" + device.name;
    // Duplicates go before the sort, so the entry kept is the first enumerated, not the first by
    // name.
    if (!seen.insert(id).second) continue;
    out.push_back(InputDevice{std::move(id), device.description.value_or("Microphone")});
  }
  // std::string compares as unsigned bytes, so this is byte order, not a collation.
  std::stable_sort(out.begin(), out.end(), [](const InputDevice& a, const InputDevice& b) {
    if (a.name != b.name) return a.name < b.name;
    return a.id < b.id;
  });
  return out;
}

std::expected<std::vector<InputDevice>, base::Error> list_microphones() {
  auto devices = alsa::enumerate_devices();
  if (!devices) return std::unexpected(devices.error().context("Could not list microphones"));
  return microphones_from(*devices);
}

}  // namespace talvo::audio

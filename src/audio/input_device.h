#pragma once
// A microphone as the device listing gives it and the settings keep it.

#include <expected>
#include <string>
#include <vector>

#include "base/error.h"

namespace json {
class Reader;
}

namespace talvo::audio {

struct InputDevice {
  std::string id;
  std::string name;

  void to_json(std::string& out) const;
  static std::expected<InputDevice, base::Error> from_json(json::Reader& reader);
  // The indented form printed by --list-inputs.
  static std::string list_to_pretty_json(const std::vector<InputDevice>& devices);

  bool operator==(const InputDevice&) const = default;
};

}  // namespace talvo::audio

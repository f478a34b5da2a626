#pragma once
// Which cue sounds play.

#include <expected>
#include <string>

#include "base/error.h"

namespace json {
class Reader;
}

namespace talvo::sounds {

struct Settings {
  bool start_end = true;  // a recording starts and ends
  bool done = false;      // the text has been pasted
  bool error = true;      // a dictation failed

  void to_json(std::string& out) const;
  static std::expected<Settings, base::Error> from_json(json::Reader& reader);

  bool operator==(const Settings&) const = default;
};

}  // namespace talvo::sounds

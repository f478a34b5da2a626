#pragma once
// The IANA name of the system's time zone ("Area/Location"), for the
// talvo-time-zone header.

#include <optional>
#include <string>

namespace talvo::transcription {

// The target of /etc/localtime below a zoneinfo folder, else the content of
// /etc/timezone; none when neither names a zone.
std::optional<std::string> system_time_zone();

}  // namespace talvo::transcription

#pragma once
// Test helper: the local time zone of the C library set through TZ for one
// scope; afterwards TZ is restored and read again, so that later tests in the
// same process see the zone they started with.

#include <time.h>

#include <optional>
#include <string>

#include "base/testing/scoped_env.h"

namespace base::testing {

class ScopedTimeZone {
 public:
  explicit ScopedTimeZone(const char* zone) : tz_(std::in_place, "TZ", std::string(zone)) { ::tzset(); }
  ~ScopedTimeZone() {
    tz_.reset();
    ::tzset();
  }
  ScopedTimeZone(const ScopedTimeZone&) = delete;
  ScopedTimeZone& operator=(const ScopedTimeZone&) = delete;

 private:
  std::optional<ScopedEnv> tz_;
};

}  // namespace base::testing

#include "kelp/motion_gate/check/format.h"

#include <cstdio>

namespace kelp::motion_gate::check {

std::string fixed(double v, int decimals) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.*f", decimals, v);
  // A value that rounds to zero prints without a minus sign.
  std::string s = buf;
  if (s.starts_with('-') && s.find_first_not_of("-0.") == std::string::npos) s.erase(0, 1);
  return s;
}

std::string signed_fixed(double v, int decimals) {
  const std::string s = fixed(v, decimals);
  return s.starts_with('-') ? s : "+" + s;
}

}  // namespace kelp::motion_gate::check

#pragma once
// A session bus in front of the tests' own that lets each connection through
// only after a pause (late_bus.py), as a loaded desktop's bus may: what the
// program reads over it (the stored sign-in) comes late, but the same.

#include <string>

#include "auth/testing/stand_in_peers.h"
#include "talvo_build_paths.h"

namespace talvo::main::testing {

class LateBus {
 public:
  // In front of the bus of `real_address`, its socket in `folder`.
  LateBus(const std::string& real_address, const std::string& folder, double pause_seconds) {
    peer_.start({"/usr/bin/python3", std::string(TALVO_SOURCE_DIR) + "/src/main/testing/late_bus.py", real_address,
                 folder, std::to_string(pause_seconds)});
    address_ = peer_.read_line();
  }

  // The address to connect to; empty when the peer did not start.
  const std::string& address() const { return address_; }

 private:
  auth::testing::Child peer_;
  std::string address_;
};

}  // namespace talvo::main::testing

#pragma once
// The number forms of finding details: a fixed count of decimals, with or without the sign.

#include <string>

namespace kelp::motion_gate::check {

std::string fixed(double v, int decimals);
std::string signed_fixed(double v, int decimals);  // "+2.0", "-3.5"

}  // namespace kelp::motion_gate::check

#pragma once
// The times "--at" and "--start" name by a script mark: "NAME", or
// "NAME+SECONDS" and "NAME-SECONDS" around it.

#include <expected>
#include <string>
#include <string_view>
#include <vector>

namespace kelp::tooling::script {

// A script's mark, in the script's time order.
struct Mark {
  std::string name;
  double time = 0;  // seconds
};

// The mark text's time, or the message that ends the run.
std::expected<double, std::string> mark_time(const std::vector<Mark>& marks, std::string_view text);

}  // namespace kelp::tooling::script

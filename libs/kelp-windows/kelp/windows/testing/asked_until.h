#pragma once
// Asks again for a while until the answer is the one wanted: a clipboard
// worker that has just been handed a copy or a clear may not have taken or
// given up the selection yet when another client reads it.

#include <chrono>
#include <functional>
#include <string>
#include <thread>

namespace kelp::windows::testing {

// The last answer of `ask`: `want` as soon as it comes, else what it said
// after about five seconds.
inline std::string asked_until(const std::string& want, const std::function<std::string()>& ask) {
  std::string answer;
  for (int attempt = 0; attempt < 100; ++attempt) {
    answer = ask();
    if (answer == want) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return answer;
}

}  // namespace kelp::windows::testing

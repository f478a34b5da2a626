#pragma once
// The talvo program running on a desk for the length of a journey. Its
// standard output and error go to files, so that a long run never waits on a
// full pipe, and are read back when the journey tells what happened.

#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace talvo::journeys::testing {

class TalvoRun {
 public:
  // `env`: a value sets the variable, none removes it.
  TalvoRun(const std::filesystem::path& binary, const std::map<std::string, std::optional<std::string>>& env,
           const std::filesystem::path& folder);
  ~TalvoRun();
  TalvoRun(const TalvoRun&) = delete;
  TalvoRun& operator=(const TalvoRun&) = delete;

  bool started() const { return pid_ > 0; }
  pid_t pid() const { return pid_; }
  // Whether the program still runs (once it has ended, status() tells how).
  bool running();
  // Sends `sig` and waits at most `limit` for the end; kills it then.
  void end(int sig, std::chrono::seconds limit);
  // The exit status once ended; -1 when it was killed by a signal.
  std::optional<int> status() const { return status_; }
  // What the program wrote on standard error so far.
  std::string err() const;
  // How it ended when it did not end by itself: the signal, or the threads'
  // stacks of a program that did not answer the signal in time.
  const std::string& how() const { return how_; }

 private:
  std::string stacks() const;

  pid_t pid_ = -1;
  std::optional<int> status_;
  std::string how_;
  std::filesystem::path out_, err_;
};

}  // namespace talvo::journeys::testing

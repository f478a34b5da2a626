#pragma once
// The real peers of the sign-in tests, started once per test process: the
// stand-in identity provider (with its service endpoint), a private D-Bus
// session bus with gnome-keyring's secret service, and the stand-in browser
// (an "xdg-open" first on PATH).

#include <sys/types.h>

#include <filesystem>
#include <string>
#include <vector>

#include "http/client.h"

namespace talvo::auth::testing {

// A child process whose standard input stays open until it is stopped.
class Child {
 public:
  Child() = default;
  Child(const Child&) = delete;
  Child& operator=(const Child&) = delete;
  ~Child() { stop(); }

  // Starts `argv`; `environment` entries are added to (or replace) the parent's.
  // Standard output is read through read_line(); standard error goes to a file
  // in the test program's folder, so that a peer outliving a crashed test does
  // not hold the test runner's output open.
  void start(const std::vector<std::string>& argv, const std::vector<std::string>& environment = {},
             bool capture_stdout = true);
  // One line of standard output, waited for until the peer prints it; fails the test if the peer ends first.
  std::string read_line();
  void write_stdin(const std::string& text);
  void close_stdin();
  void stop();
  pid_t pid() const { return pid_; }

 private:
  pid_t pid_ = -1;
  std::string stderr_path_;
  int in_ = -1;
  int out_ = -1;
  std::string buffered_;
};

struct Provider {
  std::string issuer;   // https://127.0.0.1:<port>
  std::string service;  // http://127.0.0.1:<port>
  std::string ca_pem;

  // Sets switches (a JSON object); {"reset": true} clears the earlier ones first.
  void control(const std::string& json) const;
  // The provider's counters as JSON text.
  std::string stats() const;
  // One counter of stats().
  long counter(const std::string& name) const;
  http::Client client() const;
};

// The provider of this process (started on first use, trusted by the HTTP client).
const Provider& provider();
// Starts the private bus and secret service of this process on first use.
void secret_service();
// Locks every collection of the secret service (writes then fail), and unlocks
// them again with the test password.
void lock_secret_store();
void unlock_secret_store();
// The stand-in browser's folder, with the "log" of what it saw.
const std::filesystem::path& browser_folder();
// A fresh empty folder under the process's temporary folder.
std::filesystem::path fresh_folder(const std::string& name);

}  // namespace talvo::auth::testing

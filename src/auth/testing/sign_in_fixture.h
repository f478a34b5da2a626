#pragma once
// The fixture of the sign-in client tests: a client against the stand-in
// provider, secret service and browser, with a clock that moves only when told.

#include <gtest/gtest.h>
#include <libsecret/secret.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <fstream>
#include <memory>
#include <thread>

#include "auth/auth_client.h"
#include "auth/testing/stand_in_peers.h"

namespace talvo::auth::testing {

using namespace std::chrono_literals;
inline constexpr std::string_view kSubject = "user_2abcdefghijkLMNOP";

inline const SecretSchema* names() {
  static const SecretSchema s = {
      "org.freedesktop.Secret.Generic",
      SECRET_SCHEMA_DONT_MATCH_NAME,
      {{"service", SECRET_SCHEMA_ATTRIBUTE_STRING}, {"username", SECRET_SCHEMA_ATTRIBUTE_STRING}, {nullptr, {}}},
      0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr};
  return &s;
}

class SignInClient : public ::testing::Test {
 protected:
  void SetUp() override {
    secret_service();
    provider().control(R"({"reset": true})");
    browser_folder();
    std::filesystem::remove(browser_folder() / "log");
    static int counter = 0;
    config_ = {provider().issuer, "talvo-" + std::to_string(::getpid()) + "-" + std::to_string(++counter),
               provider().service};
    data_ = fresh_folder("data");
    client_ = make_client();
  }

  std::shared_ptr<AuthClient> make_client() {
    auto client = AuthClient::create(config_, std::expected<std::filesystem::path, base::Error>(data_));
    EXPECT_TRUE(client.has_value());
    // The clock is shared with the client, not borrowed from the test: a worker
    // thread that still holds the client when the test ends may read it.
    (*client)->set_clock([clock = clock_] { return clock->base + std::chrono::seconds(clock->offset.load()); });
    return *client;
  }

  std::string entry_name() const { return "clerk-session-" + session_key(config_); }
  std::optional<std::string> stored_text(const std::string& service = "Talvo") const {
    gchar* v = secret_password_lookup_sync(names(), nullptr, nullptr, "service", service.c_str(), "username",
                                           entry_name().c_str(), nullptr);
    if (v == nullptr) return std::nullopt;
    std::string out(v);
    secret_password_free(v);
    return out;
  }
  void store_text(const std::string& text) const {
    ASSERT_TRUE(secret_password_store_sync(names(), SECRET_COLLECTION_DEFAULT, "test", text.c_str(), nullptr, nullptr,
                                           "service", "Talvo", "username", entry_name().c_str(), nullptr));
  }

  // A browser sign-in through the stand-in browser.
  AuthResult<std::string> sign_in(AuthClient& client) {
    CancelFlag cancel;
    return client.sign_in(cancel, present_in_browser);
  }

  // The stand-in browser's log once it has `lines` lines. The browser runs
  // on its own, so this waits for the folder to change between reads, with no
  // time limit: a slow start on a loaded machine is waited for.
  std::string browser_log(std::size_t lines) const {
    const int watch = ::inotify_init1(IN_CLOEXEC);
    if (watch < 0 || ::inotify_add_watch(watch, browser_folder().c_str(), IN_CLOSE_WRITE | IN_MODIFY | IN_MOVED_TO) < 0) {
      ADD_FAILURE() << "cannot watch the stand-in browser's folder";
      if (watch >= 0) ::close(watch);
      return {};
    }
    for (;;) {
      std::ifstream in(browser_folder() / "log");
      std::string text(std::istreambuf_iterator<char>(in), {});
      if (static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n')) >= lines) {
        ::close(watch);
        return text;
      }
      alignas(inotify_event) char changes[4096];
      (void)!::read(watch, changes, sizeof changes);  // blocks until the folder changes
    }
  }

  ClerkConfig config_;
  std::filesystem::path data_;
  std::shared_ptr<AuthClient> client_;
  struct TestClock {
    std::chrono::steady_clock::time_point base = std::chrono::steady_clock::now();
    std::atomic<long> offset{0};
  };
  std::shared_ptr<TestClock> clock_ = std::make_shared<TestClock>();
  std::atomic<long>& offset_ = clock_->offset;  // seconds the tests move the clock on
};

}  // namespace talvo::auth::testing

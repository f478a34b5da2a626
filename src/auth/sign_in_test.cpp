#include <gtest/gtest.h>

#include <future>

#include "auth/testing/outcome.h"
#include "auth/auth_client.h"
#include "auth/browser.h"
#include "auth/callback.h"
#include "auth/testing/sign_in_fixture.h"
#include "base/testing/stand_in_opener.h"

namespace talvo::auth {
namespace {

using namespace std::chrono_literals;
using testing::kSubject;
using testing::provider;

class BrowserSignIn : public testing::SignInClient {
 protected:
  // A presenter that only remembers that it was called.
  Presenter waiting_presenter(std::promise<void>& shown) {
    // Returning success makes sign_in go on to its wait, with no browser to end it. The promise is
    // held by reference and can be set only once, so it must outlive the sign-in and serve a
    // single one.
    return [&shown](std::string_view) -> AuthResult<void> {
      shown.set_value();
      return {};
    };
  }
};

TEST_F(BrowserSignIn, SignOutDuringTheWaitCancelsIt) {
  ASSERT_TRUE(sign_in(*client_).has_value());
  std::promise<void> shown;
  CancelFlag cancel;
  // The future of std::async waits in its destructor, so the flag and the promise declared before
  // it outlive the worker even if an ASSERT leaves the test early.
  auto attempt = std::async(std::launch::async, [&] { return client_->sign_in(cancel, waiting_presenter(shown)); });
  // Ensures that the sign-out meets an attempt already under way and not one that has yet to
  // begin.
  shown.get_future().wait();
  auto removed = client_->forget_session();
  ASSERT_TRUE(removed.has_value());
  // The flag is the caller's own, and it is already set when forget_session returns, before the
  // attempt has been joined.
  EXPECT_TRUE(cancel.is_set());
  auto result = attempt.get();
  ASSERT_FALSE(result.has_value());
  EXPECT_EQ(result.error().message(), "Sign-in cancelled.");
  EXPECT_FALSE(stored_text().has_value());
  EXPECT_EQ(client_->stored_account().value(), std::nullopt);
}

TEST_F(BrowserSignIn, ANewerSignInSupersedesTheWaitingOne) {
  std::promise<void> shown;
  CancelFlag first_flag;
  auto first = std::async(std::launch::async, [&] { return client_->sign_in(first_flag, waiting_presenter(shown)); });
  shown.get_future().wait();
  auto second = sign_in(*client_);
  auto first_result = first.get();
  ASSERT_FALSE(first_result.has_value());
  EXPECT_EQ(auth_error_of(first_result.error()), AuthError::cancelled());
  ASSERT_TRUE(second.has_value()) << second.error().message();
  EXPECT_EQ(*second, kSubject);
  EXPECT_EQ(client_->stored_account().value(), kSubject);
}

TEST_F(BrowserSignIn, ACancelledFlagEndsBeforeAnythingHappens) {
  // Another client holds the storage, so reaching the lock would fail differently.
  auto holder = make_client();
  ASSERT_TRUE(holder->stored_account().has_value());
  // Reading a counter is itself a request: if this reading gives 7, the one at the end gives 8
  // when the sign-in has sent nothing.
  long before = provider().counter("requests");
  CancelFlag cancel;
  cancel.cancel();
  bool presented = false;
  auto result = client_->sign_in(cancel, [&](std::string_view) -> AuthResult<void> {
    presented = true;
    return {};
  });
  EXPECT_EQ(testing::failure_of(result), AuthError::cancelled());
  EXPECT_FALSE(presented);
  EXPECT_EQ(provider().counter("requests"), before + 1);  // the statistics request only
}

TEST_F(BrowserSignIn, StorageHeldByAnotherProcessStopsBeforeTheBrowser) {
  // Both clients share the configuration and the data folder, and so the lock. They live in one
  // process, yet the second is refused like a stranger: the lock belongs to the client that took
  // it first.
  auto holder = make_client();
  ASSERT_TRUE(holder->stored_account().has_value());
  bool presented = false;
  CancelFlag cancel;
  auto result = client_->sign_in(cancel, [&](std::string_view) -> AuthResult<void> {
    presented = true;
    return {};
  });
  ASSERT_FALSE(result.has_value());
  EXPECT_EQ(auth_error_of(result.error()),
            AuthError::storage("Sign-in is in use by another Talvo process. Close it, then try again."));
  EXPECT_FALSE(presented);
}

TEST_F(BrowserSignIn, EndingsOfTheBrowserWait) {
  // No browser is opened in this step, so the short wait can only run out.
  client_->set_sign_in_wait(300ms);
  std::promise<void> shown;
  CancelFlag cancel;
  auto timed_out = client_->sign_in(cancel, waiting_presenter(shown));
  EXPECT_EQ(testing::failure_text(timed_out), "Sign-in timed out. Click Sign in to try again.");

  client_->set_sign_in_wait(20s);
  // The presenter's own failure ends the sign-in with that error, so the 20 seconds are not waited
  // for. The same client is used again after each ending.
  auto refused = client_->sign_in(CancelFlag(), [](std::string_view) { return open_in_browser("http://example.com/"); });
  EXPECT_EQ(testing::failure_text(refused), "Could not open your browser to sign in.");

  provider().control(R"({"deny": true})");
  auto denied = sign_in(*client_);
  EXPECT_EQ(testing::failure_text(denied), "Sign-in was declined in the browser.");
  EXPECT_NE(browser_log(3).find("callback 400 " + std::string(kFailurePage)), std::string::npos);
  EXPECT_FALSE(stored_text().has_value());
}

TEST_F(BrowserSignIn, AFailedExchangeShowsTheFailurePageAndKeepsTheSession) {
  ASSERT_TRUE(sign_in(*client_).has_value());
  std::string before = stored_text().value_or("");
  // Clears the lines of the first sign-in, so that the three waited for below belong to the
  // second.
  std::filesystem::remove(testing::browser_folder() / "log");
  provider().control(R"({"wrong_audience": true})");
  auto result = sign_in(*client_);
  EXPECT_EQ(testing::failure_text(result), "Sign-in could not be verified: the ID token is for another client.");
  EXPECT_NE(browser_log(3).find("callback 400 " + std::string(kFailurePage)), std::string::npos);
  // A failed EXPECT_TRUE prints the expression and not its operands, which keeps the session text
  // with its refresh token out of the test output.
  EXPECT_TRUE(stored_text() == before);
  EXPECT_EQ(client_->stored_account().value(), kSubject);
}

TEST_F(BrowserSignIn, ASessionThatCannotBeSavedShowsTheFailurePageAndKeepsThePreviousOne) {
  ASSERT_TRUE(sign_in(*client_).has_value());
  std::filesystem::remove(testing::browser_folder() / "log");
  testing::lock_secret_store();
  auto result = sign_in(*client_);
  // Read while the store is still locked: the callback's answer already reflects the failed save,
  // although the provider had accepted the sign-in.
  std::string log = browser_log(3);
  testing::unlock_secret_store();
  EXPECT_EQ(testing::failure_text(result),
            "Could not save your sign-in in Linux Secret Service. Unlock or start it, then sign in again.");
  EXPECT_NE(log.find("callback 400 " + std::string(kFailurePage)), std::string::npos);
  EXPECT_EQ(client_->stored_account().value(), kSubject);
  std::optional<std::string> account;
  // The earlier session is usable and not merely present: it still yields an access token.
  EXPECT_TRUE(client_->access_token(account).has_value());
  EXPECT_TRUE(stored_text().has_value());
}

TEST(OpenInBrowser, HandsOnlyHttpsAddressesToTheBrowser) {
  auto log = testing::browser_folder() / "log";
  std::filesystem::remove(log);
  for (const char* address : {"http://example.com/", "file:///etc/passwd", "mailto:a@example.com", "not a url"}) {
    EXPECT_EQ(auth_error_of(open_in_browser(address).error()), AuthError::browser()) << address;
  }
  ::testing::internal::CaptureStdout();
  // An address that is not handed to the browser is printed instead, and that counts as success.
  // The https address that follows adds nothing to the output.
  EXPECT_TRUE(show_sign_in_url("http://127.0.0.1/not-https").has_value());
  EXPECT_TRUE(show_sign_in_url("https://billing.example.com/portal").has_value());
  EXPECT_EQ(::testing::internal::GetCapturedStdout(),
            "Could not open a browser. Open this address to sign in:\nhttp://127.0.0.1/not-https\n");
  // Only the https address reached the browser program, which had ended by the time it returned.
  std::ifstream in(log);
  const std::string seen(std::istreambuf_iterator<char>(in), {});
  EXPECT_EQ(seen, "elsewhere https://billing.example.com\n");
}

TEST(OpenInBrowser, AnOpenerThatFailsIsReportedAndTheAddressShown) {
  const base::testing::StandInOpener opener(3);
  const std::string address = "https://billing.example.com/portal";
  EXPECT_EQ(auth_error_of(open_in_browser(address).error()), AuthError::browser());
  const auto run = opener.wait_for_run();
  EXPECT_EQ(run.arguments, std::vector<std::string>{address});
  base::testing::StandInOpener::wait_until_reaped(run.pid);
  ::testing::internal::CaptureStdout();
  // The opener's failure that open_in_browser reports becomes printed text and a success here,
  // since the user can still open the address by hand.
  EXPECT_TRUE(show_sign_in_url(address).has_value());
  EXPECT_EQ(::testing::internal::GetCapturedStdout(),
            "Could not open a browser. Open this address to sign in:\n" + address + "\n");
}

}  // namespace
}  // namespace talvo::auth

/*
 * Takes AuthClient through browser sign-in, token refresh, account checks and sign-out against a
 * test provider, and compares the results with the saved record. Tests steer the provider with
 * small JSON commands and read its counters to tell whether a refresh took place. offset_ moves
 * the client's clock by seconds, so tokens expire without waiting. store_text plants a record and
 * stored_text reads it back, while make_client gives a client that has nothing in memory yet.
 */
#include "auth/testing/outcome.h"
#include "auth/auth_client.h"

#include <gtest/gtest.h>

#include <future>

#include "auth/callback.h"
#include "auth/stored_session.h"
#include "auth/testing/sign_in_fixture.h"

namespace talvo::auth {
namespace {

using namespace std::chrono_literals;
using testing::kSubject;
using testing::provider;
using testing::SignInClient;

TEST_F(SignInClient, BrowserSignInStoresTheSessionAndAnswersTheBrowser) {
  auto account = sign_in(*client_);
  ASSERT_TRUE(account.has_value()) << account.error().message();
  EXPECT_EQ(*account, kSubject);
  std::string log = browser_log(3);
  EXPECT_NE(log.find("authorize 302\n"), std::string::npos);
  // The favicon request gets a 404 and doesn't end the wait; the real callback is still accepted
  // after it.
  EXPECT_NE(log.find("favicon 404 " + std::string(kFailurePage)), std::string::npos);
  EXPECT_NE(log.find("callback 200 " + std::string(kSuccessPage)), std::string::npos);

  auto stored = StoredSession::from_json(stored_text().value_or(""));
  ASSERT_TRUE(stored.has_value());
  EXPECT_EQ(stored->version, 1u);
  EXPECT_EQ(stored->issuer, config_.issuer);
  EXPECT_EQ(stored->client_id, config_.client_id);
  EXPECT_EQ(stored->api_origin, config_.api_origin);
  EXPECT_EQ(stored->subject, kSubject);
  EXPECT_EQ(stored->nonce.size(), 22u);
  EXPECT_FALSE(stored->refresh_token.empty());

  // The token of the sign-in is used as it is; a new process finds the account.
  std::optional<std::string> work;
  // `work` starts empty, so this call fills it with the signed-in account.
  EXPECT_TRUE(client_->access_token(work).has_value());
  EXPECT_EQ(work, kSubject);
  EXPECT_EQ(provider().counter("refresh_requests"), 0);
  // The old client goes first, and with it its hold on the storage lock; the new one knows nothing
  // of the sign-in and has to read the saved record.
  client_.reset();
  auto later = make_client();
  EXPECT_EQ(later->stored_account().value(), kSubject);
}

TEST_F(SignInClient, ConcurrentCallersShareOneRefresh) {
  ASSERT_TRUE(sign_in(*client_).has_value());
  // 30 s is inside the 60 s margin, so both callers find the cached token too short-lived.
  offset_ = 3600 - 30;  // the token expires in 30 s
  // The slow answer gives the second caller time to arrive while the first refresh is running; it
  // should then wait and take the cached result.
  provider().control(R"({"token_delay": 0.3})");
  auto ask = [this] {
    std::optional<std::string> account;
    return client_->access_token(account);
  };
  auto a = std::async(std::launch::async, ask);
  auto b = std::async(std::launch::async, ask);
  auto ta = a.get();
  auto tb = b.get();
  ASSERT_TRUE(ta.has_value() && tb.has_value());
  EXPECT_TRUE(*ta == *tb);
  EXPECT_EQ(provider().counter("refresh_requests"), 1);
}

TEST_F(SignInClient, CachedTokensAreUsedOnlyWhileTheyOutliveTheMargin) {
  ASSERT_TRUE(sign_in(*client_).has_value());
  std::optional<std::string> account;
  // The token fetched at 3540 lasts 300 s, to 3840. At 3779 it has 61 s left and is used; at 3780
  // it has 60 s left and the second refresh follows.
  struct Step {
    long offset;
    long refreshes;
  } steps[] = {
      {3600 - 61, 0},  // expires 61 s from now: used
      {3600 - 60, 1},  // exactly 60 s: refreshed (the new token has no expiry: 300 s)
      {3600 - 60 + 239, 1},
      {3600 - 60 + 240, 2},
  };
  // Sent after the sign-in, so the first token keeps its 3600 s and just the refreshed ones come
  // without a lifetime.
  provider().control(R"({"expires_in": null})");
  for (const auto& s : steps) {
    offset_ = s.offset;
    EXPECT_TRUE(client_->access_token(account).has_value());
    EXPECT_EQ(provider().counter("refresh_requests"), s.refreshes) << "at +" << s.offset << " s";
  }
}

TEST_F(SignInClient, RotatedRefreshTokensAreSavedAndRepeatedOnesAreNot) {
  ASSERT_TRUE(sign_in(*client_).has_value());
  std::string first = stored_text().value_or("");
  std::optional<std::string> account;
  offset_ = 4000;
  // The provider repeats the old refresh token, so nothing should be written and the record stays
  // the same to the byte.
  provider().control(R"({"keep_refresh_token": true})");
  ASSERT_TRUE(client_->access_token(account).has_value());
  EXPECT_TRUE(stored_text() == first);
  // Past the end of the token fetched at 4000, which makes another refresh necessary.
  offset_ = 8000;
  // Back to the provider's normal behaviour, in which a refresh brings a new refresh token.
  provider().control(R"({"reset": true})");
  ASSERT_TRUE(client_->access_token(account).has_value());
  auto rotated = StoredSession::from_json(stored_text().value_or(""));
  ASSERT_TRUE(rotated.has_value());
  EXPECT_FALSE(rotated->refresh_token == StoredSession::from_json(first)->refresh_token);
  // The rotated token is the one that works now.
  offset_ = 12000;
  EXPECT_TRUE(client_->access_token(account).has_value());
}

TEST_F(SignInClient, AnotherAccountFailsWithoutARequest) {
  ASSERT_TRUE(sign_in(*client_).has_value());
  long before = provider().counter("requests");
  // Stands for work that was begun under another account; access_token compares it with the
  // session before any request.
  std::optional<std::string> account = "user_someone_else";
  auto token = client_->access_token(account);
  ASSERT_FALSE(token.has_value());
  EXPECT_EQ(token.error().message(), "This recording belongs to another account. Make a new recording.");
  EXPECT_EQ(provider().counter("requests"), before + 1);  // the statistics request only
}

TEST_F(SignInClient, SavedRecordsOfAnotherConfigurationAreIgnoredAndKept) {
  // A record that would be accepted. Each case changes one field, so that field alone must be
  // enough for it to be ignored; the unchanged record is loaded further down as a cross-check.
  StoredSession base{1, config_.issuer, config_.client_id, config_.api_origin, "user_x", "n", "rt"};
  auto with = [&](auto change) {
    StoredSession s = base;
    change(s);
    return s.to_json();
  };
  const std::string cases[] = {
      with([](StoredSession& s) { s.version = 2; }),
      with([](StoredSession& s) { s.client_id = "another"; }),
      with([](StoredSession& s) { s.api_origin = "https://api.other"; }),
      with([](StoredSession& s) { s.refresh_token.clear(); }),
  };
  for (const auto& text : cases) {
    store_text(text);
    // A new client for each record, because a client reads the store just once when the load
    // succeeds.
    auto client = make_client();
    EXPECT_EQ(client->stored_account().value(), std::nullopt);
    EXPECT_TRUE(stored_text() == text);
    std::optional<std::string> account;
    // An ignored record counts as signed out, not as a storage failure.
    EXPECT_EQ(testing::failure_of(client->access_token(account)), AuthError::signed_out());
  }
  store_text(base.to_json());
  EXPECT_EQ(make_client()->stored_account().value(), "user_x");
  // Valid JSON with its fields missing is reported as unreadable, unlike a complete record of
  // another configuration.
  store_text("{\"version\":1}");
  auto unreadable = make_client()->stored_account();
  ASSERT_FALSE(unreadable.has_value());
  EXPECT_EQ(auth_error_of(unreadable.error()), AuthError::storage("Your saved sign-in is unreadable. Sign in again."));
}

TEST_F(SignInClient, SignOutRemovesTheSessionAndTellsTheService) {
  ASSERT_TRUE(sign_in(*client_).has_value());
  std::optional<std::string> account;
  auto token = client_->access_token(account);
  ASSERT_TRUE(token.has_value());
  auto session = client_->forget_session();
  ASSERT_TRUE(session.has_value() && session->has_value());
  EXPECT_FALSE(stored_text().has_value());
  EXPECT_EQ(client_->stored_account().value(), std::nullopt);
  // The token in the removed session is still valid, so the logout sends that one, as the
  // provider's statistics show below.
  ASSERT_TRUE(client_->logout_on_server(std::move(**session)).has_value());
  std::string stats = provider().stats();
  // Compared without printing: tokens never reach test output.
  EXPECT_TRUE(stats.find("\"Bearer " + *token + "\"") != std::string::npos);

  // An expired cached token is refreshed for the logout; a refusal is a network failure.
  ASSERT_TRUE(sign_in(*client_).has_value());
  // Taken out before the clock moves: the session still carries its access token, which has
  // expired by the time of the logout.
  auto second = client_->forget_session();
  ASSERT_TRUE(second.has_value() && second->has_value());
  offset_ = 4000;
  provider().control(R"({"logout_status": 500})");
  long refreshes = provider().counter("refresh_requests");
  auto refused = client_->logout_on_server(std::move(**second));
  ASSERT_FALSE(refused.has_value());
  EXPECT_EQ(auth_error_of(refused.error()), AuthError::network());
  // The refresh itself succeeded; it was the logout request that was refused.
  EXPECT_EQ(provider().counter("refresh_requests"), refreshes + 1);
  // Signed out already: nothing to remove.
  EXPECT_EQ(client_->forget_session().value(), std::nullopt);
}

TEST_F(SignInClient, ARefusedRefreshTokenEndsTheSession) {
  ASSERT_TRUE(sign_in(*client_).has_value());
  offset_ = 4000;
  std::optional<std::string> account;
  // A rejection that doesn't say the sign-in has expired: the call fails, but the account stays
  // signed in.
  provider().control(R"({"token_error": "invalid_request"})");
  EXPECT_EQ(testing::failure_text(client_->access_token(account)), "Sign-in could not be verified: the token request was rejected.");
  EXPECT_EQ(client_->stored_account().value(), kSubject);
  // This answer does end the session, in the store and in memory, so the call after it reports
  // signed out instead of expired.
  provider().control(R"({"token_error": "invalid_grant"})");
  EXPECT_EQ(testing::failure_of(client_->access_token(account)), AuthError::sign_in_expired());
  EXPECT_FALSE(stored_text().has_value());
  EXPECT_EQ(client_->stored_account().value(), std::nullopt);
  EXPECT_EQ(testing::failure_of(client_->access_token(account)), AuthError::signed_out());
}

TEST_F(SignInClient, DiscardsOnlyTheTokenTheServiceRefused) {
  ASSERT_TRUE(sign_in(*client_).has_value());
  std::optional<std::string> account;
  std::string token = client_->access_token(account).value();
  // A token other than the cached one, as when a late refusal arrives after a refresh: the cache
  // must stay.
  client_->discard_access_token(token + "x");
  EXPECT_TRUE(client_->access_token(account).value() == token);
  EXPECT_EQ(provider().counter("refresh_requests"), 0);
  // The clock hasn't moved, so the refresh that follows can only come from the discard.
  client_->discard_access_token(token);
  EXPECT_FALSE(client_->access_token(account).value() == token);
  EXPECT_EQ(provider().counter("refresh_requests"), 1);
}

TEST_F(SignInClient, ARefreshThatRanAcrossASignInIsThrownAway) {
  ASSERT_TRUE(sign_in(*client_).has_value());
  offset_ = 4000;
  // The provider keeps back its answer until told to release it, so the new sign-in is sure to
  // fall between the request and the reply.
  provider().control(R"({"hold_refresh": true})");
  auto stale = std::async(std::launch::async, [this] {
    std::optional<std::string> account;
    return client_->access_token(account);
  });
  // Wait until the refresh request has reached the provider, then sign in again.
  for (int i = 0; i < 200 && provider().counter("refresh_requests") == 0; ++i) std::this_thread::sleep_for(10ms);
  // The loop above gives up after 200 waits of 10 ms, about 2 s; this tells a refresh that never
  // started from a later failure.
  ASSERT_EQ(provider().counter("refresh_requests"), 1);
  // Kept in a variable and asserted after the release: leaving the test here would destroy the
  // future, whose destructor waits for a refresh that is still held.
  const bool signed_in = sign_in(*client_).has_value();
  provider().control(R"({"release_refresh": true})");  // the stale answer arrives only now
  ASSERT_TRUE(signed_in);
  std::string stored_after_sign_in = stored_text().value_or("");
  // The waiting call sees that the generation changed, goes round its loop again and finds the new
  // session's token in the cache, so the refresh count stays at 1.
  auto token = stale.get();
  ASSERT_TRUE(token.has_value()) << token.error().message();
  // The caller got the new session's token; the stale refresh changed nothing.
  std::optional<std::string> account;
  EXPECT_TRUE(client_->access_token(account).value() == *token);
  EXPECT_EQ(provider().counter("refresh_requests"), 1);
  EXPECT_TRUE(stored_text() == stored_after_sign_in);
}

}  // namespace
}  // namespace talvo::auth

/*
 * Keeps one signed-in session in memory and in the session store, hands out bearer tokens for it,
 * refreshes them when they run short, and carries out browser sign-in and sign-out. session_lock_
 * guards the session, the loaded flag, the generation counter and the current sign-in attempt;
 * refresh_lock_ is taken before it and keeps access_token and forget_session from overlapping.
 * Requests to the issuer run without session_lock_, so a refresh compares the generation before
 * and after and throws its result away if a sign-in or sign-out came between. The stored record is
 * read on the first call that needs the session.
 */
#include "auth/auth_client.h"

#include "auth/callback.h"
#include "auth/stored_session.h"
#include "base/sha256.h"
#include "base/data_dir.h"

namespace talvo::auth {
namespace {

// Answers with absurd lifetimes are capped so the instant stays representable.
constexpr std::chrono::seconds kLongestLifetime{10LL * 365 * 24 * 3600};

}  // namespace

// A change to any of the three settings gives another key and so another place in storage. The
// newlines keep the fields apart, so "ab" + "c" and "a" + "bc" hash differently. Changing the
// prefix or the order would leave existing saved sign-ins unfound.
std::string session_key(const ClerkConfig& config) {
  return base::sha256_hex("talvo-session-v1\n" + config.issuer + "\n" + config.client_id + "\n" + config.api_origin);
}

std::string short_account_id(std::string_view account) {
  // Cut at code point boundaries (the account is UTF-8).
  std::vector<std::string_view> chars;
  for (std::size_t i = 0; i < account.size();) {
    // Starting one past i takes at least one byte per pass, so even a stray continuation byte
    // can't stall the loop.
    std::size_t j = i + 1;
    while (j < account.size() && (static_cast<unsigned char>(account[j]) & 0xC0) == 0x80) ++j;
    chars.push_back(account.substr(i, j - i));
    i = j;
  }
  auto join = [&](std::size_t from, std::size_t to) {
    std::string s;
    for (std::size_t k = from; k < to; ++k) s += chars[k];
    return s;
  };
  // Eleven characters, "abcdefghijk", become "abcde…hijk". Ten or fewer show just the last three,
  // "abcdefghij" as "…hij", so that a short account isn't given away nearly whole.
  if (chars.size() > 10) return join(0, 5) + "\u2026" + join(chars.size() - 4, chars.size());
  // The size is unsigned, so the test keeps it from wrapping below zero: "ab" gives "…ab", and an
  // empty account gives the ellipsis alone.
  return "\u2026" + join(chars.size() > 3 ? chars.size() - 3 : 0, chars.size());
}

AuthClient::AuthClient(std::string issuer, std::string client_id, std::string api_origin,
                       SignInHttpClient issuer_http, SignInHttpClient api_http, std::unique_ptr<SessionStore> store)
    : issuer_(std::move(issuer)),
      client_id_(std::move(client_id)),
      api_origin_(std::move(api_origin)),
      issuer_http_(std::move(issuer_http)),
      api_http_(std::move(api_http)),
      store_(std::move(store)) {}

AuthResult<std::shared_ptr<AuthClient>> AuthClient::create(const ClerkConfig& config) {
  return create(config, base::app_data_dir());
}

AuthResult<std::shared_ptr<AuthClient>> AuthClient::create(
    const ClerkConfig& config, const std::expected<std::filesystem::path, base::Error>& data_dir) {
  auto location = session_storage_location(session_key(config), data_dir);
  if (!location) return std::unexpected(location.error());
  return create(config, std::make_unique<KeyringSessionStore>(std::move(*location)));
}

// The other two overloads end here, so the settings are checked in one place. The store is just
// handed over; load_session reads it on first use.
AuthResult<std::shared_ptr<AuthClient>> AuthClient::create(const ClerkConfig& config,
                                                           std::unique_ptr<SessionStore> store) {
  auto issuer_url = http::Url::parse(config.issuer);
  if (!issuer_url) return fail(AuthError::config("Invalid sign-in URL."));
  if (auto checked = validate_issuer_url(config.issuer); !checked) {
    return fail(AuthError::config(checked.error().message()));
  }
  if (!valid_client_id(config.client_id)) {
    return fail(AuthError::config("TALVO_CLERK_CLIENT_ID must be a Clerk OAuth client ID."));
  }
  auto issuer_http = sign_in_http_client(*issuer_url);
  if (!issuer_http) return std::unexpected(issuer_http.error());
  auto api_url = http::Url::parse(config.api_origin);
  if (!api_url) return fail(AuthError::config("Invalid sign-in URL."));
  auto api_http = sign_in_http_client(*api_url);
  if (!api_http) return std::unexpected(api_http.error());
  return std::make_shared<AuthClient>(config.issuer, config.client_id, config.api_origin, std::move(*issuer_http),
                                      std::move(*api_http), std::move(store));
}

// 3600 gives an hour from now, a missing value 300 s, and anything above 315360000 s is cut to
// that. The minimum is taken on the unsigned value, so a huge number can't turn negative in the
// conversion to seconds.
std::chrono::steady_clock::time_point AuthClient::expiry(const TokenGrant& grant) const {
  auto lifetime = grant.expires_in
                      ? std::chrono::seconds(std::min<std::uint64_t>(*grant.expires_in, kLongestLifetime.count()))
                      : kDefaultTokenLifetime;
  return now() + lifetime;
}

// loaded_ is set only on success, so after a storage failure or an unreadable record the next call
// tries again.
AuthResult<void> AuthClient::load_session() {
  if (loaded_) return {};
  auto text = store_->load();
  if (!text) return std::unexpected(text.error());
  if (!*text) {
    loaded_ = true;
    return {};
  }
  auto record = StoredSession::from_json(**text);
  if (!record) return fail(AuthError::storage("Your saved sign-in is unreadable. Sign in again."));
  // A record made under another configuration, or without a usable token, is ignored but kept.
  if (record->version == 1 && record->issuer == issuer_ && record->client_id == client_id_ &&
      record->api_origin == api_origin_ && !record->refresh_token.empty()) {
    // The record holds no access token, so a restored session starts without one and the first
    // access_token call refreshes.
    session_ = Session{record->subject, record->nonce, record->refresh_token, std::nullopt, {}};
  } else {
    session_.reset();
  }
  loaded_ = true;
  return {};
}

AuthResult<void> AuthClient::persist_session(const Session& s) {
  StoredSession record{1, issuer_, client_id_, api_origin_, s.subject, s.nonce, s.refresh_token};
  return store_->save(record.to_json());
}

// refresh_lock_ is held for the whole call: a second caller waits for the running refresh and then
// finds the new token in the cache, instead of spending the refresh token again.
AuthResult<std::string> AuthClient::access_token(std::optional<std::string>& account) {
  std::lock_guard refresh(refresh_lock_);
  while (true) {
    std::uint64_t generation;
    std::string refresh_token, subject, nonce;
    {
      std::lock_guard guard(session_lock_);
      if (auto loaded = load_session(); !loaded) return std::unexpected(loaded.error());
      if (!session_) return fail(AuthError::signed_out());
      // Checked before a cached token is handed out, so work begun under one account can't go on
      // with the token of another.
      if (account && *account != session_->subject) return fail(AuthError::account_changed());
      account = session_->subject;
      // The comparison is strict: a token with 61 s left is used, one with exactly 60 s is
      // refreshed.
      if (session_->access_token && session_->access_expires_at > now() + kTokenMargin) {
        return *session_->access_token;
      }
      // Copied under the lock, because the session may be replaced or removed while the request
      // runs.
      generation = generation_;
      refresh_token = session_->refresh_token;
      subject = session_->subject;
      nonce = session_->nonce;
    }
    auto issuer = discovery();
    if (!issuer) return std::unexpected(issuer.error());
    auto grant = refresh_tokens(**issuer, refresh_token, subject, nonce, issuer_http_);

    std::lock_guard guard(session_lock_);
    // The next pass reads the new session. `account` is filled by then, so a switch to another
    // account ends in account_changed.
    if (generation_ != generation) continue;  // signed in or out meanwhile: the result is stale
    if (!grant) {
      // Only a sign-in that the issuer declares expired ends the session; after other failures it
      // stays, and a later call can try again.
      if (auth_error_of(grant.error()).kind() == AuthError::Kind::SignInExpired) {
        (void)store_->remove();
        session_.reset();
        ++generation_;
      }
      return std::unexpected(grant.error());
    }
    if (!session_) return fail(AuthError::signed_out());
    session_->access_token = grant->access_token;
    session_->access_expires_at = expiry(*grant);
    // An answer with no refresh token, or the same one, causes no write to the store.
    if (grant->refresh_token && *grant->refresh_token != session_->refresh_token) {
      session_->refresh_token = *grant->refresh_token;
      if (auto saved = persist_session(*session_); !saved) return std::unexpected(saved.error());
    }
    return grant->access_token;
  }
}

// Compared by value, since another caller may have fetched a newer token already. The refresh
// token stays, so the next access_token call gets a replacement.
void AuthClient::discard_access_token(std::string_view token) {
  std::lock_guard guard(session_lock_);
  if (session_ && session_->access_token && *session_->access_token == token) session_->access_token.reset();
}

AuthResult<std::optional<std::string>> AuthClient::stored_account() {
  std::lock_guard guard(session_lock_);
  if (auto loaded = load_session(); !loaded) return std::unexpected(loaded.error());
  if (!session_) return std::optional<std::string>();
  return std::optional(session_->subject);
}

AuthResult<std::optional<Session>> AuthClient::forget_session() {
  // Same lock order as in access_token; the reverse order could deadlock the two. Sign-out
  // therefore also waits for a running refresh.
  std::lock_guard refresh(refresh_lock_);
  std::lock_guard guard(session_lock_);
  if (auto loaded = load_session(); !loaded) return std::unexpected(loaded.error());
  // The store comes first: if it fails, the session in memory and a running sign-in are untouched
  // and the caller can try again.
  if (auto removed = store_->remove(); !removed) return std::unexpected(removed.error());
  // Without this, a browser sign-in still in progress could store a new session right after the
  // sign-out.
  if (current_attempt_) {
    current_attempt_->cancel();
    current_attempt_.reset();
  }
  loaded_ = true;
  ++generation_;
  std::optional<Session> out = std::move(session_);
  // Moving from an optional leaves it holding an emptied value, so it has to be reset to count as
  // signed out.
  session_.reset();
  return out;
}

// Works on the session that forget_session handed out and leaves the client's own session alone.
AuthResult<void> AuthClient::logout_on_server(Session session) {
  std::string token;
  if (session.access_token && session.access_expires_at > now() + kTokenMargin) {
    token = *session.access_token;
  } else {
    auto issuer = discovery();
    if (!issuer) return std::unexpected(issuer.error());
    auto grant = refresh_tokens(**issuer, session.refresh_token, session.subject, session.nonce, issuer_http_);
    if (!grant) return std::unexpected(grant.error());
    token = grant->access_token;  // a rotated refresh token is of no use any more
  }
  std::string url = api_origin_;
  while (!url.empty() && url.back() == '/') url.pop_back();
  url += "/v1/session/logout";
  if (!http::Url::parse(url)) return fail(AuthError::protocol("invalid logout URL"));
  http::Request request{"POST", url, {{"Authorization", "Bearer " + token}}, {}};
  auto response = send_to_issuer(api_http_, request);
  if (!response || response->status < 200 || response->status > 299) return fail(AuthError::network());
  return {};
}

// Flag and sequence are checked under the same lock as the save, so an attempt that was cancelled,
// or replaced by a newer one, can't overwrite the session.
AuthResult<std::string> AuthClient::store_session(const CancelFlag& cancel, SignInTokens tokens) {
  std::lock_guard guard(session_lock_);
  if (cancel.is_set() || !current_attempt_ || current_attempt_->sequence() != cancel.sequence()) {
    return fail(AuthError::cancelled());
  }
  Session s{tokens.subject, tokens.nonce, tokens.grant.refresh_token.value_or(""), tokens.grant.access_token,
            expiry(tokens.grant)};
  // Saved before memory changes, so a failed save leaves the previous session in use.
  if (auto saved = persist_session(s); !saved) return std::unexpected(saved.error());
  current_attempt_.reset();
  loaded_ = true;
  // Makes a refresh that is still under way discard its answer.
  ++generation_;
  session_ = std::move(s);
  return session_->subject;
}

// The lock isn't held during the request, so two callers may both fetch and the later result
// stays. Failures aren't cached.
AuthResult<std::shared_ptr<const DiscoveredIssuer>> AuthClient::discovery() {
  {
    std::lock_guard guard(discovery_lock_);
    if (discovery_) return discovery_;
  }
  auto found = discover_issuer(issuer_, client_id_, issuer_http_);
  if (!found) return std::unexpected(found.error());
  std::lock_guard guard(discovery_lock_);
  discovery_ = *found;
  return *found;
}

void AuthClient::end_attempt(const CancelFlag& cancel) {
  std::lock_guard guard(session_lock_);
  // The sequence is compared so that an old attempt, ending late, doesn't clear the newer one.
  if (current_attempt_ && current_attempt_->sequence() == cancel.sequence()) current_attempt_.reset();
}

AuthResult<std::string> AuthClient::sign_in(const CancelFlag& cancel, const Presenter& presenter) {
  {
    std::lock_guard guard(session_lock_);
    if (current_attempt_) current_attempt_->cancel();
    current_attempt_ = cancel;
  }
  // Clears the attempt on each way out below. The destructor takes session_lock_, so the block
  // above must have released it.
  struct EndAttempt {
    AuthClient* client;
    const CancelFlag& cancel;
    ~EndAttempt() { client->end_attempt(cancel); }
  } end_attempt{this, cancel};

  if (cancel.is_set()) return fail(AuthError::cancelled());
  // Taken before any request, so a second process fails before its browser page opens.
  if (auto locked = store_->lock(); !locked) return std::unexpected(locked.error());
  // Asks the issuer afresh instead of using the cached answer, then replaces the cache.
  auto issuer = discover_issuer(issuer_, client_id_, issuer_http_);
  if (!issuer) return std::unexpected(issuer.error());
  {
    std::lock_guard guard(discovery_lock_);
    discovery_ = *issuer;
  }
  // Bound before the URL is built, because the redirect address contains the listener's port.
  auto listener = bind_callback_listener();
  if (!listener) return std::unexpected(listener.error());
  auto pending = authorization_url(*issuer, "http://127.0.0.1:" + std::to_string(listener->port) + "/callback");
  if (!pending) return std::unexpected(pending.error());
  if (cancel.is_set()) return fail(AuthError::cancelled());
  if (auto shown = presenter(pending->url); !shown) return std::unexpected(shown.error());

  // Uses the real clock, not now(), so moving the clock of token expiry doesn't change the browser
  // wait.
  auto deadline = std::chrono::steady_clock::now() + sign_in_wait_;
  auto callback = serve_sign_in_callback(*listener, pending->state, issuer_, (*issuer)->response_issuer.has_value(),
                                         cancel.flag(), deadline);
  if (!callback) return std::unexpected(callback.error());
  auto tokens = exchange_code(*pending, callback->code, issuer_http_);
  if (!tokens) {
    // From here on the browser is waiting, so failures must be answered too.
    callback_reply(std::move(*callback), false);
    return std::unexpected(tokens.error());
  }
  auto account = store_session(cancel, std::move(*tokens));
  // Answered after the save, so the success page appears only once the session is stored.
  callback_reply(std::move(*callback), account.has_value());
  return account;
}

}  // namespace talvo::auth

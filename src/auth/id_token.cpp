/*
 * Reads an issuer's signing keys and checks ID tokens against them. A token is split and decoded,
 * its header and claims are read, and then issuer, audience, signature, expiry, nonce and subject
 * are checked in that order, so the first failure decides the message. Claims count as proven only
 * once the signature has passed, and an IdToken is built only after the last check. That result
 * can then be used to tie an access token to the same sign-in. OpenSSL does the RSA work, and its
 * objects are held by owning pointers so that early returns release them.
 */
#include "auth/id_token.h"

#include <openssl/core_names.h>
#include <openssl/evp.h>
#include <openssl/param_build.h>

#include <algorithm>
#include <memory>

#include "auth/encoding.h"
#include "base/sha256.h"
#include "json/read_into.h"
#include "json/record.h"

namespace talvo::auth {
namespace {

constexpr std::string_view kInvalid = "the ID token is invalid";

// The members of a key are texts; a null is refused like any other kind.
std::optional<SigningKey> read_key(json::Reader& r, bool& is_rsa) {
  // This order is shared with the slots below, because the reader hands back the index of the
  // field it met.
  static constexpr json::Field kFields[] = {
      {"kty", true}, {"kid", false}, {"alg", false}, {"n", false}, {"e", false}};
  std::optional<std::string> kty, kid, alg, n, e;
  std::optional<std::string>* const slots[] = {&kty, &kid, &alg, &n, &e};
  auto read = json::read_object(r, "a JSON Web Key", kFields, json::Strictness::lenient,
                                [&](std::size_t i) { return json::read_into(r, slots[i]->emplace()); });
  if (!read || !kty) return std::nullopt;
  is_rsa = *kty == "RSA";
  // A key of another type is readable but of no use here. The empty key returned with is_rsa false
  // tells the caller to skip it, whereas none makes the whole set unreadable.
  if (!is_rsa) return SigningKey{};
  // An RSA key without a modulus or exponent spoils the set; it is not skipped like a foreign key
  // type.
  if (!n || !e) return std::nullopt;
  auto nb = base64url_decode(*n);
  auto eb = base64url_decode(*e);
  if (!nb || !eb || nb->empty() || eb->empty()) return std::nullopt;
  return SigningKey{kid, alg, std::move(*nb), std::move(*eb)};
}

struct PkeyDeleter {
  void operator()(EVP_PKEY* k) const { EVP_PKEY_free(k); }
};
using Pkey = std::unique_ptr<EVP_PKEY, PkeyDeleter>;

// Builds an OpenSSL public key from the raw big-endian modulus and exponent. Null means that some
// step failed, which verify_rs256 treats as a signature that does not match.
Pkey rsa_key(const SigningKey& key) {
  // The builder refers to the numbers pushed into it, so n and e must outlive the conversion to
  // params below.
  std::unique_ptr<OSSL_PARAM_BLD, decltype(&OSSL_PARAM_BLD_free)> bld(OSSL_PARAM_BLD_new(), OSSL_PARAM_BLD_free);
  if (!bld) return nullptr;
  std::unique_ptr<BIGNUM, decltype(&BN_free)> n(
      BN_bin2bn(reinterpret_cast<const unsigned char*>(key.n.data()), static_cast<int>(key.n.size()), nullptr), BN_free);
  std::unique_ptr<BIGNUM, decltype(&BN_free)> e(
      BN_bin2bn(reinterpret_cast<const unsigned char*>(key.e.data()), static_cast<int>(key.e.size()), nullptr), BN_free);
  if (!n || !e || !OSSL_PARAM_BLD_push_BN(bld.get(), OSSL_PKEY_PARAM_RSA_N, n.get()) ||
      !OSSL_PARAM_BLD_push_BN(bld.get(), OSSL_PKEY_PARAM_RSA_E, e.get())) {
    return nullptr;
  }
  std::unique_ptr<OSSL_PARAM, decltype(&OSSL_PARAM_free)> params(OSSL_PARAM_BLD_to_param(bld.get()), OSSL_PARAM_free);
  std::unique_ptr<EVP_PKEY_CTX, decltype(&EVP_PKEY_CTX_free)> ctx(EVP_PKEY_CTX_new_from_name(nullptr, "RSA", nullptr),
                                                                  EVP_PKEY_CTX_free);
  if (!params || !ctx || EVP_PKEY_fromdata_init(ctx.get()) <= 0) return nullptr;
  EVP_PKEY* out = nullptr;
  if (EVP_PKEY_fromdata(ctx.get(), &out, EVP_PKEY_PUBLIC_KEY, params.get()) <= 0) return nullptr;
  // From here the caller owns the key, and the deleter frees it.
  return Pkey(out);
}

// True only when the signature fits these exact bytes under this key. With an RSA key and SHA-256,
// OpenSSL defaults to PKCS #1 v1.5 padding, which is what RS256 means.
bool verify_rs256(const SigningKey& key, std::string_view signed_part, std::string_view signature) {
  Pkey pkey = rsa_key(key);
  if (!pkey) return false;
  std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> md(EVP_MD_CTX_new(), EVP_MD_CTX_free);
  if (!md || EVP_DigestVerifyInit(md.get(), nullptr, EVP_sha256(), nullptr, pkey.get()) <= 0) return false;
  // The result is compared with 1 because a mismatch gives 0 and other errors may be negative,
  // which would count as true in a plain test.
  return EVP_DigestVerify(md.get(), reinterpret_cast<const unsigned char*>(signature.data()), signature.size(),
                          reinterpret_cast<const unsigned char*>(signed_part.data()), signed_part.size()) == 1;
}

// The keys that may have signed a token with this key id: the matching one, or
// every usable key when the token names none.
std::vector<const SigningKey*> candidates(const SigningKeys& keys, const std::optional<std::string>& kid) {
  // The pointers lead into the given set, so they hold only while it lives and is not changed.
  std::vector<const SigningKey*> out;
  for (const auto& k : keys.keys) {
    // A key that names no algorithm stays usable; one that names another, such as RS512, is left
    // out.
    if (k.alg && *k.alg != "RS256") continue;
    // When the token names a key id, a key without one does not match either.
    if (kid && k.kid != kid) continue;
    out.push_back(&k);
  }
  return out;
}

// The header members that matter for the check. An absent text stays empty, and verify_id_token
// decides whether that is allowed.
struct Header {
  std::optional<std::string> alg;
  std::optional<std::string> kid;
  bool encrypted = false;
};

// None when the text is not a readable header object; a missing `alg` is not a failure at this
// point.
std::optional<Header> read_header(std::string_view text) {
  static constexpr json::Field kFields[] = {{"alg", false}, {"kid", false}, {"enc", false}};
  Header h;
  auto read = json::read_document(text, [&](json::Reader& r) {
    return json::read_object(r, "a JOSE header", kFields, json::Strictness::lenient,
                             [&](std::size_t i) -> json::Result<void> {
                               switch (i) {
                                 case 0: return json::read_into(r, h.alg.emplace());
                                 case 1: return json::read_into(r, h.kid.emplace());
                                 default:
                                   // Any content-encryption member marks a token this client cannot verify.
                                   h.encrypted = true;
                                   return r.skip_value();
                               }
                             });
  });
  if (!read) return std::nullopt;
  return h;
}

// The claims as they stand in the token, not yet checked. Optional members keep an absent claim
// apart from an empty one, a difference that the nonce and subject checks depend on.
struct Claims {
  std::optional<std::string> iss, sub, nonce, at_hash;
  std::vector<std::string> aud;
  bool has_aud = false;
  std::optional<std::int64_t> exp;
};

// Any claim, known or not, may be named once only.
std::optional<Claims> read_claims(std::string_view text) {
  static constexpr json::Field kFields[] = {{"iss", false},     {"sub", false}, {"nonce", false},
                                            {"at_hash", false}, {"aud", false}, {"exp", false}};
  Claims c;
  auto read_audience = [&](json::Reader& r) -> json::Result<void> {
    // Set even for an empty list, which leaves aud empty and is refused later just like a missing
    // audience.
    c.has_aud = true;
    // One audience as a text, or a list of them.
    if (r.peek_type() == json::Type::string) return json::read_into(r, c.aud.emplace_back());
    return json::read_into(r, c.aud);
  };
  auto read_expiry = [&](json::Reader& r) -> json::Result<void> {
    auto v = r.read_f64();
    if (!v) return std::unexpected(v.error());
    // Clamped before the conversion: a number outside the integer range is far past or future.
    const double seconds = std::clamp(*v, -9.0e18, 9.0e18);
    // The bound of 9.0e18 lies below the 64-bit limit of about 9.22e18, so the conversion is
    // defined. A fraction is cut off: 1700000000.9 becomes 1700000000.
    c.exp = static_cast<std::int64_t>(seconds);
    return {};
  };
  auto read = json::read_document(text, [&](json::Reader& r) {
    return json::read_object(r, "ID token claims", kFields, json::Strictness::lenient_unique,
                             [&](std::size_t i) -> json::Result<void> {
                               switch (i) {
                                 case 0: return json::read_into(r, c.iss.emplace());
                                 case 1: return json::read_into(r, c.sub.emplace());
                                 case 2: return json::read_into(r, c.nonce.emplace());
                                 case 3: return json::read_into(r, c.at_hash.emplace());
                                 case 4: return read_audience(r);
                                 // Index 5, the only one left, is the expiry.
                                 default: return read_expiry(r);
                               }
                             });
  });
  if (!read) return std::nullopt;
  return c;
}

}  // namespace

// Any member, known or not, may be named once only.
std::optional<SigningKeys> read_signing_keys(std::string_view text) {
  // The list is required, so an object without "keys" is unreadable, while an empty list gives a
  // readable set that can verify nothing.
  static constexpr json::Field kFields[] = {{"keys", true}};
  SigningKeys out;
  auto read_keys = [&](json::Reader& r) -> json::Result<void> {
    if (auto ok = r.begin_array("a key list"); !ok) return ok;
    while (true) {
      auto more = r.next_element();
      if (!more) return std::unexpected(more.error());
      if (!*more) return {};
      bool is_rsa = false;
      // Taken before the key is read, so that the failure points at its start and not at where
      // reading stopped.
      const std::size_t start = r.position();
      auto k = read_key(r, is_rsa);
      // read_key gives only none, so a reader error is made here to stop the outer read. One bad
      // key thereby refuses the whole set.
      if (!k) return std::unexpected(r.fail_at(start, json::ReadErrorKind::syntax, "unreadable key"));
      // Keys of other types are dropped, so the set holds RSA keys only.
      if (is_rsa) out.keys.push_back(std::move(*k));
    }
  };
  auto read = json::read_document(text, [&](json::Reader& r) {
    return json::read_object(r, "a JSON Web Key Set", kFields, json::Strictness::lenient_unique,
                             [&](std::size_t) { return read_keys(r); });
  });
  if (!read) return std::nullopt;
  return out;
}

// Each failure is a protocol error. The caller passes the current time, which leaves the expiry
// check independent of the system clock.
AuthResult<IdToken> verify_id_token(std::string_view token, const SigningKeys& keys, std::string_view issuer,
                                    std::string_view client_id, NonceRule rule, std::string_view expected_nonce,
                                    std::chrono::system_clock::time_point now) {
  auto dot1 = token.find('.');
  auto dot2 = dot1 == std::string_view::npos ? dot1 : token.find('.', dot1 + 1);
  // Exactly two dots are allowed. The five-part form of an encrypted token has four and is refused
  // here.
  if (dot2 == std::string_view::npos || token.find('.', dot2 + 1) != std::string_view::npos)
    return fail_protocol(kInvalid);
  auto header_text = base64url_decode(token.substr(0, dot1));
  // The middle part lies between the dots: in "a.b.c" they are at 1 and 3, so one character is
  // taken from 2.
  auto claims_text = base64url_decode(token.substr(dot1 + 1, dot2 - dot1 - 1));
  auto signature = base64url_decode(token.substr(dot2 + 1));
  if (!header_text || !claims_text || !signature) return fail_protocol(kInvalid);
  auto header = read_header(*header_text);
  auto claims = read_claims(*claims_text);
  // A token that is declared unsigned, is marked as encrypted or has an empty signature is refused
  // before its claims are looked at.
  if (!header || !claims || !header->alg || header->encrypted || *header->alg == "none" || signature->empty()) {
    return fail_protocol(kInvalid);
  }

  if (!claims->iss || *claims->iss != issuer) return fail_protocol("the ID token is from another issuer");
  // Starts false for a missing or empty audience, since the loop below would otherwise approve a
  // list with nothing in it.
  bool audience_ok = claims->has_aud && !claims->aud.empty();
  // Every entry must be this client; a list that also names another one is refused.
  for (const auto& a : claims->aud) audience_ok = audience_ok && a == client_id;
  if (!audience_ok) return fail_protocol("the ID token is for another client");

  bool signature_ok = false;
  // With any other algorithm no key is tried and the flag stays false, so the token fails as
  // having an invalid signature.
  if (*header->alg == "RS256") {
    // The signature covers the encoded header and claims with the dot between them, as received.
    // Encoding the decoded parts again could give different bytes.
    std::string_view signed_part = token.substr(0, dot2);
    // A token without a key id may have several candidates, and one match is enough. With no
    // candidate the signature is refused.
    for (const SigningKey* k : candidates(keys, header->kid)) {
      if (verify_rs256(*k, signed_part, *signature)) {
        signature_ok = true;
        break;
      }
    }
  }
  if (!signature_ok) return fail_protocol("the ID token signature is invalid");

  // A token without an expiry is refused and not treated as lasting forever.
  if (!claims->exp) return fail_protocol(kInvalid);
  auto now_s = std::chrono::duration_cast<std::chrono::seconds>(now.time_since_epoch()).count();
  // There is no allowance for clock skew, and the expiry second itself is too late: with an expiry
  // of 1000, a time of 999.9 counts as 999 and passes, while 1000.0 fails.
  if (*claims->exp <= now_s) return fail_protocol("the ID token has expired");

  // A nonce that is present must match under either rule. The rule only decides whether a token
  // without one is refused.
  if (claims->nonce ? *claims->nonce != expected_nonce : rule == NonceRule::required) {
    return fail_protocol("the ID token nonce does not match");
  }
  if (!claims->sub) return fail_protocol(kInvalid);
  return IdToken{*header->alg, header->kid, *claims->sub, claims->nonce, claims->at_hash};
}

// Ties an access token to an ID token through the hash the latter carries, so it expects the
// result of verify_id_token.
AuthResult<void> check_access_token_hash(const IdToken& token, const SigningKeys& keys,
                                         std::string_view access_token) {
  // The hash is optional, so a token without one passes with nothing compared.
  if (!token.at_hash) return {};
  constexpr std::string_view kBad = "the access token hash is invalid";
  // Only RS256 (SHA-256) tokens are ever verified, and the key must still be in the set.
  if (token.algorithm != "RS256" || candidates(keys, token.kid).empty()) return fail_protocol(kBad);
  auto digest = base::sha256(access_token);
  // The claim holds the left half of the digest: 16 of the 32 bytes, which encode to 22
  // characters.
  std::string left(reinterpret_cast<const char*>(digest.data()), digest.size() / 2);
  // The comparison is made on the encoded text, so a padded claim or one in the standard
  // alphabet's "+" and "/" does not match.
  if (base64url_encode(left) != *token.at_hash) return fail_protocol(kBad);
  return {};
}

}  // namespace talvo::auth

#pragma once
// The stand-in Talvo service of the service client's tests (service.py),
// started once per test process, and the fixture that signs in against the
// stand-in identity provider and builds an ApiClient for the stand-in.

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "auth/testing/sign_in_fixture.h"
#include "json/value.h"
#include "transcription/api_client.h"

namespace talvo::transcription::testing {

// One request as the stand-in received it.
struct Received {
  std::string method;
  std::string path;
  std::vector<std::pair<std::string, std::string>> headers;  // in the order they arrived
  std::string body;
  std::string alpn;  // the protocol agreed by ALPN on TLS connections; empty otherwise

  std::optional<std::string> header(std::string_view name) const;
  std::vector<std::string> header_names() const;
};

struct StandInService {
  std::string http_origin;   // http://127.0.0.1:<port>
  std::string https_origin;  // https://127.0.0.1:<port>
  int https_port = 0;

  // Clears what was received, the scripts and the account state.
  void reset() const;
  // Sends switches (a JSON object, see service.py).
  void control(const std::string& json) const;
  // Queues one scripted answer (a JSON object) for "METHOD /path".
  void script(const std::string& route, const std::string& answer_json) const;
  std::vector<Received> received() const;
  // Body bytes of the streamed upload in flight (or last finished) so far, and whether it ended.
  std::pair<long, bool> stream_progress() const;
};

// Started on first use; its CA is trusted by the HTTP clients made afterwards.
const StandInService& stand_in_service();

// A signed-in sign-in client and an ApiClient on the stand-in's plain origin.
class ServiceTest : public auth::testing::SignInClient {
 protected:
  void SetUp() override;

  std::shared_ptr<ApiClient> api_;
  std::optional<std::string> account_;
};

}  // namespace talvo::transcription::testing

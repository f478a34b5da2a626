#include "transcription/testing/stand_in_service.h"

#include <algorithm>
#include <cctype>
#include <fstream>

#include "base/ascii.h"
#include "json/reader.h"
#include "transcription/api_origin.h"
#include "talvo_build_paths.h"

namespace {
std::string g_service_roots;
}

// Trust the stand-in service's CA: only the test programs define this hook.
extern "C" const char* talvo_http_test_service_roots() {
  // Null until the service has started. The pointer belongs to g_service_roots, which is assigned
  // once, during the start.
  return g_service_roots.empty() ? nullptr : g_service_roots.c_str();
}

namespace talvo::transcription::testing {
namespace {

http::Client control_client() {
  // Built on the first call and then copied out. The origin is plain http on the loopback address,
  // so https_only and the proxy are off. The limit of 64 << 20 is 67,108,864 bytes, since a
  // request list carries whole uploaded bodies.
  static const http::Client shared = [] {
    http::ClientOptions options;
    options.max_body = 64 << 20;
    options.use_proxy = false;
    options.https_only = false;
    return http::Client(options);
  }();
  return shared;
}

std::optional<json::Value> parse(const std::string& text) {
  json::Reader reader(text);
  auto value = json::Value::from_json(reader);
  if (!value) return std::nullopt;
  return std::move(*value);
}

const std::string* text_of(const json::Value::Object& o, const std::string& key) {
  auto it = o.find(key);
  return it == o.end() ? nullptr : it->second.as_string();
}

}  // namespace

// With repeated headers the first one that arrived wins.
std::optional<std::string> Received::header(std::string_view name) const {
  for (const auto& [k, v] : headers) {
    if (base::equals_ignoring_ascii_case(k, name)) {
      return v;
    }
  }
  return std::nullopt;
}

std::vector<std::string> Received::header_names() const {
  std::vector<std::string> names;
  for (const auto& h : headers) names.push_back(h.first);
  return names;
}

void StandInService::reset() const { control(R"({"reset": true})"); }

void StandInService::control(const std::string& json) const {
  auto r = control_client().send({"POST", http_origin + "/_control", {{"Content-Type", "application/json"}}, json});
  // A failed assertion leaves this method but not the calling test, which goes on with the failure
  // recorded.
  ASSERT_TRUE(r && r->status == 200) << "the stand-in service refused its switches: " << json;
}

void StandInService::script(const std::string& route, const std::string& answer_json) const {
  // Pastes both arguments in unescaped, so the route may hold no quotes and the answer must be
  // valid JSON. "POST /v1/reports" with {"status": 500} becomes {"answers": {"POST /v1/reports":
  // [{"status": 500}]}}.
  control(R"({"answers": {")" + route + R"(": [)" + answer_json + "]}}");
}

std::vector<Received> StandInService::received() const {
  std::vector<Received> out;
  auto r = control_client().send({"GET", http_origin + "/_requests", {}, {}});
  EXPECT_TRUE(r && r->status == 200) << "the stand-in service did not list its requests";
  if (!r) return out;
  auto value = parse(r->body);
  if (!value || !value->as_array()) return out;
  for (const auto& item : *value->as_array()) {
    const auto& o = *item.as_object();
    Received rec{*text_of(o, "method"), *text_of(o, "path"), {}, *text_of(o, "body")};
    for (const auto& h : *o.at("headers").as_array()) {
      const auto& pair = *h.as_array();
      rec.headers.emplace_back(*pair[0].as_string(), *pair[1].as_string());
    }
    // The stand-in sends bodies as Latin-1 text: one character per byte.
    std::string bytes;
    for (std::size_t i = 0; i < rec.body.size(); ++i) {
      unsigned char c = static_cast<unsigned char>(rec.body[i]);
      if (c < 0x80) {
        bytes.push_back(static_cast<char>(c));
      } else {
        // Characters from 0x80 to 0xFF take two UTF-8 bytes, and ++i consumes the second. Byte
        // 0xFF arrives as C3 BF: (0x03 << 6) | 0x3F gives 0xFF again.
        bytes.push_back(static_cast<char>(((c & 0x1f) << 6) | (static_cast<unsigned char>(rec.body[++i]) & 0x3f)));
      }
    }
    rec.body = std::move(bytes);
    if (const auto* alpn = o.at("alpn").as_string()) rec.alpn = *alpn;
    out.push_back(std::move(rec));
  }
  return out;
}

std::pair<long, bool> StandInService::stream_progress() const {
  auto r = control_client().send({"GET", http_origin + "/_stream", {}, {}});
  // -1 means that no progress could be read, which differs from an upload with 0 bytes so far.
  if (!r) return {-1, false};
  auto value = parse(r->body);
  if (!value || !value->as_object()) return {-1, false};
  const auto& o = *value->as_object();
  return {static_cast<long>(*o.at("bytes").as_f64()), *o.at("done").as_bool()};
}

const StandInService& stand_in_service() {
  static auth::testing::Child child;
  static StandInService service;
  static bool started = false;
  if (started) return service;
  // Set before the start, so a failed start is not tried again by each test; http_origin then
  // stays empty, and ServiceTest::SetUp checks for that.
  started = true;
  auto folder = auth::testing::fresh_folder("service");
  child.start({"/usr/bin/python3", std::string(TALVO_SOURCE_DIR) + "/src/transcription/testing/service.py",
               folder.string()});
  std::string line = child.read_line();
  auto value = parse(line);
  if (!value || !value->as_object()) {
    ADD_FAILURE() << "the stand-in service did not start: " << line;
    return service;
  }
  const auto& o = *value->as_object();
  service.http_origin = *text_of(o, "http");
  service.https_origin = *text_of(o, "https");
  service.https_port = static_cast<int>(*o.at("https_port").as_f64());
  std::ifstream in(*text_of(o, "ca"));
  g_service_roots.assign(std::istreambuf_iterator<char>(in), {});
  return service;
}

void ServiceTest::SetUp() {
  const auto& service = stand_in_service();
  ASSERT_FALSE(service.http_origin.empty()) << "the stand-in service is not running";
  service.reset();
  SignInClient::SetUp();
  // Must come after the base SetUp and before make_client, which builds the client from config_.
  config_.api_origin = service.http_origin;
  client_ = make_client();
  auto signed_in = sign_in(*client_);
  ASSERT_TRUE(signed_in.has_value()) << "sign-in against the stand-in provider failed: " << signed_in.error().message();
  auto api = ApiClient::create(*api_origin_from(service.http_origin), client_);
  ASSERT_TRUE(api.has_value()) << api.error().message();
  api_ = *api;
}

}  // namespace talvo::transcription::testing

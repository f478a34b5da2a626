#pragma once
// A small blocking HTTP/1.1 client over libcurl: no redirects, no retries,
// bounded bodies, the built-in root certificates, one request per call.

#include <atomic>
#include <chrono>
#include <cstdint>
#include <expected>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace talvo::http {

struct Header {
  std::string name;
  std::string value;
};

// Hands out the next bytes of a streamed request body: the count written
// (0 ends the body), or none when the body failed (the request is aborted).
using BodySource = std::function<std::optional<std::size_t>(std::span<char>)>;

struct Request {
  std::string method = "GET";
  std::string url;
  std::vector<Header> headers;
  std::string body;
  // A body shared with its owner instead of `body` (large uploads are not copied).
  std::shared_ptr<const std::string> shared_body;
  // A body of unknown length, sent with chunked transfer coding as it is produced.
  BodySource body_source;
  // Replaces the client's time limit of the whole request.
  std::optional<std::chrono::milliseconds> timeout;
  // Replaces the client's body limit for this request.
  std::optional<std::size_t> max_body;
  // When set, an answer outside 200 to 299 keeps only this many bytes of its
  // body and the rest is not read (instead of failing as too large).
  std::optional<std::size_t> error_body_keep;
};

struct Response {
  std::uint16_t status = 0;
  std::vector<Header> headers;
  std::string body;

  // The first header of that name (compared without regard to case).
  std::optional<std::string_view> header(std::string_view name) const;
};

enum class SendFailure {
  transport,  // connection, TLS, time limit, refused scheme: no complete response head
  too_large,  // the body is, or is announced to be, over the limit
  body,       // the head arrived, then reading the body failed (time limit included)
};

struct ClientOptions {
  std::chrono::milliseconds connect_timeout{10'000};
  std::chrono::milliseconds total_timeout{20'000};
  std::size_t max_body = 262'144;
  bool use_proxy = true;    // false: neither configured nor environment proxies
  bool https_only = true;   // false also allows plain http
  // When set and true, a transfer in progress gives up within about a second
  // (curl's progress callback), so a thread ending at exit is not kept waiting.
  std::shared_ptr<std::atomic<bool>> cancel;
};

class Client {
 public:
  explicit Client(ClientOptions options);

  // Sends one request and reads the whole answer, whatever its status.
  std::expected<Response, SendFailure> send(const Request& request) const;

  const ClientOptions& options() const { return options_; }

 private:
  struct Pool;  // idle transfer handles: their open connections are reused

  ClientOptions options_;
  std::shared_ptr<Pool> pool_;
};

// False when libcurl cannot be set up in this process.
bool http_available();

}  // namespace talvo::http

/*
 * Performs one blocking HTTP request through libcurl's function table. send takes an idle handle
 * from the pool or creates one, sets its options and runs the transfer. Meanwhile on_header and
 * on_body fill a Transfer on send's stack, and its flags, read before curl's own result code,
 * decide what the caller gets. The pool is shared between threads under its mutex, and a handle
 * returns to it only after a complete transfer.
 */
#include "http/client.h"

#include <curl/curl.h>

#include <algorithm>
#include <memory>
#include <mutex>

#include "base/ascii.h"
#include "http/curl_library.h"
#include "http/trusted_roots.h"

namespace talvo::http {
namespace {

bool global_init() {
  // The static is initialised once, even with several threads calling, and a failure is remembered
  // for the life of the process. The library is checked first, so curl_api() is not used without
  // it.
  static const bool ok = curl_library() != nullptr && curl_api().global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK;
  return ok;
}

// The result is a view into s and lives no longer than the text behind it.
std::string_view trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r' || s.back() == '\n')) s.remove_suffix(1);
  return s;
}

// Returning non-zero makes curl abort the transfer.
int on_progress(void* cancel, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
  // The pointer is the raw one from options_.cancel, which the client keeps alive while send runs.
  return static_cast<std::atomic<bool>*>(cancel)->load() ? 1 : 0;
}

// The state of one send, written by the callbacks during the transfer and read by send after it.
struct Transfer {
  std::size_t limit = 0;
  std::optional<std::size_t> error_keep;
  long status = 0;         // of the latest response head
  bool head_done = false;  // a final (non-1xx) head was read completely
  bool too_large = false;
  bool cut = false;        // an error body was cut at error_keep on purpose
  Response response;

  // Depends on status, so it is meaningful only after on_header has seen the status line. With
  // error_keep set, a 404 gives true and a 204 false.
  bool keeps_error_body() const { return error_keep.has_value() && (status < 200 || status > 299); }
};

long status_of(std::string_view line) {
  // "HTTP/1.1 200 OK"
  auto space = line.find(' ');
  if (space == std::string_view::npos) return 0;
  long status = 0;
  // Reads up to three characters after the first space: "200" builds 2, 20, 200. Anything but a
  // digit there makes the status 0.
  for (std::size_t i = space + 1; i < line.size() && i < space + 4; ++i) {
    if (line[i] < '0' || line[i] > '9') return 0;
    status = status * 10 + (line[i] - '0');
  }
  return status;
}

// curl passes one complete header line per call. Returning any count other than the line's size
// makes it abort the transfer.
std::size_t on_header(char* data, std::size_t size, std::size_t count, void* user) {
  auto& t = *static_cast<Transfer*>(user);
  std::string_view line(data, size * count);
  if (line.starts_with("HTTP/")) {
    t.response.headers.clear();  // a new response head (after an interim one)
    t.status = status_of(line);
    return line.size();
  }
  if (line == "\r\n" || line == "\n") {
    // The blank line ends a head. After an interim 100 it leaves head_done false, since the final
    // head is still to come.
    if (t.status >= 200) t.head_done = true;
    return line.size();
  }
  auto colon = line.find(':');
  if (colon == std::string_view::npos) return line.size();
  Header h{std::string(trim(line.substr(0, colon))), std::string(trim(line.substr(colon + 1)))};
  if (base::equals_ignoring_ascii_case(h.name, "content-length")) {
    std::uint64_t n = 0;
    bool digits = !h.value.empty();
    for (char c : h.value) {
      if (c < '0' || c > '9') {
        digits = false;
        break;
      }
      // Stops growing above 2^60, so a very long number cannot wrap round to a small one. At 2^60
      // itself, one more digit still fits into 64 bits.
      n = n > (1ull << 60) ? n : n * 10 + static_cast<unsigned>(c - '0');
    }
    // An announced length over the limit is refused before the body is read.
    if (digits && n > t.limit && !t.keeps_error_body()) {
      // The flag tells send why curl failed, as the return of 0 alone would look like any other
      // aborted transfer.
      t.too_large = true;
      return 0;
    }
  }
  t.response.headers.push_back(std::move(h));
  return line.size();
}

std::size_t on_body(char* data, std::size_t size, std::size_t count, void* user) {
  auto& t = *static_cast<Transfer*>(user);
  std::size_t n = size * count;
  if (t.keeps_error_body()) {
    // Only the first bytes of an error answer matter; the rest is not read.
    std::size_t room = *t.error_keep - t.response.body.size();
    // At most room bytes are added, so the body never exceeds error_keep and the subtraction
    // cannot wrap. With a limit of 10 and 8 bytes held, a chunk of 5 adds 2 and ends the transfer.
    t.response.body.append(data, std::min(room, n));
    if (n <= room) return n;
    t.cut = true;
    return CURL_WRITEFUNC_ERROR;
  }
  // Also catches bodies that came without a Content-Length or with one that is not a plain number.
  if (t.response.body.size() + n > t.limit) {
    t.too_large = true;
    return CURL_WRITEFUNC_ERROR;
  }
  t.response.body.append(data, n);
  return n;
}

std::size_t on_read(char* buffer, std::size_t size, std::size_t count, void* user) {
  auto& source = *static_cast<BodySource*>(user);
  auto n = source(std::span<char>(buffer, size * count));
  // No value means the source failed and the upload is aborted, whereas a count of 0 ends the body
  // normally.
  if (!n) return CURL_READFUNC_ABORT;
  return *n;
}

struct ListDeleter {
  void operator()(curl_slist* l) const { curl_api().slist_free_all(l); }
};

}  // namespace

// Named outside the file's private namespace: the client's pool keeps idle handles.
struct CurlDeleter {
  void operator()(CURL* c) const { curl_api().easy_cleanup(c); }
};

// The view points into this Response and is invalid once its headers change or it is destroyed.
std::optional<std::string_view> Response::header(std::string_view name) const {
  for (const auto& h : headers) {
    if (base::equals_ignoring_ascii_case(h.name, name)) return std::string_view(h.value);
  }
  return std::nullopt;
}

bool http_available() { return global_init(); }

// Held through a shared_ptr, so copies of a Client use the same idle handles and the same root
// certificates.
struct Client::Pool {
  std::string roots = trusted_roots_pem();  // read once per client, shared by its transfers
  std::mutex mutex;
  std::vector<std::unique_ptr<CURL, CurlDeleter>> idle;
};

Client::Client(ClientOptions options) : options_(options), pool_(std::make_shared<Pool>()) {}

std::expected<Response, SendFailure> Client::send(const Request& request) const {
  if (!global_init()) return std::unexpected(SendFailure::transport);
  std::unique_ptr<CURL, CurlDeleter> curl;
  {
    // The lock covers only the taking of a handle, not the transfer, so threads can send at the
    // same time.
    std::lock_guard guard(pool_->mutex);
    if (!pool_->idle.empty()) {
      curl = std::move(pool_->idle.back());
      pool_->idle.pop_back();
    }
  }
  if (curl) {
    curl_api().easy_reset(curl.get());  // options go; open connections stay
  } else {
    curl.reset(curl_api().easy_init());
  }
  if (!curl) return std::unexpected(SendFailure::transport);
  CURL* c = curl.get();
  // Handed back for reuse on every way out (only after a complete, successful transfer).
  struct GiveBack {
    // A reference to send's own pointer, declared before this guard and so destroyed after it. A
    // handle that is not moved into the pool is freed by that pointer.
    std::unique_ptr<CURL, CurlDeleter>& curl;
    Pool& pool;
    bool reusable = false;
    ~GiveBack() {
      if (!reusable || !curl) return;
      std::lock_guard guard(pool.mutex);
      // Keeps at most four idle handles; a fifth is closed instead, along with its connections.
      if (pool.idle.size() < 4) pool.idle.push_back(std::move(curl));
    }
  } give_back{curl, *pool_};
  Transfer transfer;
  transfer.limit = request.max_body.value_or(options_.max_body);
  transfer.error_keep = request.error_body_keep;
  // A copy, so state the source holds by value starts afresh each time the same Request is sent.
  BodySource source = request.body_source;

  std::unique_ptr<curl_slist, ListDeleter> headers;
  auto add_header = [&](const std::string& line) {
    // Returns the head of the extended list, or null with the old list untouched and still owned
    // by headers.
    curl_slist* next = curl_api().slist_append(headers.get(), line.c_str());
    if (next == nullptr) return false;
    (void)headers.release();
    // The old pointer was released first because next contains the old list: reset would otherwise
    // free the nodes it is about to own.
    headers.reset(next);
    return true;
  };
  for (const auto& h : request.headers) {
    // A header that would split the request is malformed; nothing is sent.
    if (h.name.empty() || h.name.find_first_of(":\r\n") != std::string::npos ||
        h.value.find_first_of("\r\n") != std::string::npos) {
      return std::unexpected(SendFailure::transport);
    }
    if (!add_header(h.name + ": " + h.value)) return std::unexpected(SendFailure::transport);
  }
  // A name with no value removes the header curl would add by itself, so an upload does not wait
  // for an interim 100 answer.
  if (!add_header("Expect:")) return std::unexpected(SendFailure::transport);
  if (source && !add_header("Transfer-Encoding: chunked")) return std::unexpected(SendFailure::transport);
  const auto timeout = request.timeout.value_or(options_.total_timeout);

  // NOCOPY makes curl read the certificates straight from the pool's string, which must stay
  // unchanged while a transfer runs.
  const curl_blob blob{pool_->roots.data(), pool_->roots.size(), CURL_BLOB_NOCOPY};
  // The chain stops at the first option curl refuses, and then nothing is sent. easy_setopt is
  // variadic, so numbers must be passed as long: hence the 0L, 1L and casts.
  bool ok =
      curl_api().easy_setopt(c, CURLOPT_URL, request.url.c_str()) == CURLE_OK &&
      curl_api().easy_setopt(c, CURLOPT_PROTOCOLS_STR, options_.https_only ? "https" : "http,https") == CURLE_OK &&
      curl_api().easy_setopt(c, CURLOPT_FOLLOWLOCATION, 0L) == CURLE_OK &&
      // A proxy's answer to CONNECT is not the service's response head.
      curl_api().easy_setopt(c, CURLOPT_SUPPRESS_CONNECT_HEADERS, 1L) == CURLE_OK &&
      curl_api().easy_setopt(c, CURLOPT_NOSIGNAL, 1L) == CURLE_OK &&
      curl_api().easy_setopt(c, CURLOPT_HTTP_VERSION, CURL_HTTP_VERSION_1_1) == CURLE_OK &&
      curl_api().easy_setopt(c, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(options_.connect_timeout.count())) ==
          CURLE_OK &&
      curl_api().easy_setopt(c, CURLOPT_TIMEOUT_MS, static_cast<long>(timeout.count())) == CURLE_OK &&
      curl_api().easy_setopt(c, CURLOPT_CAINFO_BLOB, &blob) == CURLE_OK &&
      curl_api().easy_setopt(c, CURLOPT_CAPATH, nullptr) == CURLE_OK &&
      curl_api().easy_setopt(c, CURLOPT_HTTPHEADER, headers.get()) == CURLE_OK &&
      curl_api().easy_setopt(c, CURLOPT_HEADERFUNCTION, on_header) == CURLE_OK &&
      curl_api().easy_setopt(c, CURLOPT_HEADERDATA, &transfer) == CURLE_OK &&
      curl_api().easy_setopt(c, CURLOPT_WRITEFUNCTION, on_body) == CURLE_OK &&
      curl_api().easy_setopt(c, CURLOPT_WRITEDATA, &transfer) == CURLE_OK;
  if (ok && !options_.use_proxy) ok = curl_api().easy_setopt(c, CURLOPT_NOPROXY, "*") == CURLE_OK;
  if (ok && options_.cancel) {
    // Checked before the transfer starts, so a request made after the cancel opens no connection.
    if (options_.cancel->load()) return std::unexpected(SendFailure::transport);
    // curl calls the progress function only while NOPROGRESS is 0.
    ok = curl_api().easy_setopt(c, CURLOPT_NOPROGRESS, 0L) == CURLE_OK &&
         curl_api().easy_setopt(c, CURLOPT_XFERINFOFUNCTION, on_progress) == CURLE_OK &&
         curl_api().easy_setopt(c, CURLOPT_XFERINFODATA, options_.cancel.get()) == CURLE_OK;
  }
  // shared_body wins over body, and body_source wins over both. A GET sends none of them.
  const std::string& body = request.shared_body ? *request.shared_body : request.body;
  if (ok && request.method == "GET") {
    ok = curl_api().easy_setopt(c, CURLOPT_HTTPGET, 1L) == CURLE_OK;
  } else if (ok && source) {
    // POST selects an upload fed by on_read; for another method, CUSTOMREQUEST below changes just
    // the method word.
    ok = curl_api().easy_setopt(c, CURLOPT_POST, 1L) == CURLE_OK &&
         curl_api().easy_setopt(c, CURLOPT_READFUNCTION, on_read) == CURLE_OK &&
         curl_api().easy_setopt(c, CURLOPT_READDATA, &source) == CURLE_OK;
    if (ok && request.method != "POST")
      ok = curl_api().easy_setopt(c, CURLOPT_CUSTOMREQUEST, request.method.c_str()) == CURLE_OK;
  } else if (ok) {
    // curl does not copy these bytes, so body must outlive the transfer. The explicit size lets it
    // contain zero bytes.
    ok = curl_api().easy_setopt(c, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body.size())) == CURLE_OK &&
         curl_api().easy_setopt(c, CURLOPT_POSTFIELDS, body.data()) == CURLE_OK;
    if (ok && request.method != "POST")
      ok = curl_api().easy_setopt(c, CURLOPT_CUSTOMREQUEST, request.method.c_str()) == CURLE_OK;
  }
  if (!ok) return std::unexpected(SendFailure::transport);

  CURLcode code = curl_api().easy_perform(c);
  // Tested before code, because a callback that stops the transfer also makes curl report an
  // error. The same goes for cut below.
  if (transfer.too_large) return std::unexpected(SendFailure::too_large);
  long status = 0;
  curl_api().easy_getinfo(c, CURLINFO_RESPONSE_CODE, &status);
  if (transfer.cut) {
    // The connection still holds the unread rest: it is not reused.
    transfer.response.status = static_cast<std::uint16_t>(status);
    return std::move(transfer.response);
  }
  if (code != CURLE_OK) {
    // A time limit hit while reading the body of a 200 gives body; a refused connection gives
    // transport.
    return std::unexpected(transfer.head_done ? SendFailure::body : SendFailure::transport);
  }
  // Reached only after a full transfer. The handle still points at this call's locals, but
  // easy_reset clears those options before its next use.
  give_back.reusable = true;
  transfer.response.status = static_cast<std::uint16_t>(status);
  return std::move(transfer.response);
}

}  // namespace talvo::http

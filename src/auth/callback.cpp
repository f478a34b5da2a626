/*
 * Receives the browser's redirect on a loopback port and extracts the authorization code.
 * bind_callback_listener opens the port, and serve_sign_in_callback then takes connections one at
 * a time on the calling thread. A request without the expected state is answered and forgotten;
 * once the state matches, the request decides the outcome. On success the connection stays open
 * inside SignInCallback, so that callback_reply can show the final page when the rest of the
 * sign-in is known.
 */
#include "auth/callback.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <map>
#include <thread>

#include "base/sha256.h"
#include "http/form.h"
#include "http/url.h"
#include "base/utf8.h"

namespace talvo::auth {
namespace {

constexpr std::size_t kReceiveSize = 1024;
constexpr std::size_t kHeadLimit = 8192;
constexpr auto kPollInterval = std::chrono::milliseconds(50);
constexpr int kSocketTimeoutSeconds = 5;

void write_all(int fd, std::string_view data) {
  while (!data.empty()) {
    // send may take only part of the data, so the loop goes on with the rest. MSG_NOSIGNAL turns a
    // closed connection into an error instead of a SIGPIPE, which would by default end the
    // process.
    ssize_t n = ::send(fd, data.data(), data.size(), MSG_NOSIGNAL);
    if (n <= 0) return;  // write errors are ignored: the browser may have gone
    data.remove_prefix(static_cast<std::size_t>(n));
  }
}

void reply(int fd, std::string_view status) { write_all(fd, callback_response(status, kFailurePage)); }

// Makes the connection blocking, with a time limit on each receive and send. Without the limit a
// silent client would keep the serving loop from ever reaching the next connection, the cancel
// flag or the deadline.
bool prepare(int fd) {
  int flags = fcntl(fd, F_GETFL);
  if (flags < 0 || fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) return false;
  timeval tv{kSocketTimeoutSeconds, 0};
  return setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv) == 0 &&
         setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &tv, sizeof tv) == 0;
}

// The request head, or none for a bad request.
std::optional<std::string> read_head(int fd) {
  std::string buffer;
  char piece[kReceiveSize];
  while (true) {
    ssize_t n = ::recv(fd, piece, sizeof piece, 0);
    // Covers a closed connection, an error and the receive timeout alike.
    if (n <= 0) return std::nullopt;
    // Checked before appending, so a head of exactly 8192 bytes passes and the 8193rd byte ends
    // the read.
    if (buffer.size() + static_cast<std::size_t>(n) > kHeadLimit) return std::nullopt;
    buffer.append(piece, static_cast<std::size_t>(n));
    // The whole buffer is searched because the blank line may be split between two receives.
    if (buffer.size() >= 4 && buffer.find("\r\n\r\n") != std::string::npos) return buffer;
  }
}

// The request target of an acceptable "GET <target> HTTP/1.x" line.
std::optional<std::string> request_target(const std::string& head) {
  if (!base::is_valid_utf8(head)) return std::nullopt;
  std::string_view line = head;
  line = line.substr(0, line.find('\n'));
  if (line.ends_with('\r')) line.remove_suffix(1);
  std::string_view pieces[3];
  std::size_t start = 0;
  // Splits at single spaces, so "GET  /callback HTTP/1.1" with two spaces yields an empty target
  // and is refused below. Only the third piece may lack a space after it.
  for (int i = 0; i < 3; ++i) {
    std::size_t space = line.find(' ', start);
    if (i < 2 && space == std::string_view::npos) return std::nullopt;
    pieces[i] = line.substr(start, space == std::string_view::npos ? std::string_view::npos : space - start);
    if (space == std::string_view::npos) break;
    start = space + 1;
  }
  if (pieces[0] != "GET" || pieces[1].empty() || pieces[1].front() != '/' || pieces[2].size() < 7 ||
      !pieces[2].starts_with("HTTP/1.")) {
    return std::nullopt;
  }
  return std::string(pieces[1]);
}

// Comparing digests means that the time taken does not tell how many leading characters of the
// state were right.
bool same_digest(std::string_view a, std::string_view b) { return base::sha256(a) == base::sha256(b); }

}  // namespace

Socket& Socket::operator=(Socket&& o) noexcept {
  if (this != &o) {
    close();
    // Leaves the source at -1, so that one descriptor never has two owners closing it.
    fd_ = std::exchange(o.fd_, -1);
  }
  return *this;
}

Socket::~Socket() { close(); }

void Socket::close() {
  if (fd_ >= 0) ::close(fd_);
  // Makes a second call harmless, as when the destructor runs after callback_reply has closed the
  // connection. The old number may by then belong to another open file.
  fd_ = -1;
}

std::string callback_response(std::string_view status, std::string_view body) {
  std::string out = "HTTP/1.1 ";
  out += status;
  out += "\r\nContent-Type: text/html; charset=utf-8\r\nContent-Length: ";
  out += std::to_string(body.size());
  out +=
      "\r\nCache-Control: no-store\r\nContent-Security-Policy: default-src 'none'\r\nReferrer-Policy: "
      "no-referrer\r\nX-Content-Type-Options: nosniff\r\nConnection: close\r\n\r\n";
  out += body;
  return out;
}

AuthResult<CallbackListener> bind_callback_listener() {
  auto failed = [] { return fail(AuthError::config("Could not open a local sign-in callback port.")); };
  Socket socket(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
  if (socket.fd() < 0) return failed();
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  // Port 0 lets the system choose a free port; getsockname below reads back which one it was.
  addr.sin_port = 0;
  if (::bind(socket.fd(), reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || ::listen(socket.fd(), 16) != 0) {
    return failed();
  }
  int flags = fcntl(socket.fd(), F_GETFL);
  // accept must return at once when nobody is waiting, or the serving loop could not look at
  // cancel and the deadline.
  if (flags < 0 || fcntl(socket.fd(), F_SETFL, flags | O_NONBLOCK) != 0) return failed();
  socklen_t len = sizeof addr;
  if (::getsockname(socket.fd(), reinterpret_cast<sockaddr*>(&addr), &len) != 0) return failed();
  return CallbackListener{std::move(socket), ntohs(addr.sin_port)};
}

AuthResult<SignInCallback> serve_sign_in_callback(const CallbackListener& listener, std::string_view expected_state,
                                                  std::string_view expected_issuer, bool require_iss,
                                                  const std::atomic<bool>& cancel,
                                                  std::chrono::steady_clock::time_point deadline) {
  while (true) {
    if (cancel.load()) return fail(AuthError::cancelled());
    if (std::chrono::steady_clock::now() >= deadline) return fail(AuthError::timed_out());
    Socket connection(::accept4(listener.socket.fd(), nullptr, nullptr, SOCK_CLOEXEC));
    // Usually this just means that no connection is waiting. The pause also sets how soon an idle
    // wait notices a cancel, about 50 ms.
    if (connection.fd() < 0) {
      std::this_thread::sleep_for(kPollInterval);
      continue;
    }
    if (!prepare(connection.fd())) continue;
    auto head = read_head(connection.fd());
    auto target = head ? request_target(*head) : std::nullopt;
    if (!target) {
      reply(connection.fd(), "400 Bad Request");
      continue;
    }
    // The target holds only path and query, so a scheme and host are put before it to make a full
    // URL for the parser.
    auto url = http::Url::parse("http://127.0.0.1" + *target);
    if (!url) {
      reply(connection.fd(), "400 Bad Request");
      continue;
    }
    if (url->path() != "/callback") {
      reply(connection.fd(), "404 Not Found");
      continue;
    }
    std::map<std::string, std::string> query;
    bool duplicate = false;
    for (auto& [name, value] : http::form_parse(url->query().value_or(""))) {
      // A repeated name is refused rather than resolved, since the map would silently keep the
      // first value.
      duplicate = duplicate || !query.emplace(std::move(name), std::move(value)).second;
    }
    auto state = query.find("state");
    // Up to here a request cannot end the wait, so a stray or forged one does not spoil the
    // attempt. Past this check every path returns.
    if (duplicate || state == query.end() || !same_digest(state->second, expected_state)) {
      reply(connection.fd(), "400 Bad Request");
      continue;
    }
    auto finish = [&](AuthError error) {
      reply(connection.fd(), "400 Bad Request");
      return fail(std::move(error));
    };
    auto iss = query.find("iss");
    if (iss != query.end() ? iss->second != expected_issuer : require_iss) {
      return finish(AuthError::protocol("the sign-in response came from an unexpected issuer"));
    }
    auto code = query.find("code");
    auto error = query.find("error");
    if (code != query.end() && error != query.end()) {
      return finish(AuthError::protocol("the sign-in response is ambiguous"));
    }
    if (error != query.end()) {
      if (error->second == "access_denied") return finish(AuthError::denied());
      return finish(AuthError::protocol("the sign-in service did not grant access"));
    }
    if (code == query.end() || code->second.empty()) {
      return finish(AuthError::protocol("the sign-in response had no authorization code"));
    }
    // No reply yet: the caller owns the open connection and ends it with callback_reply.
    return SignInCallback{std::move(code->second), std::move(connection)};
  }
}

void callback_reply(SignInCallback callback, bool ok) {
  // The callback was taken by value, so this function owns the connection and nobody can reply on
  // it twice.
  write_all(callback.connection.fd(),
            ok ? callback_response("200 OK", kSuccessPage) : callback_response("400 Bad Request", kFailurePage));
  callback.connection.close();
}

}  // namespace talvo::auth

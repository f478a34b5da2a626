#pragma once
// A compositor that goes away at a chosen moment: a socket in front of a real
// compositor that passes every client's messages (and the descriptors they
// carry) both ways. Once it has handed an overlay layer surface of the given
// namespace its first configure, it hangs up every client when that client has
// asked for the registry `registries_after` more times (0: at once), as a
// compositor that crashed just then would. A GPU driver asks for the registry
// as it queries and makes a surface's swapchain.

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <cstdint>
#include <cstring>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace talvo::platform::fixtures {

class HangingUpCompositor {
 public:
  // Listens at `socket` and passes clients on to the compositor at `upstream`.
  HangingUpCompositor(std::string upstream, std::string socket, std::string layer_namespace,
                      std::size_t registries_after)
      : upstream_(std::move(upstream)),
        socket_(std::move(socket)),
        namespace_(std::move(layer_namespace)),
        registries_after_(registries_after) {
    listener_ = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const sockaddr_un address = address_of(socket_);
    ::unlink(socket_.c_str());
    if (listener_ < 0 || ::bind(listener_, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(listener_, 8) != 0) {
      throw std::runtime_error("HangingUpCompositor: could not listen at " + socket_);
    }
    if (::pipe2(stop_, O_CLOEXEC) != 0) throw std::runtime_error("HangingUpCompositor: no pipe");
    thread_ = std::thread([this] { serve(); });
  }
  ~HangingUpCompositor() {
    const char byte = 0;
    static_cast<void>(::write(stop_[1], &byte, 1));
    thread_.join();
    for (Link& link : links_) link.close();
    if (listener_ >= 0) ::close(listener_);
    ::close(stop_[0]);
    ::close(stop_[1]);
    ::unlink(socket_.c_str());
  }
  HangingUpCompositor(const HangingUpCompositor&) = delete;
  HangingUpCompositor& operator=(const HangingUpCompositor&) = delete;

  // WAYLAND_DISPLAY for clients: the socket's full path.
  const std::string& display() const { return socket_; }
  // Whether the layer surface's configure went out and every client was hung up on.
  bool hung_up() const { return hung_up_.load(); }

 private:
  static constexpr std::uint32_t kOverlayLayer = 3;
  static constexpr std::uint32_t kDisplayObject = 1;
  static constexpr std::uint32_t kGetRegistry = 1;
  static constexpr std::uint32_t kConfigure = 0;
  static constexpr std::size_t kMaxFds = 28;

  // One direction of a client's connection, cut into whole messages.
  struct Stream {
    std::vector<char> bytes;
    std::vector<int> fds;
  };
  struct Link {
    int client = -1;
    int server = -1;
    Stream up;    // client to compositor
    Stream down;  // compositor to client
    std::optional<std::uint32_t> layer;  // the watched layer surface's object id
    bool configured = false;              // the layer surface's configure went out
    std::size_t registries = 0;           // registries asked for since
    void close() {
      if (client >= 0) ::close(client);
      if (server >= 0) ::close(server);
      client = server = -1;
    }
  };

  static sockaddr_un address_of(const std::string& path) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
    return address;
  }

  static std::uint32_t word(const char* at) {
    std::uint32_t value = 0;
    std::memcpy(&value, at, sizeof value);
    return value;
  }

  void accept_client() {
    const int client = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
    if (client < 0) return;
    const int server = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const sockaddr_un address = address_of(upstream_);
    if (server < 0 || ::connect(server, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
      ::close(client);
      if (server >= 0) ::close(server);
      return;
    }
    links_.push_back({.client = client, .server = server});
  }

  // Reads what `from` sent into `stream`; false once it hung up.
  static bool receive(int from, Stream& stream) {
    std::array<char, 4096> buffer{};
    alignas(cmsghdr) std::array<char, CMSG_SPACE(sizeof(int) * kMaxFds)> control{};
    iovec io{.iov_base = buffer.data(), .iov_len = buffer.size()};
    msghdr message{.msg_iov = &io, .msg_iovlen = 1, .msg_control = control.data(), .msg_controllen = control.size()};
    const ssize_t n = ::recvmsg(from, &message, MSG_CMSG_CLOEXEC);
    if (n <= 0) return false;
    stream.bytes.insert(stream.bytes.end(), buffer.data(), buffer.data() + n);
    for (cmsghdr* c = CMSG_FIRSTHDR(&message); c != nullptr; c = CMSG_NXTHDR(&message, c)) {
      if (c->cmsg_level != SOL_SOCKET || c->cmsg_type != SCM_RIGHTS) continue;
      const std::size_t count = (c->cmsg_len - CMSG_LEN(0)) / sizeof(int);
      const int* fds = reinterpret_cast<const int*>(CMSG_DATA(c));
      stream.fds.insert(stream.fds.end(), fds, fds + count);
    }
    return true;
  }

  // Sends `length` bytes of `stream`, with every descriptor that came so far, to `to`.
  static void send(int to, Stream& stream, std::size_t length) {
    alignas(cmsghdr) std::array<char, CMSG_SPACE(sizeof(int) * kMaxFds)> control{};
    iovec io{.iov_base = stream.bytes.data(), .iov_len = length};
    msghdr message{.msg_iov = &io, .msg_iovlen = 1};
    if (!stream.fds.empty()) {
      message.msg_control = control.data();
      message.msg_controllen = CMSG_SPACE(sizeof(int) * stream.fds.size());
      cmsghdr* c = CMSG_FIRSTHDR(&message);
      c->cmsg_level = SOL_SOCKET;
      c->cmsg_type = SCM_RIGHTS;
      c->cmsg_len = CMSG_LEN(sizeof(int) * stream.fds.size());
      std::memcpy(CMSG_DATA(c), stream.fds.data(), sizeof(int) * stream.fds.size());
    }
    static_cast<void>(::sendmsg(to, &message, MSG_NOSIGNAL));
    for (const int fd : stream.fds) ::close(fd);
    stream.fds.clear();
    stream.bytes.erase(stream.bytes.begin(), stream.bytes.begin() + static_cast<std::ptrdiff_t>(length));
  }

  // The length of the whole messages at the front of `stream`: up to the first
  // one `watch` answers true for (and `found` says so), which counts with `with_found`.
  template <typename Watch>
  static std::size_t whole_messages(const Stream& stream, Watch watch, bool& found, bool with_found) {
    std::size_t at = 0;
    while (stream.bytes.size() - at >= 8) {
      const std::uint32_t size = word(stream.bytes.data() + at + 4) >> 16;
      if (size < 8 || stream.bytes.size() - at < size) break;
      const std::uint32_t object = word(stream.bytes.data() + at);
      const std::uint32_t opcode = word(stream.bytes.data() + at + 4) & 0xffff;
      if (watch(object, opcode, stream.bytes.data() + at + 8, size - 8)) {
        found = true;
        return with_found ? at + size : at;
      }
      at += size;
    }
    return at;
  }

  // A layer shell's get_layer_surface: a new id, a surface, an output, the layer
  // and the namespace string.
  std::optional<std::uint32_t> layer_request(const char* args, std::size_t length) const {
    const std::size_t padded = (namespace_.size() + 1 + 3) / 4 * 4;
    if (length != 20 + padded || word(args + 12) != kOverlayLayer) return std::nullopt;
    if (word(args + 16) != namespace_.size() + 1 || std::strncmp(args + 20, namespace_.c_str(), padded) != 0) {
      return std::nullopt;
    }
    return word(args);
  }

  // Passes one link's arrivals on; false when either side hung up. Sets `cut`
  // at the moment to hang up; what comes from then on is not passed.
  bool pass(Link& link, const pollfd& client, const pollfd& server, bool& cut) {
    if ((client.revents & (POLLIN | POLLHUP | POLLERR)) != 0) {
      if (!receive(link.client, link.up)) return false;
      const std::size_t length = whole_messages(
          link.up,
          [&](std::uint32_t object, std::uint32_t opcode, const char* args, std::size_t n) {
            if (const std::optional<std::uint32_t> id = layer_request(args, n)) link.layer = id;
            return link.configured && object == kDisplayObject && opcode == kGetRegistry &&
                   ++link.registries > registries_after_;
          },
          cut, false);
      if (length > 0) send(link.server, link.up, length);
    }
    if (!cut && (server.revents & (POLLIN | POLLHUP | POLLERR)) != 0) {
      if (!receive(link.server, link.down)) return false;
      const std::size_t length = whole_messages(
          link.down,
          [&](std::uint32_t object, std::uint32_t opcode, const char*, std::size_t) {
            return link.layer && object == *link.layer && opcode == kConfigure;
          },
          link.configured, true);
      if (length > 0) send(link.client, link.down, length);
      if (link.configured && registries_after_ == 0) cut = true;
    }
    return true;
  }

  void serve() {
    while (!hung_up_.load()) {
      std::vector<pollfd> fds{{listener_, POLLIN, 0}, {stop_[0], POLLIN, 0}};
      for (const Link& link : links_) {
        fds.push_back({link.client, POLLIN, 0});
        fds.push_back({link.server, POLLIN, 0});
      }
      if (::poll(fds.data(), fds.size(), -1) < 0) continue;
      if ((fds[1].revents & POLLIN) != 0) return;
      bool cut = false;
      for (std::size_t i = 0; i < links_.size() && !cut; ++i) {
        if (links_[i].client < 0) continue;
        if (!pass(links_[i], fds[2 + 2 * i], fds[3 + 2 * i], cut)) links_[i].close();
      }
      if (cut) {
        // Clients that come later find no compositor, as after a crash.
        for (Link& link : links_) link.close();
        ::close(listener_);
        listener_ = -1;
        ::unlink(socket_.c_str());
        hung_up_.store(true);
        return;
      }
      if ((fds[0].revents & POLLIN) != 0) accept_client();
    }
  }

  std::string upstream_;
  std::string socket_;
  std::string namespace_;
  std::size_t registries_after_;
  int listener_ = -1;
  int stop_[2] = {-1, -1};
  std::vector<Link> links_;
  std::atomic<bool> hung_up_{false};
  std::thread thread_;
};

}  // namespace talvo::platform::fixtures

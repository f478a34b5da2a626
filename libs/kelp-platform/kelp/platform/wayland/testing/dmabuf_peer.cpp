/*
 * Runs a Wayland server on a socket in a new temporary folder, with its event loop on a separate
 * thread. A client that binds the dmabuf global and asks for feedback gets the configured main
 * device and, if wanted, the done event. The state is filled in before the thread starts, and the
 * handlers only read its setup. Teardown signals an eventfd, joins the thread and only then takes
 * the display apart.
 */
#include "kelp/platform/wayland/testing/dmabuf_peer.h"

#include <sys/eventfd.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <stdexcept>
#include <thread>

#include <linux-dmabuf-unstable-v1-server-protocol.h>
#include <wayland-server.h>

namespace kelp::platform::wayland::testing {

struct DmabufPeer::State {
  DmabufPeerSetup setup;
  std::string dir;
  std::string socket;
  wl_display* display = nullptr;
  wl_event_source* stop = nullptr;
  int stop_fd = -1;
  std::thread thread;
};

namespace {

void destroy_resource(wl_client*, wl_resource* resource) { wl_resource_destroy(resource); }

const struct zwp_linux_dmabuf_feedback_v1_interface feedback_impl{.destroy = destroy_resource};

void send_feedback(DmabufPeer::State& state, wl_resource* feedback) {
  if (state.setup.main_device) {
    wl_array array;
    wl_array_init(&array);
    // wl_array_add returns the room it appended, and the bytes are copied there as given, without
    // a check of their length.
    void* bytes = wl_array_add(&array, state.setup.main_device->size());
    std::memcpy(bytes, state.setup.main_device->data(), state.setup.main_device->size());
    zwp_linux_dmabuf_feedback_v1_send_main_device(feedback, &array);
    wl_array_release(&array);
  }
  if (state.setup.send_done) zwp_linux_dmabuf_feedback_v1_send_done(feedback);
}

void make_feedback(wl_client* client, wl_resource* dmabuf, std::uint32_t id) {
  auto* state = static_cast<DmabufPeer::State*>(wl_resource_get_user_data(dmabuf));
  wl_resource* feedback =
      wl_resource_create(client, &zwp_linux_dmabuf_feedback_v1_interface, wl_resource_get_version(dmabuf), id);
  // The resource only borrows the state, so it has no destructor callback; the peer destroys its
  // clients before the state goes.
  wl_resource_set_implementation(feedback, &feedback_impl, state, nullptr);
  send_feedback(*state, feedback);
}

void create_params(wl_client* client, wl_resource* resource, std::uint32_t) {
  // A posted error is fatal to the client's connection, so the requested params object is never
  // created.
  wl_resource_post_error(resource, 0, "buffers are not offered here");
  (void)client;
}
// The surface is ignored: the answer is the same as for the default feedback.
void get_surface_feedback(wl_client* client, wl_resource* dmabuf, std::uint32_t id, wl_resource*) {
  make_feedback(client, dmabuf, id);
}

const struct zwp_linux_dmabuf_v1_interface dmabuf_impl{
    .destroy = destroy_resource,
    .create_params = create_params,
    .get_default_feedback = make_feedback,
    .get_surface_feedback = get_surface_feedback,
};

void bind_dmabuf(wl_client* client, void* data, std::uint32_t version, std::uint32_t id) {
  wl_resource* resource = wl_resource_create(client, &zwp_linux_dmabuf_v1_interface, static_cast<int>(version), id);
  wl_resource_set_implementation(resource, &dmabuf_impl, data, nullptr);
}

// Runs on the display's own thread once the eventfd is readable, so wl_display_run is ended from
// inside its loop.
int on_stop(int, std::uint32_t, void* data) {
  wl_display_terminate(static_cast<wl_display*>(data));
  return 0;
}

int listening_socket(const std::string& path) {
  const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_un address{.sun_family = AF_UNIX, .sun_path = {}};
  // Copying one byte less than the zeroed field holds keeps the terminator. The constructor's path
  // has 37 characters, well within the 108 bytes Linux gives.
  std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
  if (fd < 0 || bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 || listen(fd, 8) != 0) {
    throw std::runtime_error("DmabufPeer: could not listen on " + path);
  }
  return fd;
}

}  // namespace

DmabufPeer::DmabufPeer(DmabufPeerSetup setup) : state_(std::make_unique<State>()) {
  State& s = *state_;
  s.setup = std::move(setup);
  char pattern[] = "/tmp/kelp-wl-peer-XXXXXX";
  if (mkdtemp(pattern) == nullptr) throw std::runtime_error("DmabufPeer: mkdtemp failed");
  s.dir = pattern;
  s.socket = s.dir + "/wayland-peer";
  s.display = wl_display_create();
  // The socket already listens before the thread runs, so a client may connect as soon as the
  // constructor returns and waits in the backlog if need be.
  if (wl_display_add_socket_fd(s.display, listening_socket(s.socket)) != 0) {
    throw std::runtime_error("DmabufPeer: the display refused its socket");
  }
  if (s.setup.version > 0) {
    wl_global_create(s.display, &zwp_linux_dmabuf_v1_interface, static_cast<int>(s.setup.version), &s, bind_dmabuf);
  }
  s.stop_fd = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
  s.stop = wl_event_loop_add_fd(wl_display_get_event_loop(s.display), s.stop_fd, WL_EVENT_READABLE, on_stop,
                                s.display);
  s.thread = std::thread([display = s.display] { wl_display_run(display); });
}

DmabufPeer::~DmabufPeer() {
  const std::uint64_t one = 1;
  // An eventfd takes exactly 8 bytes. If the write failed, the join below would never return,
  // hence the abort.
  if (write(state_->stop_fd, &one, sizeof one) != sizeof one) std::abort();
  state_->thread.join();
  // With the thread joined, nothing else uses the display. The source goes while its loop still
  // exists, and its descriptor is closed after both.
  wl_event_source_remove(state_->stop);
  wl_display_destroy_clients(state_->display);
  wl_display_destroy(state_->display);
  close(state_->stop_fd);
  std::filesystem::remove_all(state_->dir);
}

const std::string& DmabufPeer::display() const { return state_->socket; }

}  // namespace kelp::platform::wayland::testing

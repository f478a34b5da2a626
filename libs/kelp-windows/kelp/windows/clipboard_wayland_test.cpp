// The clipboard worker under a headless sway, with wl-clipboard's programs as
// the other client: the worker owns and reads the selection through the
// compositor's data control, with no window of its own. DISPLAY is unset, so
// no X server can stand in.
#include "kelp/windows/clipboard_worker.h"

#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <unistd.h>
#include <wayland-client.h>

#include <wlr-data-control-unstable-v1-client-protocol.h>

#include <atomic>
#include <condition_variable>
#include <cstring>
#include <thread>
#include <vector>

#include "base/run_program.h"
#include "kelp/input/queue.h"
#include "kelp/input/testing/window.h"
#include "kelp/platform/wayland/testing/headless_sway.h"
#include "kelp/window_state/window_state.h"
#include "kelp/windows/clipboard_backend.h"
#include "kelp/windows/window_requests.h"
#include "kelp/windows/testing/asked_until.h"
#include "kelp/windows/testing/waiting_proxy.h"

namespace kelp::windows {
namespace {

base::ProgramRun program(std::vector<std::string> argv, bool capture = true) {
  return {.argv = std::move(argv),
          .environment = std::nullopt,
          .input = std::nullopt,
          .capture_output = capture,
          .deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30)};
}

// What wl-paste finds on the clipboard, in `type` (none: its own choice of text).
std::string pasted_by_wl_paste(std::optional<std::string> type = std::nullopt) {
  std::vector<std::string> argv{"wl-paste", "--no-newline"};
  if (type) argv.insert(argv.end(), {"--type", *type});
  const auto out = base::run_program(program(argv));
  return out && out->status && out->status->success() ? out->out : "<no answer>";
}

// What wl-paste finds as `type`, asked again for a while until it is `want`.
std::string pasted_once_there(const std::string& want, std::optional<std::string> type = std::nullopt) {
  return testing::asked_until(want, [&type] { return pasted_by_wl_paste(type); });
}

// Puts `bytes` on the clipboard as `type` through wl-copy, which stays behind
// serving it until another client takes the selection.
void copy_with_wl_copy(const std::string& type, const std::string& bytes) {
  auto run = program({"wl-copy", "--type", type, bytes}, false);
  const auto out = base::run_program(run);
  ASSERT_TRUE(out && out->status && out->status->success()) << "wl-copy failed";
}

// Another client that owns the selection through the data control and, asked
// for its text, sends one byte every `interval`, each well within a read's
// patience, for as long as it lives.
class TricklingOwner {
 public:
  explicit TricklingOwner(std::chrono::milliseconds interval) : interval_(interval) {
    display_ = wl_display_connect(nullptr);
    if (display_ == nullptr) return;
    registry_ = wl_display_get_registry(display_);
    static constexpr wl_registry_listener kRegistry{.global = &TricklingOwner::on_global,
                                                    .global_remove = [](void*, wl_registry*, std::uint32_t) {}};
    wl_registry_add_listener(registry_, &kRegistry, this);
    if (wl_display_roundtrip(display_) < 0 || seat_ == nullptr || manager_ == nullptr) return;
    device_ = zwlr_data_control_manager_v1_get_data_device(manager_, seat_);
    // The compositor announces every selection, this client's own among them, as an offer it makes for us.
    static constexpr zwlr_data_control_device_v1_listener kDevice{
        .data_offer = [](void* data, zwlr_data_control_device_v1*, zwlr_data_control_offer_v1* offer) {
          static_cast<TricklingOwner*>(data)->offers_.push_back(offer);
        },
        .selection = [](void*, zwlr_data_control_device_v1*, zwlr_data_control_offer_v1*) {},
        .finished = [](void*, zwlr_data_control_device_v1*) {},
        .primary_selection = [](void*, zwlr_data_control_device_v1*, zwlr_data_control_offer_v1*) {}};
    zwlr_data_control_device_v1_add_listener(device_, &kDevice, this);
    source_ = zwlr_data_control_manager_v1_create_data_source(manager_);
    static constexpr zwlr_data_control_source_v1_listener kSource{.send = &TricklingOwner::on_send,
                                                                  .cancelled = [](void*, zwlr_data_control_source_v1*) {}};
    zwlr_data_control_source_v1_add_listener(source_, &kSource, this);
    zwlr_data_control_source_v1_offer(source_, "text/plain;charset=utf-8");
    zwlr_data_control_device_v1_set_selection(device_, source_);
    // The selection is the compositor's once it has answered what came before.
    owns_ = wl_display_roundtrip(display_) >= 0;
    thread_ = std::thread([this] { serve(); });
  }
  ~TricklingOwner() {
    stop_ = true;
    if (thread_.joinable()) thread_.join();
    if (fd_ >= 0) close(fd_);
    for (zwlr_data_control_offer_v1* offer : offers_) zwlr_data_control_offer_v1_destroy(offer);
    if (source_ != nullptr) zwlr_data_control_source_v1_destroy(source_);
    if (device_ != nullptr) zwlr_data_control_device_v1_destroy(device_);
    if (manager_ != nullptr) zwlr_data_control_manager_v1_destroy(manager_);
    if (seat_ != nullptr) wl_seat_destroy(seat_);
    if (registry_ != nullptr) wl_registry_destroy(registry_);
    if (display_ != nullptr) wl_display_disconnect(display_);
  }
  TricklingOwner(const TricklingOwner&) = delete;
  TricklingOwner& operator=(const TricklingOwner&) = delete;

  bool owns() const { return owns_; }

 private:
  static void on_global(void* data, wl_registry* registry, std::uint32_t name, const char* interface, std::uint32_t) {
    auto* self = static_cast<TricklingOwner*>(data);
    if (std::strcmp(interface, wl_seat_interface.name) == 0 && self->seat_ == nullptr) {
      self->seat_ = static_cast<wl_seat*>(wl_registry_bind(registry, name, &wl_seat_interface, 1));
    } else if (std::strcmp(interface, zwlr_data_control_manager_v1_interface.name) == 0) {
      self->manager_ = static_cast<zwlr_data_control_manager_v1*>(
          wl_registry_bind(registry, name, &zwlr_data_control_manager_v1_interface, 1));
    }
  }
  static void on_send(void* data, zwlr_data_control_source_v1*, const char*, std::int32_t fd) {
    auto* self = static_cast<TricklingOwner*>(data);
    if (self->fd_ >= 0) close(self->fd_);
    self->fd_ = fd;
  }

  // Dispatches the compositor's events and trickles into the pipe it was
  // given; a reader that gave up leaves a broken pipe, which ends the writes.
  void serve() {
    sigset_t pipe_signal;
    sigemptyset(&pipe_signal);
    sigaddset(&pipe_signal, SIGPIPE);
    pthread_sigmask(SIG_BLOCK, &pipe_signal, nullptr);
    auto next_byte = std::chrono::steady_clock::now();
    while (!stop_) {
      wl_display_flush(display_);
      pollfd p{.fd = wl_display_get_fd(display_), .events = POLLIN, .revents = 0};
      if (poll(&p, 1, 20) > 0 && wl_display_dispatch(display_) < 0) return;
      wl_display_dispatch_pending(display_);
      if (fd_ < 0 || std::chrono::steady_clock::now() < next_byte) continue;
      if (write(fd_, "t", 1) != 1) {
        close(fd_);
        fd_ = -1;
      }
      next_byte = std::chrono::steady_clock::now() + interval_;
    }
  }

  std::chrono::milliseconds interval_;
  wl_display* display_ = nullptr;
  wl_registry* registry_ = nullptr;
  wl_seat* seat_ = nullptr;
  zwlr_data_control_manager_v1* manager_ = nullptr;
  zwlr_data_control_device_v1* device_ = nullptr;
  zwlr_data_control_source_v1* source_ = nullptr;
  std::vector<zwlr_data_control_offer_v1*> offers_;
  int fd_ = -1;
  bool owns_ = false;
  std::atomic<bool> stop_ = false;
  std::thread thread_;
};

using testing::WaitingProxy;

class WaylandClipboard : public ::testing::Test {
 protected:
  void SetUp() override {
    sway_ = std::make_unique<platform::wayland::testing::HeadlessSway>();
    sway_->use();
    unsetenv("DISPLAY");
  }
  void TearDown() override {
    clipboard::stop_worker();
    sway_.reset();
  }

  std::unique_ptr<platform::wayland::testing::HeadlessSway> sway_;
};

TEST_F(WaylandClipboard, AWindowsCopyIsWhatWlPastePastes) {
  const struct Case {
    const char* name;
    runtime::ClipboardContent content;
    std::vector<std::pair<std::string, std::string>> found;  // type, bytes
    std::vector<std::string> absent;
  } cases[] = {
      {"text and HTML", {.text = "héllo wörld", .html = "<b>héllo</b>"},
       {{"text/plain;charset=utf-8", "héllo wörld"}, {"text/html", "<b>héllo</b>"}},
       {"text/uri-list", "image/png"}},
      {"files", {.text = "x", .files = {"/tmp/a b"}, .html = "<b>x</b>"},
       {{"text/uri-list", "file:///tmp/a%20b\r\n"}},
       {"text/plain;charset=utf-8", "text/html"}},
  };
  // A window with the input service, which dispatches queued events to handlers.
  input::testing::TestWindow window;
  window_state::WindowState& rt = window.state();
  WindowRequests requests(std::make_shared<WindowHandle>());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    rt.clipboard.write = c.content;
    requests.drain(window.runtime());
    ASSERT_NE(clipboard::running(), nullptr);
    for (const auto& [type, bytes] : c.found) EXPECT_EQ(pasted_once_there(bytes, type), bytes) << type;
    const auto listing = base::run_program(program({"wl-paste", "--list-types"}));
    ASSERT_TRUE(listing && listing->status && listing->status->success());
    for (const auto& [type, bytes] : c.found) EXPECT_NE(listing->out.find(type + "\n"), std::string::npos) << listing->out;
    for (const std::string& type : c.absent) EXPECT_EQ(listing->out.find(type + "\n"), std::string::npos) << listing->out;
  }
  rt.clipboard.clear = true;
  requests.drain(window.runtime());
  EXPECT_EQ(pasted_once_there("<no answer>"), "<no answer>") << "a clear gives the clipboard up";
}

// A handler's read and a paste get what another client owns; a read of an
// empty clipboard still runs its callback, with empty content.
TEST_F(WaylandClipboard, ReadsAndPastesGetWhatWlCopyOwns) {
  // A window with the input service, which dispatches queued events to handlers.
  input::testing::TestWindow window;
  window_state::WindowState& rt = window.state();
  const auto handle = std::make_shared<WindowHandle>();
  const auto proxy = std::make_shared<WaitingProxy>();
  handle->attach(proxy, 0);
  WindowRequests requests(handle);
  std::vector<runtime::ClipboardContent> answers;
  const auto read = [&] {
    rt.pending_tx.read_clipboard(
        [&](const el::HandlerStates&, const runtime::ClipboardContent& c, runtime::Tx&) { answers.push_back(c); });
  };

  read();
  window.frame(0.0, 0.0);
  requests.drain(window.runtime());
  proxy->wait_for(1);
  ASSERT_TRUE(requests.deliver(window.runtime()));
  window.frame(0.016, 0.016);
  ASSERT_EQ(answers.size(), 1u);
  EXPECT_EQ(answers[0].text, "");
  EXPECT_TRUE(answers[0].files.empty());

  copy_with_wl_copy("text/plain;charset=utf-8", "from wl-copy");
  read();
  rt.input.paste_request.emplace(std::nullopt);
  window.frame(0.032, 0.032);
  requests.drain(window.runtime());
  proxy->wait_for(3);
  ASSERT_TRUE(requests.deliver(window.runtime()));
  const auto* paste = dynamic_cast<const input::PastePayload*>(rt.events.records().at(0).event.payload.get());
  ASSERT_NE(paste, nullptr);
  EXPECT_EQ(paste->request.text, "from wl-copy");
  window.frame(0.048, 0.048);
  ASSERT_EQ(answers.size(), 2u);
  EXPECT_EQ(answers[1].text, "from wl-copy");

  copy_with_wl_copy("text/uri-list", "file:///srv/one\r\nfile:///srv/t%C3%A9\r\n");
  read();
  window.frame(0.064, 0.064);
  requests.drain(window.runtime());
  proxy->wait_for(4);
  ASSERT_TRUE(requests.deliver(window.runtime()));
  window.frame(0.080, 0.080);
  ASSERT_EQ(answers.size(), 3u);
  EXPECT_EQ(answers[2].files, (std::vector<std::string>{"/srv/one", "/srv/té"}));
}

// An owner that trickles its text, each byte within the read's patience, is
// cut off at the read's limit: the paste brings nothing, and the next paste,
// from an owner that answers, arrives.
TEST_F(WaylandClipboard, ATricklingOwnerIsCutOffAtTheReadsLimit) {
  // A window with the input service, which dispatches queued events to handlers.
  input::testing::TestWindow window;
  window_state::WindowState& rt = window.state();
  const auto handle = std::make_shared<WindowHandle>();
  const auto proxy = std::make_shared<WaitingProxy>();
  handle->attach(proxy, 0);
  WindowRequests requests(handle);
  {
    const TricklingOwner owner(std::chrono::milliseconds(500));
    ASSERT_TRUE(owner.owns()) << "the trickling client could not take the selection";
    rt.input.paste_request.emplace(std::nullopt);
    requests.drain(window.runtime());
    // Bounded, for a read that would otherwise never end: the limit and a loaded machine's delay.
    ASSERT_TRUE(proxy->wait_for_within(1, clipboard::kReadLimit + std::chrono::seconds(30)))
        << "the trickled paste was never answered";
    ASSERT_TRUE(requests.deliver(window.runtime()));
    EXPECT_TRUE(rt.events.records().empty()) << "the cut-off paste brought something";
  }
  copy_with_wl_copy("text/plain;charset=utf-8", "after the cut");
  rt.input.paste_request.emplace(std::nullopt);
  requests.drain(window.runtime());
  proxy->wait_for(2);
  ASSERT_TRUE(requests.deliver(window.runtime()));
  ASSERT_EQ(rt.events.records().size(), 1u) << "the paste after the cut brought nothing";
  const auto* paste = dynamic_cast<const input::PastePayload*>(rt.events.records()[0].event.payload.get());
  ASSERT_NE(paste, nullptr);
  EXPECT_EQ(paste->request.text, "after the cut");
}

}  // namespace
}  // namespace kelp::windows

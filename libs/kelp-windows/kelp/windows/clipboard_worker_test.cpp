// The clipboard worker and a window's clipboard requests on a private X
// server: what a window copies is what another client (xclip) pastes, and
// what another client owns comes back to the window as a paste event.
#include "kelp/el/el.h"
#include "kelp/windows/clipboard_worker.h"

#include <gtest/gtest.h>
#include <poll.h>
#include <xcb/xcb.h>

#include <atomic>
#include <condition_variable>
#include <cstring>
#include <future>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

#include "base/run_program.h"
#include "base/testing/xvfb.h"
#include "kelp/input/queue.h"
#include "kelp/input/testing/window.h"
#include "kelp/platform/x11/selection_reply.h"
#include "kelp/runtime/testing/bare_window.h"
#include "kelp/window_state/window_state.h"
#include "kelp/text/text_cx.h"
#include "kelp/windows/clipboard_backend.h"
#include "kelp/windows/window_requests.h"
#include "kelp/windows/testing/asked_until.h"
#include "kelp/windows/testing/waiting_proxy.h"

#include <png.h>

namespace kelp::windows {
namespace {

// The clipboard's text as xclip reads it.
std::string pasted_by_xclip(const std::string& target = "UTF8_STRING") {
  const auto out = base::run_program({.argv = {"xclip", "-o", "-selection", "clipboard", "-t", target},
                                      .environment = std::nullopt,
                                      .input = std::nullopt,
                                      .capture_output = true,
                                      .deadline = std::chrono::steady_clock::now() + std::chrono::minutes(1)});
  return out && out->status && out->status->success() ? out->out : "<no answer>";
}

// What xclip pastes as `target`, asked again for a while until it is `want`.
std::string pasted_once_on_x11(const std::string& want, const std::string& target = "UTF8_STRING") {
  return testing::asked_until(want, [&target] { return pasted_by_xclip(target); });
}

// A form another client offers: its target's name and its bytes.
struct Form {
  std::string target;
  std::string bytes;
};

// Another client that owns CLIPBOARD and answers one request for it, or
// offers a list of forms.
class OtherOwner {
 public:
  explicit OtherOwner(std::string text, std::vector<Form> forms = {}) : text_(std::move(text)), forms_(std::move(forms)) {
    c_ = xcb_connect(nullptr, nullptr);
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c_)).data;
    window_ = xcb_generate_id(c_);
    xcb_create_window(c_, XCB_COPY_FROM_PARENT, window_, screen->root, 0, 0, 1, 1, 0, XCB_WINDOW_CLASS_INPUT_ONLY,
                      XCB_COPY_FROM_PARENT, 0, nullptr);
    clipboard_ = atom("CLIPBOARD");
    xcb_set_selection_owner(c_, window_, clipboard_, XCB_CURRENT_TIME);
    EXPECT_EQ(owner(), window_) << "the other owner did not take the clipboard";
  }
  ~OtherOwner() { xcb_disconnect(c_); }

  // Waits for the next request and answers it with the text.
  void serve_one() {
    while (xcb_generic_event_t* e = next_event()) {
      const bool request = (e->response_type & 0x7f) == XCB_SELECTION_REQUEST;
      if (request) {
        const auto& r = *reinterpret_cast<xcb_selection_request_event_t*>(e);
        xcb_change_property(c_, XCB_PROP_MODE_REPLACE, r.requestor, r.property, r.target, 8,
                            static_cast<std::uint32_t>(text_.size()), text_.data());
        platform::x11::send_selection_notify(c_, r, r.property);
      }
      std::free(e);
      if (request) return;
    }
  }

  // Answers `count` requests from the list of forms: TARGETS with the
  // forms' targets, a listed target with its bytes, any other refused.
  void serve_forms(int count) {
    for (int n = 0; n < count; ++n) {
      const xcb_selection_request_event_t r = next_request();
      const xcb_atom_t targets = atom("TARGETS");
      std::optional<xcb_atom_t> served;
      if (r.target == targets) {
        std::vector<xcb_atom_t> list{targets};
        for (const Form& f : forms_) list.push_back(atom(f.target.c_str()));
        xcb_change_property(c_, XCB_PROP_MODE_REPLACE, r.requestor, r.property, XCB_ATOM_ATOM, 32,
                            static_cast<std::uint32_t>(list.size()), list.data());
        served = r.property;
      }
      for (const Form& f : forms_) {
        if (r.target != atom(f.target.c_str())) continue;
        xcb_change_property(c_, XCB_PROP_MODE_REPLACE, r.requestor, r.property, r.target, 8,
                            static_cast<std::uint32_t>(f.bytes.size()), f.bytes.data());
        served = r.property;
      }
      platform::x11::send_selection_notify(c_, r, served.value_or(XCB_NONE));
      xcb_flush(c_);
    }
  }

  // Waits for the next request and sends the text in pieces of `piece` bytes
  // (INCR): the marker first, each deletion of the property by the requestor
  // brings the next piece, an empty piece ends the transfer. A `type_change`
  // sends the second piece with another type.
  void serve_in_pieces(std::size_t piece, bool type_change = false) {
    const xcb_selection_request_event_t r = next_request();
    const std::uint32_t mask = XCB_EVENT_MASK_PROPERTY_CHANGE;
    xcb_change_window_attributes(c_, r.requestor, XCB_CW_EVENT_MASK, &mask);
    const auto total = static_cast<std::uint32_t>(text_.size());
    xcb_change_property(c_, XCB_PROP_MODE_REPLACE, r.requestor, r.property, atom("INCR"), 32, 1, &total);
    platform::x11::send_selection_notify(c_, r, r.property);
    std::size_t sent = 0;
    for (int n = 0;; ++n) {
      wait_for_deletion(r.requestor, r.property);
      const std::size_t size = std::min(piece, text_.size() - sent);
      const bool changed = type_change && n == 1;
      xcb_change_property(c_, XCB_PROP_MODE_REPLACE, r.requestor, r.property, changed ? xcb_atom_t{XCB_ATOM_STRING} : r.target, 8,
                          static_cast<std::uint32_t>(size), text_.data() + sent);
      xcb_flush(c_);
      if (size == 0 || changed) return;  // the end, or the reader gives up here
      sent += size;
    }
  }

  // Leaves a property of `size` bytes where the requestor of the next request
  // takes its answers, and answers the request after that with it. Built up on
  // the server in appends (no single request can carry it), which outlasts the
  // requestor's patience with the first request; `built` is set once it is
  // there, for the second request to be asked.
  void serve_oversized(std::size_t size, std::promise<void>& built) {
    const xcb_selection_request_event_t first = next_request();
    const std::string chunk(std::size_t{8} << 20, 'x');
    // A request this long needs BIG-REQUESTS, which asking the limit turns on.
    ASSERT_GE(std::size_t{xcb_get_maximum_request_length(c_)} * 4, chunk.size());
    xcb_change_property(c_, XCB_PROP_MODE_REPLACE, first.requestor, first.property, first.target, 8, 0, nullptr);
    for (std::size_t put = 0; put < size; put += chunk.size()) {
      xcb_change_property(c_, XCB_PROP_MODE_APPEND, first.requestor, first.property, first.target, 8,
                          static_cast<std::uint32_t>(std::min(chunk.size(), size - put)), chunk.data());
    }
    auto* reply = xcb_get_property_reply(
        c_, xcb_get_property(c_, 0, first.requestor, first.property, XCB_GET_PROPERTY_TYPE_ANY, 0, 0), nullptr);
    ASSERT_NE(reply, nullptr);
    EXPECT_EQ(reply->bytes_after, size) << "the X server did not keep the whole property";
    std::free(reply);
    built.set_value();
    const xcb_selection_request_event_t second = next_request();
    platform::x11::send_selection_notify(c_, second, second.property);
    xcb_flush(c_);
  }

  // Waits for the next request and sends its text in pieces (INCR) of one
  // byte, each `interval` after the requestor took the last, within the
  // requestor's patience; ends once `stop` is set.
  void trickle(std::chrono::milliseconds interval, const std::atomic<bool>& stop) {
    const xcb_selection_request_event_t r = next_request();
    const std::uint32_t mask = XCB_EVENT_MASK_PROPERTY_CHANGE;
    xcb_change_window_attributes(c_, r.requestor, XCB_CW_EVENT_MASK, &mask);
    const auto total = static_cast<std::uint32_t>(text_.size());
    xcb_change_property(c_, XCB_PROP_MODE_REPLACE, r.requestor, r.property, atom("INCR"), 32, 1, &total);
    platform::x11::send_selection_notify(c_, r, r.property);
    xcb_flush(c_);
    for (std::size_t sent = 0; !stop;) {
      if (!deleted_before(r.requestor, r.property, stop)) return;
      const auto due = std::chrono::steady_clock::now() + interval;
      while (!stop && std::chrono::steady_clock::now() < due) std::this_thread::sleep_for(std::chrono::milliseconds(10));
      xcb_change_property(c_, XCB_PROP_MODE_REPLACE, r.requestor, r.property, r.target, 8, 1,
                          text_.data() + sent % text_.size());
      xcb_flush(c_);
      ++sent;
    }
  }

 private:
  // Whether the requestor deleted `property` before `stop` was set.
  bool deleted_before(xcb_window_t window, xcb_atom_t property, const std::atomic<bool>& stop) {
    while (!stop) {
      xcb_generic_event_t* e = xcb_poll_for_event(c_);
      if (e == nullptr) {
        if (xcb_connection_has_error(c_) != 0) return false;
        pollfd p{.fd = xcb_get_file_descriptor(c_), .events = POLLIN, .revents = 0};
        static_cast<void>(poll(&p, 1, 20));
        continue;
      }
      const auto& p = *reinterpret_cast<xcb_property_notify_event_t*>(e);
      const bool deleted = (e->response_type & 0x7f) == XCB_PROPERTY_NOTIFY && p.window == window &&
                           p.atom == property && p.state == XCB_PROPERTY_DELETE;
      std::free(e);
      if (deleted) return true;
    }
    return false;
  }

  // The next event, or none when the server sent nothing for a while: a
  // reader that gave up (its patience runs out under a loaded machine) must
  // fail the test, not hang it.
  xcb_generic_event_t* next_event() {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    for (;;) {
      if (xcb_generic_event_t* e = xcb_poll_for_event(c_)) return e;
      if (xcb_connection_has_error(c_) != 0) return nullptr;
      const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
      if (left.count() <= 0) {
        ADD_FAILURE() << "the other owner heard nothing from the X server for 20 s";
        return nullptr;
      }
      pollfd p{.fd = xcb_get_file_descriptor(c_), .events = POLLIN, .revents = 0};
      static_cast<void>(poll(&p, 1, static_cast<int>(left.count())));
    }
  }

  // The clipboard's owner as the server has it. Asked on this connection, the
  // answer comes after the server has handled this owner's claim, so a paste
  // asked for afterwards finds this owner. (Requests from different
  // connections are handled in no set order: a claim only flushed could still
  // be behind the worker's request, which would then go to the previous
  // owner, or to none.)
  xcb_window_t owner() {
    auto* r = xcb_get_selection_owner_reply(c_, xcb_get_selection_owner(c_, clipboard_), nullptr);
    const xcb_window_t w = r != nullptr ? r->owner : xcb_window_t{XCB_NONE};
    std::free(r);
    return w;
  }

  xcb_atom_t atom(const char* name) {
    auto* r = xcb_intern_atom_reply(c_, xcb_intern_atom(c_, 0, static_cast<std::uint16_t>(std::strlen(name)), name),
                                    nullptr);
    const xcb_atom_t a = r->atom;
    std::free(r);
    return a;
  }
  xcb_selection_request_event_t next_request() {
    while (xcb_generic_event_t* e = next_event()) {
      if ((e->response_type & 0x7f) == XCB_SELECTION_REQUEST) {
        const auto r = *reinterpret_cast<xcb_selection_request_event_t*>(e);
        std::free(e);
        return r;
      }
      std::free(e);
    }
    ADD_FAILURE() << "the connection to the X server broke";
    return {};
  }
  void wait_for_deletion(xcb_window_t window, xcb_atom_t property) {
    while (xcb_generic_event_t* e = next_event()) {
      const auto& p = *reinterpret_cast<xcb_property_notify_event_t*>(e);
      const bool deleted = (e->response_type & 0x7f) == XCB_PROPERTY_NOTIFY && p.window == window &&
                           p.atom == property && p.state == XCB_PROPERTY_DELETE;
      std::free(e);
      if (deleted) return;
    }
  }

  std::string text_;
  std::vector<Form> forms_;
  xcb_connection_t* c_ = nullptr;
  xcb_window_t window_ = 0;
  xcb_atom_t clipboard_ = 0;
};

// Another client that asks for the clipboard's text and hears whether the owner answered.
class Requestor {
 public:
  Requestor() : c_(xcb_connect(nullptr, nullptr)) {
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c_)).data;
    window_ = xcb_generate_id(c_);
    xcb_create_window(c_, XCB_COPY_FROM_PARENT, window_, screen->root, 0, 0, 1, 1, 0, XCB_WINDOW_CLASS_INPUT_ONLY,
                      XCB_COPY_FROM_PARENT, 0, nullptr);
  }
  ~Requestor() { xcb_disconnect(c_); }
  Requestor(const Requestor&) = delete;
  Requestor& operator=(const Requestor&) = delete;

  // Asks for UTF8_STRING; returns once the server has handled the request,
  // so that the owner's connection has it.
  void ask() {
    xcb_convert_selection(c_, window_, atom("CLIPBOARD"), atom("UTF8_STRING"), atom("REQUESTED"), XCB_CURRENT_TIME);
    std::free(xcb_get_input_focus_reply(c_, xcb_get_input_focus(c_), nullptr));
  }
  // Whether the owner's answer came within `bound` (a worker that left the
  // request unseen never answers it on its own).
  bool answered_within(std::chrono::seconds bound) {
    const auto deadline = std::chrono::steady_clock::now() + bound;
    while (std::chrono::steady_clock::now() < deadline) {
      while (xcb_generic_event_t* e = xcb_poll_for_event(c_)) {
        const bool notify = (e->response_type & 0x7f) == XCB_SELECTION_NOTIFY;
        std::free(e);
        if (notify) return true;
      }
      pollfd p{.fd = xcb_get_file_descriptor(c_), .events = POLLIN, .revents = 0};
      static_cast<void>(poll(&p, 1, 20));
    }
    return false;
  }

 private:
  xcb_atom_t atom(const char* name) {
    auto* r = xcb_intern_atom_reply(c_, xcb_intern_atom(c_, 0, static_cast<std::uint16_t>(std::strlen(name)), name),
                                    nullptr);
    const xcb_atom_t a = r->atom;
    std::free(r);
    return a;
  }

  xcb_connection_t* c_;
  xcb_window_t window_ = 0;
};

// A read's answer that holds the worker's thread until the test lets it go.
class HeldAnswer {
 public:
  clipboard::ReadAnswer answer() {
    return [self = self_](std::optional<runtime::ClipboardContent>) {
      std::unique_lock lock(self->mutex);
      self->entered = true;
      self->changed.notify_all();
      self->changed.wait(lock, [&] { return self->released; });
    };
  }
  void wait_entered() {
    std::unique_lock lock(self_->mutex);
    self_->changed.wait(lock, [&] { return self_->entered; });
  }
  void release() {
    const std::lock_guard lock(self_->mutex);
    self_->released = true;
    self_->changed.notify_all();
  }
  ~HeldAnswer() { release(); }

 private:
  struct State {
    std::mutex mutex;
    std::condition_variable changed;
    bool entered = false, released = false;
  };
  std::shared_ptr<State> self_ = std::make_shared<State>();
};

// A real PNG file of a small grey picture.
std::string encoded_png(std::uint32_t width, std::uint32_t height) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  image.width = width;
  image.height = height;
  image.format = PNG_FORMAT_RGBA;
  const std::vector<std::uint8_t> pixels(std::size_t{width} * height * 4, 0x80);
  png_alloc_size_t size = 0;
  EXPECT_NE(png_image_write_to_memory(&image, nullptr, &size, 0, pixels.data(), 0, nullptr), 0);
  std::string out(size, '\0');
  EXPECT_NE(png_image_write_to_memory(&image, out.data(), &size, 0, pixels.data(), 0, nullptr), 0);
  out.resize(size);
  return out;
}

using testing::WaitingProxy;

class Clipboard : public ::testing::Test {
 protected:
  void SetUp() override {
    // A worker left by another suite would still talk to that suite's server.
    clipboard::stop_worker();
    const std::string failure = xvfb_.start();
    ASSERT_EQ(failure, "");
  }
  void TearDown() override { clipboard::stop_worker(); }

  talvo::fixtures::Xvfb xvfb_;
};

TEST_F(Clipboard, AWindowsCopyIsWhatAnotherClientPastes) {
  runtime::testing::BareWindow window({.width = 200.0f, .height = 100.0f});
  window_state::WindowState& rt = window.state();
  const auto handle = std::make_shared<WindowHandle>();
  WindowRequests requests(handle);
  EXPECT_EQ(clipboard::running(), nullptr);
  rt.clipboard.clear = true;
  requests.drain(window.runtime());
  EXPECT_EQ(clipboard::running(), nullptr) << "a clear alone starts no worker";
  EXPECT_FALSE(rt.clipboard.clear);

  // A handler's copy outlasts its frame for the host to take.
  rt.pending_tx.clipboard = runtime::ClipboardContent{.text = "héllo wörld", .html = "<b>héllo</b>"};
  window.frame(0.0, 0.0);
  ASSERT_TRUE(rt.clipboard.write.has_value());
  requests.drain(window.runtime());
  EXPECT_FALSE(rt.clipboard.write.has_value());
  ASSERT_NE(clipboard::running(), nullptr);
  EXPECT_EQ(pasted_once_on_x11("héllo wörld"), "héllo wörld");
  EXPECT_EQ(pasted_by_xclip("text/html"), "<b>héllo</b>");
  const std::string targets = pasted_by_xclip("TARGETS");
  EXPECT_NE(targets.find("UTF8_STRING"), std::string::npos) << targets;

  // A later copy replaces it; a clear gives the clipboard up.
  rt.clipboard.write = runtime::ClipboardContent{.text = "second", .html = std::nullopt};
  requests.drain(window.runtime());
  EXPECT_EQ(pasted_once_on_x11("second"), "second");
  rt.clipboard.clear = true;
  requests.drain(window.runtime());
  EXPECT_EQ(pasted_once_on_x11("<no answer>"), "<no answer>");
}

TEST_F(Clipboard, APasteRequestComesBackAsAPasteEvent) {
  runtime::testing::BareWindow window({.width = 200.0f, .height = 100.0f});
  window_state::WindowState& rt = window.state();
  const auto handle = std::make_shared<WindowHandle>();
  const auto proxy = std::make_shared<WaitingProxy>();
  handle->attach(proxy, 3);
  WindowRequests requests(handle);

  OtherOwner owner("from another program");
  rt.input.paste_request.emplace(std::nullopt);  // for the window's text receiver
  requests.drain(window.runtime());
  EXPECT_FALSE(rt.input.paste_request.has_value());
  owner.serve_one();
  proxy->wait_for(1);
  EXPECT_EQ(proxy->kinds(), std::vector<WakeKind>{WakeKind::inbox});

  EXPECT_TRUE(requests.deliver(window.runtime()));
  const std::vector<runtime::QueuedEvent>& queued = rt.events.records();
  ASSERT_EQ(queued.size(), 1u);
  const auto* paste = dynamic_cast<const input::PastePayload*>(queued[0].event.payload.get());
  ASSERT_NE(paste, nullptr);
  EXPECT_EQ(paste->request.text, "from another program");
  EXPECT_EQ(paste->target, std::optional<std::optional<std::string>>(std::in_place));  // for the window
  EXPECT_FALSE(requests.deliver(window.runtime()));  // answered once
}

// Large texts travel in pieces; a transfer whose pieces change type reads as nothing.
TEST_F(Clipboard, APasteSentInPiecesArrivesWhole) {
  struct Case {
    const char* what;
    bool type_change;
    bool arrives;
  } cases[] = {{"whole", false, true}, {"type changes midway", true, false}};
  for (const Case& c : cases) {
    runtime::testing::BareWindow window({.width = 200.0f, .height = 100.0f});
    window_state::WindowState& rt = window.state();
    const auto handle = std::make_shared<WindowHandle>();
    const auto proxy = std::make_shared<WaitingProxy>();
    handle->attach(proxy, 0);
    WindowRequests requests(handle);
    std::string large;
    for (int i = 0; large.size() < 300'000; ++i) large += "line " + std::to_string(i) + " of a long transcript\n";
    OtherOwner owner(large);
    rt.input.paste_request.emplace(std::nullopt);
    requests.drain(window.runtime());
    owner.serve_in_pieces(64 * 1024, c.type_change);
    proxy->wait_for(1);
    EXPECT_TRUE(requests.deliver(window.runtime())) << c.what;
    const std::vector<runtime::QueuedEvent>& queued = rt.events.records();
    ASSERT_EQ(queued.size(), c.arrives ? 1u : 0u) << c.what;
    if (!c.arrives) continue;
    const auto* paste = dynamic_cast<const input::PastePayload*>(queued[0].event.payload.get());
    ASSERT_NE(paste, nullptr);
    EXPECT_EQ(paste->request.text.size(), large.size());
    EXPECT_TRUE(paste->request.text == large) << "the pieces arrive in order";
  }
}

// An owner that never answers gives a paste of nothing after a while, and the
// next paste, from an owner that answers, arrives.
TEST_F(Clipboard, AnOwnerThatNeverAnswersHoldsNoPasteForEver) {
  runtime::testing::BareWindow window({.width = 200.0f, .height = 100.0f});
  window_state::WindowState& rt = window.state();
  const auto handle = std::make_shared<WindowHandle>();
  const auto proxy = std::make_shared<WaitingProxy>();
  handle->attach(proxy, 0);
  WindowRequests requests(handle);
  {
    const OtherOwner silent("never sent");
    rt.input.paste_request.emplace(std::nullopt);
    requests.drain(window.runtime());
    proxy->wait_for(1);
    EXPECT_TRUE(requests.deliver(window.runtime()));
    EXPECT_TRUE(rt.events.records().empty());
  }
  OtherOwner owner("after the silence");
  rt.input.paste_request.emplace(std::nullopt);
  requests.drain(window.runtime());
  owner.serve_one();
  proxy->wait_for(2);
  ASSERT_TRUE(requests.deliver(window.runtime()));
  ASSERT_EQ(rt.events.records().size(), 1u) << "the paste after the silence brought nothing";
  const auto* paste = dynamic_cast<const input::PastePayload*>(rt.events.records()[0].event.payload.get());
  ASSERT_NE(paste, nullptr);
  EXPECT_EQ(paste->request.text, "after the silence");
}

// A form larger than a read takes is refused before its bytes are fetched,
// and an owner that trickles its bytes, each piece within the read's patience,
// is cut off at the read's limit: either paste brings nothing, and the next
// paste, from an owner that answers, arrives.
TEST_F(Clipboard, APastePastTheReadsLimitsIsRefusedAndTheNextArrives) {
  enum class Hostile : std::uint8_t { oversized, trickling };
  for (const Hostile hostile : {Hostile::oversized, Hostile::trickling}) {
    SCOPED_TRACE(hostile == Hostile::oversized ? "oversized" : "trickling");
    runtime::testing::BareWindow window({.width = 200.0f, .height = 100.0f});
    window_state::WindowState& rt = window.state();
    const auto handle = std::make_shared<WindowHandle>();
    const auto proxy = std::make_shared<WaitingProxy>();
    handle->attach(proxy, 0);
    WindowRequests requests(handle);
    const auto paste_answered = [&](std::size_t wakes) {
      rt.input.paste_request.emplace(std::nullopt);
      requests.drain(window.runtime());
      const bool answered = proxy->wait_for_within(wakes, clipboard::kReadLimit + std::chrono::seconds(30));
      if (answered) static_cast<void>(requests.deliver(window.runtime()));
      return answered;
    };
    std::size_t wakes = 0;
    {
      OtherOwner owner("trickled");
      std::atomic<bool> stop = false;
      std::promise<void> built;
      std::future<void> ready = built.get_future();
      std::thread peer([&] {
        if (hostile == Hostile::oversized) owner.serve_oversized(clipboard::kLargestRead + 1, built);
        else owner.trickle(std::chrono::milliseconds(500), stop);
      });
      bool answered = paste_answered(++wakes);
      if (hostile == Hostile::oversized) {
        // The first paste gave up on the owner while it built the property. However long a loaded
        // machine takes to build it (a minute was seen): an owner that never ends is the runner's to report.
        ready.wait();
        EXPECT_TRUE(rt.events.records().empty());
        answered = answered && paste_answered(++wakes);
      }
      stop = true;
      peer.join();
      ASSERT_TRUE(answered) << "the paste was never answered";
      EXPECT_TRUE(rt.events.records().empty()) << "the refused paste brought something";
    }
    OtherOwner owner("after the refusal");
    rt.input.paste_request.emplace(std::nullopt);
    requests.drain(window.runtime());
    owner.serve_one();
    ASSERT_TRUE(proxy->wait_for_within(++wakes, std::chrono::seconds(30))) << "the next paste was never answered";
    ASSERT_TRUE(requests.deliver(window.runtime()));
    ASSERT_EQ(rt.events.records().size(), 1u) << "the paste after the refusal brought nothing";
    const auto* paste = dynamic_cast<const input::PastePayload*>(rt.events.records()[0].event.payload.get());
    ASSERT_NE(paste, nullptr);
    EXPECT_EQ(paste->request.text, "after the refusal");
  }
}

// The worker ends when its server goes away; the next request starts one on
// the server the process now uses instead of posting to the ended one.
TEST_F(Clipboard, AWorkerWhoseServerWentAwayIsReplaced) {
  runtime::testing::BareWindow window({.width = 200.0f, .height = 100.0f});
  window_state::WindowState& rt = window.state();
  WindowRequests requests(std::make_shared<WindowHandle>());
  rt.clipboard.write = runtime::ClipboardContent{.text = "first server", .html = std::nullopt};
  requests.drain(window.runtime());
  ASSERT_EQ(pasted_once_on_x11("first server"), "first server");

  xvfb_.stop();
  talvo::fixtures::Xvfb second;
  ASSERT_EQ(second.start(), "");
  // The old worker notices the broken connection on its own thread; until it
  // has, a copy may still reach it, so the copy is repeated for a while.
  std::string pasted;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (pasted != "second server" && std::chrono::steady_clock::now() < deadline) {
    rt.clipboard.write = runtime::ClipboardContent{.text = "second server", .html = std::nullopt};
    requests.drain(window.runtime());
    pasted = pasted_by_xclip();
    if (pasted != "second server") std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  EXPECT_EQ(pasted, "second server");
}

TEST_F(Clipboard, WhatTheWorkerOwnsItPastesWithoutAskingTheServer) {
  runtime::testing::BareWindow window({.width = 200.0f, .height = 100.0f});
  window_state::WindowState& rt = window.state();
  const auto handle = std::make_shared<WindowHandle>();
  const auto proxy = std::make_shared<WaitingProxy>();
  handle->attach(proxy, 0);
  WindowRequests requests(handle);
  rt.clipboard.write = runtime::ClipboardContent{.text = "own copy", .html = std::nullopt};
  rt.input.paste_request.emplace("app/field");
  requests.drain(window.runtime());
  proxy->wait_for(1);
  ASSERT_TRUE(requests.deliver(window.runtime()));
  ASSERT_EQ(rt.events.records().size(), 1u);
  const auto* paste = dynamic_cast<const input::PastePayload*>(rt.events.records()[0].event.payload.get());
  ASSERT_NE(paste, nullptr);
  EXPECT_EQ(paste->request.text, "own copy");
  EXPECT_EQ(paste->target, std::optional<std::optional<std::string>>(std::string("app/field")));
}

// A handler's read takes every form another program offers; the callback runs
// in the window's next frame, with the HTML sanitised.
TEST_F(Clipboard, AHandlersReadGetsEveryFormAnotherProgramOffers) {
  // A window with the input service, which dispatches queued events to handlers.
  input::testing::TestWindow window;
  window_state::WindowState& rt = window.state();
  rt.input.sanitize_html = [](std::string_view html) { return "clean " + std::string(html); };
  const auto handle = std::make_shared<WindowHandle>();
  const auto proxy = std::make_shared<WaitingProxy>();
  handle->attach(proxy, 2);
  WindowRequests requests(handle);
  const std::string png = encoded_png(3, 2);
  OtherOwner owner("", {{"UTF8_STRING", "wörds"},
                        {"text/html", "<b>wörds</b>"},
                        {"image/png", png},
                        {"text/uri-list", "file:///home/u/a%20b.txt\r\n"},
                        {"application/x-other", "not asked for"}});
  std::vector<runtime::ClipboardContent> answers;
  rt.pending_tx.read_clipboard(
      [&](const el::HandlerStates&, const runtime::ClipboardContent& c, runtime::Tx&) { answers.push_back(c); });
  window.frame(0.0, 0.0);
  requests.drain(window.runtime());
  EXPECT_TRUE(rt.clipboard.reads.empty());
  owner.serve_forms(5);  // the list of forms, then text, HTML, picture and files
  proxy->wait_for(1);
  EXPECT_EQ(proxy->kinds(), std::vector<WakeKind>{WakeKind::inbox});
  ASSERT_TRUE(requests.deliver(window.runtime()));
  EXPECT_TRUE(answers.empty()) << "the callback runs in the window's frame";
  window.frame(0.016, 0.016);
  ASSERT_EQ(answers.size(), 1u);
  const runtime::ClipboardContent& got = answers[0];
  EXPECT_EQ(got.text, "wörds");
  EXPECT_EQ(got.html, "clean <b>wörds</b>");
  ASSERT_TRUE(got.image.has_value());
  EXPECT_EQ(std::string(got.image->png->begin(), got.image->png->end()), png);
  EXPECT_EQ(got.image->width, 3u);
  EXPECT_EQ(got.image->height, 2u);
  EXPECT_EQ(got.files, std::vector<std::string>{"/home/u/a b.txt"});
}

// With nothing on the clipboard a paste brings nothing, but a handler's read
// still gets its answer: empty content. Two reads are answered in order.
TEST_F(Clipboard, AReadOfAnEmptyClipboardIsAnsweredWithEmptyContent) {
  // A window with the input service, which dispatches queued events to handlers.
  input::testing::TestWindow window;
  window_state::WindowState& rt = window.state();
  const auto handle = std::make_shared<WindowHandle>();
  const auto proxy = std::make_shared<WaitingProxy>();
  handle->attach(proxy, 0);
  WindowRequests requests(handle);
  std::vector<std::string> order;
  for (const char* name : {"first", "second"}) {
    rt.pending_tx.read_clipboard([&order, name](const el::HandlerStates&, const runtime::ClipboardContent& c,
                                                 runtime::Tx&) {
      order.push_back(std::string(name) + (c.text.empty() && !c.html && !c.image && c.files.empty() ? " empty" : " full"));
    });
  }
  rt.input.paste_request.emplace(std::nullopt);
  window.frame(0.0, 0.0);
  requests.drain(window.runtime());
  proxy->wait_for(3);
  ASSERT_TRUE(requests.deliver(window.runtime()));
  window.frame(0.016, 0.016);
  EXPECT_EQ(order, (std::vector<std::string>{"first empty", "second empty"}));
}

// A paste into a field that takes rich text brings the HTML along.
TEST_F(Clipboard, ARichPasteBringsTheHtmlAlong) {
  runtime::testing::BareWindow window({.width = 200.0f, .height = 100.0f});
  window_state::WindowState& rt = window.state();
  rt.input.sanitize_html = [](std::string_view html) { return "clean " + std::string(html); };
  const auto handle = std::make_shared<WindowHandle>();
  const auto proxy = std::make_shared<WaitingProxy>();
  handle->attach(proxy, 0);
  WindowRequests requests(handle);
  OtherOwner owner("", {{"text/plain;charset=utf-8", "plain"}, {"text/html", "<i>plain</i>"}});
  requests.send({.key = "app/notes", .purpose = el::PasteMode::RichText});
  owner.serve_forms(3);
  proxy->wait_for(1);
  ASSERT_TRUE(requests.deliver(window.runtime()));
  ASSERT_EQ(rt.events.records().size(), 1u);
  const auto* paste = dynamic_cast<const input::PastePayload*>(rt.events.records()[0].event.payload.get());
  ASSERT_NE(paste, nullptr);
  EXPECT_EQ(paste->request.text, "plain");
  EXPECT_EQ(paste->request.html, "clean <i>plain</i>");
  EXPECT_EQ(paste->request.mode, el::PasteMode::RichText);
}

// A copy goes out in the forms of its content: other programs find a file
// list, a picture, or text with its HTML, and nothing else.
TEST_F(Clipboard, ACopyIsOfferedInTheFormsOfItsContent) {
  const std::string png = encoded_png(2, 2);
  const struct Case {
    const char* name;
    runtime::ClipboardContent content;
    std::vector<Form> found;
    std::vector<std::string> absent;
  } cases[] = {
      {"files", {.text = "a b.txt", .files = {"/tmp/a b.txt", "/tmp/c"}, .html = "<b>x</b>"},
       {{"text/uri-list", "file:///tmp/a%20b.txt\r\nfile:///tmp/c\r\n"}},
       {"UTF8_STRING", "text/html"}},
      {"picture",
       {.text = "pic", .html = "<img>", .image = runtime::ClipboardImage::from_png({png.begin(), png.end()})},
       {{"image/png", png}},
       {"UTF8_STRING", "text/html", "text/uri-list"}},
      {"text and HTML", {.text = "héllo", .html = "<b>héllo</b>", .rtf = "{\\rtf1 x}"},
       {{"UTF8_STRING", "héllo"}, {"text/plain;charset=utf-8", "héllo"}, {"text/html", "<b>héllo</b>"}},
       {"image/png", "text/uri-list", "text/rtf"}},
  };
  runtime::testing::BareWindow window({.width = 200.0f, .height = 100.0f});
  window_state::WindowState& rt = window.state();
  WindowRequests requests(std::make_shared<WindowHandle>());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    rt.clipboard.write = c.content;
    requests.drain(window.runtime());
    for (const Form& f : c.found) EXPECT_EQ(pasted_once_on_x11(f.bytes, f.target), f.bytes) << f.target;
    const std::string targets = pasted_by_xclip("TARGETS");
    for (const std::string& a : c.absent) EXPECT_EQ(pasted_by_xclip(a), "<no answer>") << a;
    for (const Form& f : c.found) EXPECT_NE(targets.find(f.target), std::string::npos) << targets;
    for (const std::string& a : c.absent) EXPECT_EQ(targets.find(a + "\n"), std::string::npos) << targets;
  }
}

// Another client's request that reaches the worker while it answers a read,
// before it sends the claim of the copy that came with that read, is read
// into xcb's queue by that send; the worker answers it from there.
TEST_F(Clipboard, ARequestThatComesWhileTheWorkerTakesItsMessagesIsAnswered) {
  clipboard::Worker* worker = clipboard::start();
  ASSERT_NE(worker, nullptr);
  worker->write(runtime::ClipboardContent{.text = "first"});
  ASSERT_EQ(pasted_once_on_x11("first"), "first");
  HeldAnswer before, during;
  worker->read(clipboard::ReadMode::text, before.answer());
  before.wait_entered();
  // Taken together once the first answer returns: a read of the worker's own copy, answered at once, then a copy.
  worker->read(clipboard::ReadMode::text, during.answer());
  worker->write(runtime::ClipboardContent{.text = "second"});
  before.release();
  during.wait_entered();
  Requestor other;
  other.ask();
  during.release();
  EXPECT_TRUE(other.answered_within(std::chrono::seconds(30))) << "the request was left in the worker's queue";
}

// A copy larger than one request may carry goes out in pieces; the worker's
// connection survives it, and the next copy is pasted as usual.
TEST_F(Clipboard, ACopyLargerThanARequestIsSentInPieces) {
  runtime::testing::BareWindow window({.width = 200.0f, .height = 100.0f});
  window_state::WindowState& rt = window.state();
  WindowRequests requests(std::make_shared<WindowHandle>());
  std::string large;
  for (int i = 0; large.size() < (std::size_t{17} << 20); ++i) large += "line " + std::to_string(i) + " of a long transcript\n";
  rt.clipboard.write = runtime::ClipboardContent{.text = large};
  requests.drain(window.runtime());
  // Taking a copy this large takes the worker a moment: xclip asks until it is there.
  const std::string pasted = pasted_once_on_x11(large);
  EXPECT_EQ(pasted.size(), large.size());
  EXPECT_TRUE(pasted == large) << "the pieces arrive in order";
  rt.clipboard.write = runtime::ClipboardContent{.text = "small"};
  requests.drain(window.runtime());
  EXPECT_EQ(pasted_once_on_x11("small"), "small");
}

// While the worker holds the clipboard, a handler's read finds the forms it offers.
TEST_F(Clipboard, AReadOfOwnCopyFindsTheOfferedForms) {
  // A window with the input service, which dispatches queued events to handlers.
  input::testing::TestWindow window;
  window_state::WindowState& rt = window.state();
  const auto handle = std::make_shared<WindowHandle>();
  const auto proxy = std::make_shared<WaitingProxy>();
  handle->attach(proxy, 0);
  WindowRequests requests(handle);
  std::optional<runtime::ClipboardContent> got;
  rt.pending_tx.clipboard = runtime::ClipboardContent{.text = "a", .files = {"/srv/a"}};
  rt.pending_tx.read_clipboard(
      [&](const el::HandlerStates&, const runtime::ClipboardContent& c, runtime::Tx&) { got = c; });
  window.frame(0.0, 0.0);
  requests.drain(window.runtime());
  proxy->wait_for(1);
  ASSERT_TRUE(requests.deliver(window.runtime()));
  window.frame(0.016, 0.016);
  ASSERT_TRUE(got.has_value());
  EXPECT_EQ(got->files, std::vector<std::string>{"/srv/a"});
  EXPECT_EQ(got->text, "") << "a file list is offered alone";
}

}  // namespace
}  // namespace kelp::windows

// The clipboard worker on X11: owns CLIPBOARD for the last copy, answers
// other clients' requests for it in the forms the copy goes out in, and reads
// it for pastes and handlers' reads, one read at a time: the owner's list of
// forms first (except for plain text), then each wanted form in turn, each in
// pieces (INCR) when the owner sends it so. A copy too large for one request
// is sent in pieces too. A form larger than kLargestRead is refused before
// its bytes are fetched, and a read that outlasts kReadLimit is given up.

#include "kelp/windows/clipboard_backend.h"
#include "kelp/windows/clipboard_owner.h"

#include <poll.h>
#include <unistd.h>
#include <xcb/xcb.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <deque>
#include <limits>
#include <mutex>
#include <span>
#include <vector>

#include "kelp/el/wipe.h"
#include "kelp/platform/x11/selection_reply.h"

namespace kelp::windows::clipboard {
namespace {

class X11Worker final : public Backend {
 public:
  static std::shared_ptr<X11Worker> connect() {
    xcb_connection_t* c = xcb_connect(nullptr, nullptr);
    if (c == nullptr || xcb_connection_has_error(c) != 0) {
      if (c != nullptr) xcb_disconnect(c);
      return nullptr;
    }
    auto worker = std::make_shared<X11Worker>(c);
    if (!worker->mailbox_.open()) return nullptr;
    return worker;
  }

  explicit X11Worker(xcb_connection_t* c) : c_(c) {
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c_)).data;
    window_ = xcb_generate_id(c_);
    // Property changes tell when the next piece of a transfer in pieces has come.
    const std::uint32_t events = XCB_EVENT_MASK_PROPERTY_CHANGE;
    xcb_create_window(c_, XCB_COPY_FROM_PARENT, window_, screen->root, 0, 0, 1, 1, 0, XCB_WINDOW_CLASS_INPUT_ONLY,
                      XCB_COPY_FROM_PARENT, XCB_CW_EVENT_MASK, &events);
    clipboard_ = atom("CLIPBOARD");
    targets_ = atom("TARGETS");
    utf8_ = atom("UTF8_STRING");
    text_ = atom("TEXT");
    plain_ = atom("text/plain;charset=utf-8");
    html_ = atom("text/html");
    png_ = atom("image/png");
    uri_list_ = atom("text/uri-list");
    secret_hint_ = atom("x-kde-passwordManagerHint");
    incr_ = atom("INCR");
    property_ = atom("KELP_CLIPBOARD");
    xcb_flush(c_);
  }

  ~X11Worker() override {
    owned_.reset();
    drop_outgoing();
    xcb_disconnect(c_);
  }

  void run() override {
    for (;;) {
      while (xcb_generic_event_t* e = xcb_poll_for_event(c_)) {
        on_event(*e);
        std::free(e);
      }
      if (xcb_connection_has_error(c_) != 0) break;
      if (!take_messages()) break;
      // A flush while taking the messages reads what the server sent meanwhile
      // (another client's request, say) into xcb's queue, where poll() does
      // not see it: the request would wait until something else woke the worker.
      if (xcb_generic_event_t* e = xcb_poll_for_queued_event(c_)) {
        on_event(*e);
        std::free(e);
        continue;
      }
      std::array<pollfd, 2> fds{pollfd{.fd = xcb_get_file_descriptor(c_), .events = POLLIN, .revents = 0},
                                pollfd{.fd = mailbox_.fd(), .events = POLLIN, .revents = 0}};
      if (poll(fds.data(), fds.size(), poll_timeout_ms()) < 0 && errno != EINTR) break;
      if (read_deadline_ && std::chrono::steady_clock::now() >= *read_deadline_) give_up_read();
      if (owner_.due(std::chrono::steady_clock::now())) give_up();
    }
    give_up_read();
    for (Read& r : std::exchange(reads_, {})) r.answer(std::nullopt);
  }

 private:
  // What one read of the transfer property held; reading it deletes it.
  struct Piece {
    xcb_atom_t type = XCB_NONE;
    std::uint8_t format = 0;
    std::string bytes;
  };

  xcb_atom_t atom(const char* name) {
    xcb_intern_atom_reply_t* r =
        xcb_intern_atom_reply(c_, xcb_intern_atom(c_, 0, static_cast<std::uint16_t>(std::strlen(name)), name), nullptr);
    const xcb_atom_t a = r != nullptr ? r->atom : XCB_NONE;
    std::free(r);
    return a;
  }

  int poll_timeout_ms() const {
    std::optional<std::chrono::steady_clock::time_point> until = read_deadline_;
    if (const auto owned = owner_.deadline(); owned && (!until || *owned < *until)) until = owned;
    if (!until) return -1;
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(*until - std::chrono::steady_clock::now());
    return static_cast<int>(std::clamp<std::int64_t>(left.count(), 0, std::numeric_limits<int>::max()));
  }

  // Takes our content off the clipboard; the owned write hears `Cleared`.
  void give_up() {
    if (owned_) xcb_set_selection_owner(c_, XCB_NONE, clipboard_, XCB_CURRENT_TIME);
    owned_.reset();
    drop_outgoing();
    owner_.cleared();
    xcb_flush(c_);
  }

  void extend_read() { read_deadline_ = std::min(std::chrono::steady_clock::now() + kReadPatience, *read_limit_); }

  // False once asked to stop.
  bool take_messages() {
    for (Message& m : mailbox_.take()) {
      switch (m.kind) {
        case Message::Kind::stop: return false;
        case Message::Kind::clear:
          if (owner_.clears(m.lease.get())) give_up();
          break;
        case Message::Kind::write:
          if (!owner_.prepare(m.content)) break;
          drop_outgoing();
          owned_forms_ = offered(m.content);
          owned_ = std::move(m.content);
          xcb_set_selection_owner(c_, window_, clipboard_, XCB_CURRENT_TIME);
          // Sent before anyone hears of the write: a read of it answered in this batch
          // could otherwise let another program copy first and our claim, still
          // buffered, take its copy off the clipboard.
          xcb_flush(c_);
          owner_.written(*owned_, std::chrono::steady_clock::now());
          if (owner_.cancelled()) give_up();
          break;
        case Message::Kind::read:
          reads_.push_back({.mode = m.mode, .answer = std::move(m.answer)});
          start_next_read();
          break;
      }
    }
    xcb_flush(c_);
    return true;
  }

  // --- reading ---

  // Starts the first waiting read unless one is under way; what the worker
  // owns itself is answered without asking the server.
  void start_next_read() {
    while (!converting_ && !reads_.empty()) {
      if (owned_) {
        answer_read(read_back(*owned_, reads_.front().mode));
        continue;
      }
      gathered_ = {};
      read_limit_ = std::chrono::steady_clock::now() + kReadLimit;
      plan_ = reads_.front().mode == ReadMode::text ? std::vector<xcb_atom_t>{utf8_} : std::vector<xcb_atom_t>{targets_};
      convert_next();
    }
  }

  void convert_next() {
    if (plan_.empty()) {
      finish_read();
      return;
    }
    converting_ = plan_.front();
    plan_.erase(plan_.begin());
    xcb_convert_selection(c_, window_, clipboard_, *converting_, property_, XCB_CURRENT_TIME);
    xcb_flush(c_);
    extend_read();
  }

  void finish_read() {
    const ReadMode mode = reads_.front().mode;
    answer_read(assemble(std::exchange(gathered_, {}), mode));
  }

  void answer_read(std::optional<runtime::ClipboardContent> content) {
    read_deadline_.reset();
    read_limit_.reset();
    Read r = std::move(reads_.front());
    reads_.pop_front();
    owner_.mark(content);
    r.answer(std::move(content));
  }

  // The owner did not answer in time: the read gives what it has so far.
  void give_up_read() {
    if (!converting_) return;
    if (read_limit_ && std::chrono::steady_clock::now() >= *read_limit_) report_read_limit();
    if (incoming_) el::wipe(incoming_->bytes);
    incoming_.reset();
    converting_.reset();
    plan_.clear();
    finish_read();
    start_next_read();
  }

  // The forms to read after the owner's list of forms, in the order the
  // read wants them; plain text alone when the owner gives no list.
  std::vector<xcb_atom_t> plan_from(const std::optional<std::string>& targets, ReadMode mode) const {
    if (!targets) return {utf8_};
    std::vector<xcb_atom_t> listed(targets->size() / sizeof(xcb_atom_t));
    std::memcpy(listed.data(), targets->data(), listed.size() * sizeof(xcb_atom_t));
    const auto has = [&](xcb_atom_t a) { return a != XCB_NONE && std::ranges::find(listed, a) != listed.end(); };
    std::vector<xcb_atom_t> plan;
    for (const Format f : wanted(mode)) {
      switch (f) {
        case Format::text:
          if (has(utf8_)) plan.push_back(utf8_);
          else if (has(plain_)) plan.push_back(plain_);
          break;
        case Format::html:
          if (has(html_)) plan.push_back(html_);
          break;
        case Format::png:
          if (has(png_)) plan.push_back(png_);
          break;
        case Format::uri_list:
          if (has(uri_list_)) plan.push_back(uri_list_);
          break;
        case Format::secret_hint:
          break;
      }
    }
    return plan;
  }

  // One conversion ended with these bytes (none: the owner refused it).
  void conversion_done(std::optional<std::string> bytes) {
    const xcb_atom_t target = *std::exchange(converting_, std::nullopt);
    incoming_.reset();
    if (target == targets_) {
      plan_ = plan_from(bytes, reads_.front().mode);
    } else if (bytes) {
      std::optional<std::string>& slot = target == html_ ? gathered_.html
                                         : target == png_ ? gathered_.png
                                         : target == uri_list_ ? gathered_.uri_list
                                                               : gathered_.text;
      slot = std::move(*bytes);
    }
    if (bytes) el::wipe(*bytes);
    convert_next();
  }

  // The bytes a finished transfer gives: 8-bit data, or the atoms of a list of forms.
  std::optional<std::string> usable(std::optional<Piece> piece) const {
    if (!piece || piece->type == XCB_NONE) return std::nullopt;
    const bool atoms = *converting_ == targets_;
    if (piece->format != (atoms ? 32 : 8)) {
      el::wipe(piece->bytes);
      return std::nullopt;
    }
    return std::move(piece->bytes);
  }

  void on_event(const xcb_generic_event_t& e) {
    switch (e.response_type & 0x7f) {
      case XCB_SELECTION_REQUEST: serve(reinterpret_cast<const xcb_selection_request_event_t&>(e)); break;
      case XCB_SELECTION_CLEAR:
        owned_.reset();
        owner_.lost();
        break;
      case XCB_SELECTION_NOTIFY:
        on_selection_notify(reinterpret_cast<const xcb_selection_notify_event_t&>(e));
        break;
      case XCB_PROPERTY_NOTIFY: {
        const auto& p = reinterpret_cast<const xcb_property_notify_event_t&>(e);
        if (p.window == window_) {
          on_property_notify(p);
        } else {
          send_next_piece(p);
        }
        break;
      }
      default: break;
    }
    start_next_read();
  }

  // The size in bytes of the transfer property, asked without its value; none
  // when it cannot be read.
  std::optional<std::size_t> property_size() {
    xcb_get_property_reply_t* r = xcb_get_property_reply(
        c_, xcb_get_property(c_, 0, window_, property_, XCB_GET_PROPERTY_TYPE_ANY, 0, 0), nullptr);
    if (r == nullptr) return std::nullopt;
    const std::size_t size = r->bytes_after;
    std::free(r);
    return size;
  }

  // The transfer property's value, deleted as it is read; none when it cannot
  // be read or is larger than a read takes (then it is deleted unread).
  std::optional<Piece> take_property() {
    const std::optional<std::size_t> size = property_size();
    if (!size) return std::nullopt;
    if (*size > kLargestRead) {
      xcb_delete_property(c_, window_, property_);
      std::fprintf(stderr, "kelp: the clipboard's owner offered a form larger than %zu MiB; it was refused\n",
                   kLargestRead >> 20);
      return std::nullopt;
    }
    const auto words = static_cast<std::uint32_t>((*size + 3) / 4);
    xcb_get_property_reply_t* r = xcb_get_property_reply(
        c_, xcb_get_property(c_, 1, window_, property_, XCB_GET_PROPERTY_TYPE_ANY, 0, words), nullptr);
    if (r == nullptr) return std::nullopt;
    const auto* data = static_cast<const char*>(xcb_get_property_value(r));
    const auto length = static_cast<std::size_t>(xcb_get_property_value_length(r));  // in bytes
    Piece piece{.type = r->type, .format = r->format, .bytes = std::string(data, length)};
    std::free(r);
    return piece;
  }

  void on_selection_notify(const xcb_selection_notify_event_t& n) {
    if (n.requestor != window_ || n.selection != clipboard_ || !converting_ || n.target != *converting_) return;
    std::optional<Piece> piece = n.property == XCB_NONE ? std::nullopt : take_property();
    if (piece && piece->type == incr_) {
      // Deleting the marker (done by the read) asks the owner for the first piece.
      incoming_.emplace(Piece{});
      extend_read();
      xcb_flush(c_);
      return;
    }
    conversion_done(usable(std::move(piece)));
  }

  // The next piece of a transfer in pieces; an empty piece ends it.
  void on_property_notify(const xcb_property_notify_event_t& p) {
    if (!incoming_ || p.window != window_ || p.atom != property_ || p.state != XCB_PROPERTY_NEW_VALUE) return;
    std::optional<Piece> piece = take_property();
    xcb_flush(c_);
    if (!piece || piece->type == XCB_NONE || piece->type == incr_) {
      el::wipe(incoming_->bytes);
      return conversion_done(std::nullopt);
    }
    if (piece->bytes.empty()) return conversion_done(usable(std::exchange(incoming_, std::nullopt)));
    const bool first = incoming_->type == XCB_NONE;
    const bool changed = !first && (piece->type != incoming_->type || piece->format != incoming_->format);
    if (changed || incoming_->bytes.size() + piece->bytes.size() > kLargestRead) {
      el::wipe(incoming_->bytes);
      el::wipe(piece->bytes);
      return conversion_done(std::nullopt);
    }
    incoming_->type = piece->type;
    incoming_->format = piece->format;
    incoming_->bytes += piece->bytes;
    el::wipe(piece->bytes);
    extend_read();
  }

  // --- serving what the worker owns ---

  // The form another client's target stands for, when the owned copy is offered in it.
  std::optional<Format> form_of(xcb_atom_t target) const {
    const Format f = target == html_       ? Format::html
                     : target == png_      ? Format::png
                     : target == uri_list_ ? Format::uri_list
                     : target == secret_hint_ ? Format::secret_hint
                                           : Format::text;
    const bool text_target = target == utf8_ || target == plain_ || target == text_ || target == XCB_ATOM_STRING;
    if (f == Format::text && !text_target) return std::nullopt;
    if (std::ranges::find(owned_forms_, f) == owned_forms_.end()) return std::nullopt;
    return f;
  }

  std::vector<xcb_atom_t> offered_targets() const {
    std::vector<xcb_atom_t> out{targets_};
    for (const Format f : owned_forms_) {
      switch (f) {
        case Format::text: out.insert(out.end(), {utf8_, plain_, text_, XCB_ATOM_STRING}); break;
        case Format::html: out.push_back(html_); break;
        case Format::png: out.push_back(png_); break;
        case Format::uri_list: out.push_back(uri_list_); break;
        case Format::secret_hint: out.push_back(secret_hint_); break;
      }
    }
    return out;
  }

  void serve(const xcb_selection_request_event_t& r) {
    const xcb_atom_t property = r.property == XCB_NONE ? r.target : r.property;
    bool served = false;
    if (owned_ && r.selection == clipboard_) {
      if (r.target == targets_) {
        const std::vector<xcb_atom_t> offered = offered_targets();
        xcb_change_property(c_, XCB_PROP_MODE_REPLACE, r.requestor, property, XCB_ATOM_ATOM, 32,
                            static_cast<std::uint32_t>(offered.size()), offered.data());
        served = true;
      } else if (const std::optional<Format> f = form_of(r.target)) {
        std::string data = bytes_for(*owned_, *f);
        const xcb_atom_t type = r.target == text_ ? utf8_ : r.target;
        if (data.size() > kOutgoingPiece) {
          start_outgoing(r.requestor, property, type, std::move(data));
        } else {
          xcb_change_property(c_, XCB_PROP_MODE_REPLACE, r.requestor, property, type, 8,
                              static_cast<std::uint32_t>(data.size()), data.data());
        }
        el::wipe(data);
        served = true;
      }
    }
    platform::x11::send_selection_notify(c_, r, served ? property : xcb_atom_t{XCB_NONE});
  }

  // --- sending a large copy in pieces ---

  // A copy larger than one piece, sent to a reader one piece each time it
  // deletes the property; an empty piece ends it. (One request cannot carry
  // more than the server's request limit: a larger one would end the connection.)
  struct Outgoing {
    xcb_window_t requestor = XCB_NONE;
    xcb_atom_t property = XCB_NONE;
    xcb_atom_t type = XCB_NONE;
    std::string data;
    std::size_t sent = 0;
  };
  static constexpr std::size_t kOutgoingPiece = std::size_t{256} << 10;

  void start_outgoing(xcb_window_t requestor, xcb_atom_t property, xcb_atom_t type, std::string data) {
    std::erase_if(outgoing_, [&](Outgoing& o) {
      const bool same = o.requestor == requestor && o.property == property;
      if (same) el::wipe(o.data);
      return same;
    });
    const std::uint32_t mask = XCB_EVENT_MASK_PROPERTY_CHANGE;
    xcb_change_window_attributes(c_, requestor, XCB_CW_EVENT_MASK, &mask);
    const auto total = static_cast<std::uint32_t>(std::min<std::size_t>(data.size(), UINT32_MAX));
    xcb_change_property(c_, XCB_PROP_MODE_REPLACE, requestor, property, incr_, 32, 1, &total);
    outgoing_.push_back({.requestor = requestor, .property = property, .type = type, .data = std::move(data), .sent = 0});
  }

  void send_next_piece(const xcb_property_notify_event_t& p) {
    if (p.state != XCB_PROPERTY_DELETE) return;
    const auto it = std::ranges::find_if(
        outgoing_, [&](const Outgoing& o) { return o.requestor == p.window && o.property == p.atom; });
    if (it == outgoing_.end()) return;
    const std::size_t size = std::min(kOutgoingPiece, it->data.size() - it->sent);
    xcb_change_property(c_, XCB_PROP_MODE_REPLACE, it->requestor, it->property, it->type, 8,
                        static_cast<std::uint32_t>(size), it->data.data() + it->sent);
    xcb_flush(c_);
    it->sent += size;
    if (size > 0) return;
    el::wipe(it->data);  // the empty piece has gone: the transfer is complete
    outgoing_.erase(it);
  }

  void drop_outgoing() {
    for (Outgoing& o : outgoing_) el::wipe(o.data);
    outgoing_.clear();
  }

  xcb_connection_t* c_;
  xcb_window_t window_ = XCB_NONE;
  xcb_atom_t clipboard_ = XCB_NONE, targets_ = XCB_NONE, utf8_ = XCB_NONE, text_ = XCB_NONE, plain_ = XCB_NONE,
             html_ = XCB_NONE, png_ = XCB_NONE, uri_list_ = XCB_NONE, secret_hint_ = XCB_NONE, incr_ = XCB_NONE, property_ = XCB_NONE;
  // Used by the worker's thread only.
  std::optional<runtime::ClipboardContent> owned_;
  ClipboardOwner owner_;
  std::vector<Format> owned_forms_;  // the forms the owned copy goes out in
  std::deque<Read> reads_;           // the first is under way while `converting_` is set
  std::optional<xcb_atom_t> converting_;  // the form asked of the owner
  std::vector<xcb_atom_t> plan_;          // the forms still to ask for
  Gathered gathered_;
  std::optional<Piece> incoming_;  // a transfer in pieces under way
  std::vector<Outgoing> outgoing_;  // copies being sent in pieces
  std::optional<std::chrono::steady_clock::time_point> read_deadline_;  // while a read waits
  std::optional<std::chrono::steady_clock::time_point> read_limit_;     // the latest it may end
};

}  // namespace

std::shared_ptr<Backend> connect_x11() { return X11Worker::connect(); }

}  // namespace kelp::windows::clipboard

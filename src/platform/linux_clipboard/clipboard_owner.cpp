#include "platform/linux_clipboard/clipboard_owner.h"

#include <pthread.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <random>
#include <unordered_map>

#include "base/thread_name.h"
#include "base/utf8.h"

namespace talvo::platform {
namespace {

constexpr auto kTimestampWait = std::chrono::seconds(3);
constexpr std::size_t kMaxChunk = 65536;

// ISO 8859-1 bytes of `text` when every character is below U+0100.
std::optional<std::string> latin1(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size();) {
    const auto c = base::decode_utf8_char(text.substr(i));
    if (!c || c->value > 0xFF) return std::nullopt;
    out.push_back(static_cast<char>(c->value));
    i += c->size;
  }
  return out;
}

struct TransferKey {
  xcb_window_t window;
  xcb_atom_t property;
  bool operator==(const TransferKey&) const = default;
};

// Hashing seeded at random, so requestors can't steer the map's buckets.
struct SeededHash {
  std::uint64_t seed = std::random_device{}() * 0x9E3779B97F4A7C15ull;
  std::size_t operator()(const TransferKey& k) const {
    std::uint64_t x = seed ^ ((std::uint64_t(k.window) << 32) | k.property);
    x ^= x >> 33;
    x *= 0xff51afd7ed558ccdull;
    x ^= x >> 33;
    return static_cast<std::size_t>(x);
  }
};

struct IncrSend {
  std::shared_ptr<const std::string> data;
  std::size_t offset = 0;
  std::uint32_t type = 0;
  std::uint8_t format = 8;
};

using IncrMap = std::unordered_map<TransferKey, IncrSend, SeededHash>;

std::size_t chunk_budget(const ClipboardOwner& owner) {
  return owner.max_request_bytes > 128 ? owner.max_request_bytes - 128 : 0;
}

bool write_property(const ClipboardOwner& owner, xcb_window_t window, xcb_atom_t property,
                    xcb_atom_t type, std::uint8_t format, const char* bytes, std::size_t length) {
  const std::size_t units = length / (format / 8);
  if (units > 0xFFFFFFFFu) return false;
  xcb_connection_t* c = owner.conn.get();
  auto cookie = xcb_change_property_checked(c, XCB_PROP_MODE_REPLACE, window, property, type, format,
                                            static_cast<std::uint32_t>(units), bytes);
  if (!connection_ok(c)) return false;
  if (xcb_generic_error_t* error = xcb_request_check(c, cookie)) {
    std::free(error);
    return false;
  }
  return true;
}

void record_delivery(PasteReadState& state, xcb_window_t requestor) {
  {
    std::lock_guard guard(state.lock);
    if (!state.armed_at) return;
    const Instant now = std::chrono::steady_clock::now();
    if (!state.first_read) state.first_read = now;
    if ((requestor & ~state.resource_mask) == state.target_client && !state.target_read) {
      state.target_read = now;
    }
  }
  state.delivered.notify_all();
}

// Returns whether the request was satisfied.
bool answer_request(const ClipboardOwner& owner, ClipboardOffer& offer, PasteReadState& read_state,
                    IncrMap& sends, const xcb_selection_request_event_t& request,
                    xcb_atom_t property, xcb_timestamp_t timestamp) {
  const ClipboardAtoms& atoms = owner.atoms;
  xcb_connection_t* c = owner.conn.get();
  const xcb_window_t requestor = request.requestor;
  const xcb_atom_t target = request.target;

  if (target == atoms.targets) {
    std::shared_lock guard(offer.lock);
    std::vector<std::uint32_t> list = {atoms.targets, atoms.timestamp};
    for (const ClipboardEntry& entry : offer.entries) list.push_back(entry.target);
    return write_property(owner, requestor, property, XCB_ATOM_ATOM, 32,
                          reinterpret_cast<const char*>(list.data()), list.size() * 4);
  }
  if (target == atoms.timestamp) {
    const std::uint32_t value = timestamp;
    return write_property(owner, requestor, property, XCB_ATOM_INTEGER, 32,
                          reinterpret_cast<const char*>(&value), 4);
  }

  std::optional<ClipboardEntry> found;
  {
    std::shared_lock guard(offer.lock);
    for (const ClipboardEntry& entry : offer.entries) {
      if (entry.target == target) {
        found = entry;
        break;
      }
    }
  }
  if (!found) return false;
  const std::string& data = *found->data;

  if (data.size() <= chunk_budget(owner)) {
    if (!write_property(owner, requestor, property, found->type, found->format, data.data(), data.size())) {
      return false;
    }
  } else {
    if (data.size() > 0xFFFFFFFFu) return false;
    const std::uint32_t mask = XCB_EVENT_MASK_PROPERTY_CHANGE | XCB_EVENT_MASK_STRUCTURE_NOTIFY;
    auto cookie = xcb_change_window_attributes_checked(c, requestor, XCB_CW_EVENT_MASK, &mask);
    if (!connection_ok(c)) return false;
    if (xcb_generic_error_t* error = xcb_request_check(c, cookie)) {
      std::free(error);
      return false;
    }
    const std::uint32_t total = static_cast<std::uint32_t>(data.size());
    if (!write_property(owner, requestor, property, atoms.incr, 32,
                        reinterpret_cast<const char*>(&total), 4)) {
      return false;
    }
    sends.insert_or_assign(TransferKey{requestor, property},
                           IncrSend{found->data, 0, found->type, found->format});
  }
  record_delivery(read_state, requestor);
  return true;
}

void continue_incr(const ClipboardOwner& owner, IncrMap& sends, xcb_window_t window, xcb_atom_t property) {
  auto it = sends.find(TransferKey{window, property});
  if (it == sends.end()) return;
  IncrSend send = std::move(it->second);
  sends.erase(it);
  if (send.format != 8 && send.format != 16 && send.format != 32) return;
  const std::size_t unit = send.format / 8;
  const std::size_t length = send.data->size();
  if (length % unit != 0 || send.offset % unit != 0 || send.offset > length) return;
  std::size_t chunk = std::min(chunk_budget(owner), kMaxChunk);
  chunk -= chunk % unit;
  if (chunk == 0) return;
  const std::size_t size = std::min(chunk, length - send.offset);
  if (!write_property(owner, window, property, send.type, send.format, send.data->data() + send.offset, size)) {
    return;
  }
  xcb_flush(owner.conn.get());
  if (size == 0) return;  // the empty property ends the transfer
  send.offset += size;
  sends.insert_or_assign(TransferKey{window, property}, std::move(send));
}

}  // namespace

OwnerHandle::OwnerHandle(std::shared_ptr<const ClipboardOwner> owner, std::shared_ptr<ClipboardOffer> offer,
                         std::shared_ptr<std::atomic<bool>> stopped,
                         std::shared_ptr<PasteReadState> read_state, std::thread thread,
                         xcb_timestamp_t claimed_at)
    : owner_(std::move(owner)),
      offer_(std::move(offer)),
      stopped_(std::move(stopped)),
      read_state_(std::move(read_state)),
      thread_(std::move(thread)),
      claimed_at_(claimed_at) {}

OwnerHandle& OwnerHandle::operator=(OwnerHandle&& other) noexcept {
  if (thread_.joinable()) thread_.detach();
  owner_ = std::move(other.owner_);
  offer_ = std::move(other.offer_);
  stopped_ = std::move(other.stopped_);
  read_state_ = std::move(other.read_state_);
  thread_ = std::move(other.thread_);
  claimed_at_ = other.claimed_at_;
  return *this;
}

OwnerHandle::~OwnerHandle() {
  // The thread holds its own references and ends when CLIPBOARD is taken or
  // its window goes away; nobody waits for that.
  if (thread_.joinable()) thread_.detach();
}

std::expected<std::shared_ptr<const ClipboardOwner>, base::Error> open_clipboard_owner(
    const char* connect_text) {
  auto connected = connect_display();
  if (!connected) return std::unexpected(connected.error().context(connect_text));
  xcb_connection_t* c = connected->conn.get();
  xcb_screen_t* screen = screen_of(c, connected->screen_number);
  if (screen == nullptr) return std::unexpected(base::Error("X11 server has no default screen"));
  auto owner = std::make_shared<ClipboardOwner>();
  owner->conn = connected->conn;
  owner->window = xcb_generate_id(c);
  if (owner->window == static_cast<xcb_window_t>(-1)) {
    return std::unexpected(send_error(c, "could not allocate an X11 clipboard owner window"));
  }
  const std::uint32_t mask = XCB_EVENT_MASK_STRUCTURE_NOTIFY | XCB_EVENT_MASK_PROPERTY_CHANGE;
  auto cookie = xcb_create_window_checked(c, XCB_COPY_FROM_PARENT, owner->window, screen->root, 0, 0, 1, 1,
                                          0, XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual,
                                          XCB_CW_EVENT_MASK, &mask);
  if (auto ok = check(c, cookie, "could not create the X11 clipboard owner window",
                      "the X11 server rejected the clipboard owner window");
      !ok) {
    return std::unexpected(ok.error());
  }
  auto atoms = load_clipboard_atoms(c);
  if (!atoms) return std::unexpected(atoms.error());
  owner->atoms = *atoms;
  owner->max_request_bytes = std::size_t(xcb_get_maximum_request_length(c)) * 4;
  owner->resource_mask = xcb_get_setup(c)->resource_id_mask;
  return std::shared_ptr<const ClipboardOwner>(std::move(owner));
}

std::expected<xcb_timestamp_t, base::Error> server_timestamp(const ClipboardOwner& owner) {
  xcb_connection_t* c = owner.conn.get();
  const std::uint8_t zero = 0;
  auto cookie = xcb_change_property_checked(c, XCB_PROP_MODE_REPLACE, owner.window, owner.atoms.server_time,
                                            XCB_ATOM_INTEGER, 8, 1, &zero);
  if (auto ok = check(c, cookie, "could not request a current X11 server timestamp",
                      "the X11 server rejected the timestamp request");
      !ok) {
    return std::unexpected(ok.error());
  }
  if (xcb_flush(c) <= 0) return std::unexpected(send_error(c, "could not flush the X11 timestamp request"));
  const auto deadline = std::chrono::steady_clock::now() + kTimestampWait;
  while (true) {
    if (std::chrono::steady_clock::now() >= deadline) {
      return std::unexpected(base::Error("timed out while obtaining an X11 server timestamp"));
    }
    xcb_generic_event_t* event = xcb_poll_for_event(c);
    if (event == nullptr) {
      if (!connection_ok(c)) return std::unexpected(send_error(c, "X11 clipboard owner connection closed"));
      wait_readable(c, kPollStepMs);
      continue;
    }
    std::optional<xcb_timestamp_t> time;
    if ((event->response_type & 0x7F) == XCB_PROPERTY_NOTIFY) {
      const auto* notify = reinterpret_cast<const xcb_property_notify_event_t*>(event);
      if (notify->window == owner.window && notify->atom == owner.atoms.server_time) time = notify->time;
    }
    std::free(event);
    if (time) return *time;
  }
}

std::expected<std::vector<ClipboardEntry>, base::Error> text_offer(const ClipboardAtoms& atoms,
                                                                   std::string_view text) {
  std::vector<ClipboardEntry> entries;
  auto add = [&entries](std::uint32_t target, std::uint32_t type, std::string bytes) -> std::expected<void, base::Error> {
    auto entry = snapshot_entry(target, type, 8, std::move(bytes));
    if (!entry) return std::unexpected(entry.error());
    entries.push_back(std::move(*entry));
    return {};
  };
  if (text.size() > kClipboardTargetLimit) {
    return std::unexpected(base::Error("clipboard target exceeds the 256 MiB safety limit"));
  }
  // The text/plain entries share one copy of the bytes with UTF8_STRING.
  auto first = add(atoms.utf8_string, atoms.utf8_string, std::string(text));
  if (!first) return std::unexpected(first.error());
  const auto shared = entries.front().data;
  for (xcb_atom_t atom : {atoms.text_plain_utf8, atoms.text_plain_utf8_upper, atoms.text_plain}) {
    entries.push_back(ClipboardEntry{shared, atom, atom, 8});
  }
  entries.push_back(ClipboardEntry{shared, atoms.text, atoms.utf8_string, 8});
  if (auto bytes = latin1(text)) {
    if (auto ok = add(XCB_ATOM_STRING, XCB_ATOM_STRING, std::move(*bytes)); !ok) return std::unexpected(ok.error());
  }
  return entries;
}

void serve_clipboard_transfer(std::shared_ptr<const ClipboardOwner> owner, std::shared_ptr<ClipboardOffer> offer,
                              std::shared_ptr<std::atomic<bool>> stopped,
                              std::shared_ptr<PasteReadState> read_state, xcb_timestamp_t timestamp) {
  xcb_connection_t* c = owner->conn.get();
  IncrMap sends;
  while (true) {
    xcb_generic_event_t* event = xcb_wait_for_event(c);
    if (event == nullptr) break;
    const std::uint8_t kind = event->response_type & 0x7F;
    bool end = false;
    if (kind == XCB_DESTROY_NOTIFY) {
      const auto* e = reinterpret_cast<const xcb_destroy_notify_event_t*>(event);
      if (e->window == owner->window) {
        end = true;
      } else {
        std::erase_if(sends, [&](const auto& item) { return item.first.window == e->window; });
      }
    } else if (kind == XCB_SELECTION_CLEAR) {
      const auto* e = reinterpret_cast<const xcb_selection_clear_event_t*>(event);
      end = e->selection == owner->atoms.clipboard;
    } else if (kind == XCB_SELECTION_REQUEST) {
      const auto request = *reinterpret_cast<const xcb_selection_request_event_t*>(event);
      if (request.selection == owner->atoms.clipboard) {
        const xcb_atom_t property = request.property == XCB_NONE ? request.target : request.property;
        const bool ok = answer_request(*owner, *offer, *read_state, sends, request, property, timestamp);
        xcb_selection_notify_event_t notify{};
        notify.response_type = XCB_SELECTION_NOTIFY;
        notify.time = request.time;
        notify.requestor = request.requestor;
        notify.selection = owner->atoms.clipboard;
        notify.target = request.target;
        notify.property = ok ? property : XCB_NONE;
        xcb_send_event(c, 0, request.requestor, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&notify));
        xcb_flush(c);
      }
    } else if (kind == XCB_PROPERTY_NOTIFY) {
      const auto* e = reinterpret_cast<const xcb_property_notify_event_t*>(event);
      if (e->state == XCB_PROPERTY_DELETE) continue_incr(*owner, sends, e->window, e->atom);
    }
    std::free(event);
    if (end) break;
  }
  stopped->store(true);
  stopped->notify_all();
}

std::expected<xcb_window_t, base::Error> current_clipboard_owner(const ClipboardOwner& owner, std::string send_text,
                                                                 std::string read_text) {
  xcb_connection_t* c = owner.conn.get();
  auto reply = reply_of(c, xcb_get_selection_owner(c, owner.atoms.clipboard), xcb_get_selection_owner_reply,
                        std::move(send_text), std::move(read_text));
  if (!reply) return std::unexpected(reply.error());
  return (*reply)->owner;
}

std::expected<OwnerHandle, base::Error> start_clipboard_owner(std::shared_ptr<const ClipboardOwner> owner,
                                                              std::vector<ClipboardEntry> entries,
                                                              xcb_timestamp_t timestamp) {
  auto offer = std::make_shared<ClipboardOffer>();
  offer->entries = std::move(entries);
  auto stopped = std::make_shared<std::atomic<bool>>(false);
  auto read_state = std::make_shared<PasteReadState>();
  read_state->resource_mask = owner->resource_mask;

  std::thread thread;
  try {
    thread = std::thread(serve_clipboard_transfer, owner, offer, stopped, read_state, timestamp);
  } catch (const std::system_error&) {
    return std::unexpected(base::Error("could not start the X11 clipboard owner"));
  }
  // Linux keeps 15 bytes of a thread name.
  base::name_thread(thread.native_handle(), "x11-clipboard-owner");
  OwnerHandle handle(owner, offer, stopped, read_state, std::move(thread), timestamp);

  xcb_connection_t* c = owner->conn.get();
  auto fail = [&](base::Error error) -> std::expected<OwnerHandle, base::Error> {
    // Destroying the window ends the thread, which runs on detached.
    xcb_destroy_window(c, owner->window);
    xcb_flush(c);
    return std::unexpected(std::move(error));
  };
  auto claim = xcb_set_selection_owner_checked(c, owner->window, owner->atoms.clipboard, timestamp);
  if (auto ok = check(c, claim, "could not claim the X11 clipboard", "the X11 server rejected clipboard ownership");
      !ok) {
    return fail(ok.error());
  }
  auto current = current_clipboard_owner(*owner, "could not verify X11 clipboard ownership",
                                         "could not read back X11 clipboard ownership");
  if (!current) return fail(current.error());
  if (*current != owner->window) {
    return fail(base::Error("clipboard changed while it was being preserved; automatic paste was cancelled"));
  }
  return handle;
}

}  // namespace talvo::platform

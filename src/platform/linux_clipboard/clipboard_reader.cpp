/*
 * Copies what the owner of the X11 CLIPBOARD selection offers into memory, and refuses the copy
 * when ownership changed meanwhile. open_clipboard_reader comes first: it makes the window and the
 * XFixes subscription that the rest relies on. snapshot_clipboard lists the targets and has
 * materialize_target fetch them one at a time through a single window property, with
 * read_incr_transfer taking over when the owner sends a value in pieces. Both next_reader_event
 * and same_owner take ownership notices off the queue and record them in `changed`, which nothing
 * here resets, so a reader that saw a change also fails its later snapshots.
 */
#include "platform/linux_clipboard/clipboard_reader.h"

#include <xcb/xfixes.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string_view>
#include <thread>
#include <unordered_set>

namespace talvo::platform {
namespace {

const char* const kChanged = "clipboard changed while it was being preserved; automatic paste was cancelled";

// xcb allocates events with malloc, so they must go back through free and not delete.
struct FreeEvent {
  void operator()(void* p) const { std::free(p); }
};
using EventPtr = std::unique_ptr<xcb_generic_event_t, FreeEvent>;

bool is_clipboard_notice(const ClipboardReader& reader, const xcb_generic_event_t* event) {
  // The top bit of response_type only marks an event sent by another client, so it is masked off.
  // XFixes events are numbered from a base the server assigns, which is why this works only once
  // open_clipboard_reader has stored that base.
  if ((event->response_type & 0x7F) != reader.xfixes_event_base + XCB_XFIXES_SELECTION_NOTIFY) return false;
  const auto* notice = reinterpret_cast<const xcb_xfixes_selection_notify_event_t*>(event);
  return notice->selection == reader.atoms.clipboard;
}

// XCB_NONE is a successful answer here: it means that nobody owns the clipboard.
std::expected<xcb_window_t, base::Error> selection_owner(ClipboardReader& reader) {
  xcb_connection_t* c = reader.conn.get();
  auto reply = reply_of(c, xcb_get_selection_owner(c, reader.atoms.clipboard), xcb_get_selection_owner_reply,
                        "could not query the X11 clipboard owner", "could not read the X11 clipboard owner");
  if (!reply) return std::unexpected(reply.error());
  return (*reply)->owner;
}

std::expected<void, base::Error> delete_property(ClipboardReader& reader, xcb_atom_t property,
                                                 const char* send_text, const char* reject_text) {
  xcb_connection_t* c = reader.conn.get();
  return check(c, xcb_delete_property_checked(c, reader.window, property), send_text, reject_text);
}

using PropertyReplyPtr = ReplyPtr<xcb_get_property_reply_t>;

// The reply as xcb gave it: an INCR chunk is copied from it once, straight into
// the target's bytes. At most a little more than `most` bytes of it cross, so
// that a value larger than that shows without all of it.
std::expected<PropertyReplyPtr, base::Error> get_property(ClipboardReader& reader, xcb_atom_t property,
                                                          bool remove, std::size_t most, const char* send_text,
                                                          const char* read_text) {
  xcb_connection_t* c = reader.conn.get();
  // GetProperty counts its length in 4-byte words. The extra word makes sure that more than `most`
  // bytes are asked for: 10 gives 3 words, or 12 bytes, and 8 gives 3 words too. The cap keeps the
  // count within the request's 32-bit field.
  const auto words = static_cast<std::uint32_t>(std::min<std::size_t>(most / 4 + 1, 0xFFFFFFFFu));
  // With `remove` set, the server deletes the property only if this reply reaches its end. During
  // an INCR transfer that deletion is what asks the owner for the next chunk.
  auto cookie = xcb_get_property(c, remove ? 1 : 0, reader.window, property, XCB_GET_PROPERTY_TYPE_ANY, 0, words);
  return reply_of(c, cookie, xcb_get_property_reply, send_text, read_text);
}

// The view points into the reply and is valid only as long as the reply is, so whoever keeps the
// bytes has to copy them.
std::string_view value_of(const xcb_get_property_reply_t& reply) {
  return {static_cast<const char*>(xcb_get_property_value(&reply)),
          static_cast<std::size_t>(xcb_get_property_value_length(&reply))};
}

// The size in bytes of a property of the reader window, asked without its value.
std::expected<std::size_t, base::Error> property_size(ClipboardReader& reader, xcb_atom_t property) {
  xcb_connection_t* c = reader.conn.get();
  // With a length of zero no data comes back and bytes_after is the full size. A property that
  // does not exist gives 0.
  auto reply = reply_of(c, xcb_get_property(c, 0, reader.window, property, XCB_GET_PROPERTY_TYPE_ANY, 0, 0),
                        xcb_get_property_reply, "could not request the X11 clipboard property size",
                        "could not read the X11 clipboard property size");
  if (!reply) return std::unexpected(reply.error());
  return std::size_t{(*reply)->bytes_after};
}

// The size an INCR marker announces (a lower bound the owner may exceed).
std::size_t announced_size(const xcb_get_property_reply_t& marker) {
  const std::string_view value = value_of(marker);
  std::uint32_t size = 0;
  // A marker with fewer than four bytes counts as announcing 0, which costs only the early
  // reservation and the early size check.
  if (value.size() >= sizeof size) std::memcpy(&size, value.data(), sizeof size);
  return size;
}

// Takes the tighter of the target's own limits and what the snapshot has left, and remembers which
// one it was. With 10 MiB left the size bound is 10 MiB and bytes_are_budget is true; with 300 MiB
// left the 256 MiB limit applies and it is false. The flags matter later: running out of the
// snapshot's budget ends it early with what it has, while passing a target's own limit fails it.
TransferBound transfer_bound(const ClipboardReader& reader, const std::optional<SnapshotLeft>& left) {
  const Deadline own = std::chrono::steady_clock::now() +
                       std::chrono::duration_cast<std::chrono::steady_clock::duration>(reader.target_wait);
  if (!left) return TransferBound{.deadline = own};
  return TransferBound{.deadline = std::min(own, left->until),
                       .bytes = std::min(kClipboardTargetLimit, left->bytes),
                       .deadline_is_budget = left->until < own,
                       .bytes_are_budget = left->bytes < kClipboardTargetLimit};
}

// The error of a transfer that would pass `bound`'s size.
base::Error too_large(const TransferBound& bound) {
  if (bound.bytes_are_budget) return base::Error::of(SnapshotBudgetSpent{.budget = SnapshotBudgetSpent::Budget::bytes});
  return base::Error("clipboard target exceeds the 256 MiB safety limit");
}

// A wait's error, or the snapshot's when its time ran out first.
base::Error waited(const TransferBound& bound, base::Error error) {
  // An error from before the deadline, such as a closed connection, is passed on unchanged, and so
  // is a timeout when the target's own wait was the shorter one.
  if (!bound.deadline_is_budget || std::chrono::steady_clock::now() < bound.deadline) return error;
  return base::Error::of(SnapshotBudgetSpent{.budget = SnapshotBudgetSpent::Budget::time});
}

bool is_plain_text(const ClipboardAtoms& a, xcb_atom_t atom) {
  return atom == a.utf8_string || atom == a.text_plain_utf8 || atom == a.text_plain_utf8_upper ||
         atom == a.text_plain || atom == a.text || atom == XCB_ATOM_STRING;
}

// Targets that are not content to be restored. TARGETS, TIMESTAMP and MULTIPLE are part of the
// selection protocol, while DELETE and INSERT_SELECTION ask the owner to act: converting DELETE
// just to read it would make the owner remove what the user selected.
bool skipped(const ClipboardAtoms& a, xcb_atom_t atom) {
  return atom == a.targets || atom == a.timestamp || atom == a.multiple || atom == a.save_targets ||
         atom == a.delete_ || atom == a.insert_selection || atom == a.incr;
}

}  // namespace

std::expected<ClipboardReader, base::Error> open_clipboard_reader() {
  auto connected = connect_display();
  if (!connected) {
    return std::unexpected(connected.error().context("could not connect to DISPLAY for clipboard snapshot"));
  }
  xcb_connection_t* c = connected->conn.get();
  xcb_screen_t* screen = screen_of(c, connected->screen_number);
  if (screen == nullptr) return std::unexpected(base::Error("X11 server has no default screen"));
  ClipboardReader reader;
  reader.conn = connected->conn;
  reader.window = xcb_generate_id(c);
  // xcb_generate_id returns all ones when it has no id to give, for instance on a broken
  // connection.
  if (reader.window == static_cast<xcb_window_t>(-1)) {
    return std::unexpected(send_error(c, "could not allocate an X11 clipboard reader window"));
  }
  // PropertyNotify events reach this window only because of this mask. read_incr_transfer waits
  // for them, so without it every chunked transfer would run into its deadline.
  const std::uint32_t mask = XCB_EVENT_MASK_PROPERTY_CHANGE;
  auto cookie = xcb_create_window_checked(c, XCB_COPY_FROM_PARENT, reader.window, screen->root, 0, 0, 1, 1, 0,
                                          XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual, XCB_CW_EVENT_MASK,
                                          &mask);
  if (auto ok = check(c, cookie, "could not create the X11 clipboard reader window",
                      "the X11 server rejected the clipboard reader window");
      !ok) {
    return std::unexpected(ok.error());
  }
  auto atoms = load_clipboard_atoms(c);
  if (!atoms) return std::unexpected(atoms.error());
  reader.atoms = *atoms;

  // The version has to be negotiated before any other XFixes request; the server rejects the
  // subscription below from a client that skipped this.
  if (auto version = reply_of(c, xcb_xfixes_query_version(c, 5, 0), xcb_xfixes_query_version_reply,
                              "could not query XFixes for clipboard change detection",
                              "XFixes is required for lossless automatic paste");
      !version) {
    return std::unexpected(version.error());
  }
  const xcb_query_extension_reply_t* ext = xcb_get_extension_data(c, &xcb_xfixes_id);
  if (ext == nullptr || !ext->present) {
    return std::unexpected(base::Error("XFixes is required for lossless automatic paste"));
  }
  reader.xfixes_event_base = ext->first_event;

  // A new owner is only one way for the clipboard to change. An owner whose window is destroyed or
  // whose connection closes leaves it without any owner, and the other two masks report that.
  const std::uint32_t events = XCB_XFIXES_SELECTION_EVENT_MASK_SET_SELECTION_OWNER |
                               XCB_XFIXES_SELECTION_EVENT_MASK_SELECTION_WINDOW_DESTROY |
                               XCB_XFIXES_SELECTION_EVENT_MASK_SELECTION_CLIENT_CLOSE;
  // The subscription stands before any target is read, so a change during a snapshot leaves a
  // notice behind even if the owner at its end is the same as at its start.
  auto select = xcb_xfixes_select_selection_input_checked(c, screen->root, reader.atoms.clipboard, events);
  if (auto ok = check(c, select, "could not monitor X11 clipboard ownership",
                      "the X11 server rejected clipboard ownership monitoring");
      !ok) {
    return std::unexpected(ok.error());
  }
  if (xcb_flush(c) <= 0) return std::unexpected(send_error(c, "could not start X11 clipboard ownership monitoring"));
  return reader;
}

// The event returned belongs to the caller, who must release it with free; the callers here wrap
// it in an EventPtr at once.
std::expected<xcb_generic_event_t*, base::Error> next_reader_event(ClipboardReader& reader, Deadline deadline) {
  xcb_connection_t* c = reader.conn.get();
  while (true) {
    // Tested on every turn and not only when the queue is empty, so that a stream of unrelated
    // events cannot stretch the wait.
    if (std::chrono::steady_clock::now() >= deadline) {
      return std::unexpected(base::Error("timed out after three seconds while materializing an X11 clipboard target"));
    }
    xcb_generic_event_t* event = xcb_poll_for_event(c);
    if (event == nullptr) {
      if (!connection_ok(c)) return std::unexpected(send_error(c, "X11 clipboard connection closed during transfer"));
      wait_readable(c, kPollStepMs);
      continue;
    }
    // A change is only recorded here and the transfer goes on; same_owner turns it into a refusal
    // at the end of the snapshot.
    if (is_clipboard_notice(reader, event)) {
      reader.changed = true;
      std::free(event);
      continue;
    }
    return event;
  }
}

// The caller has already deleted the INCR marker, which is the owner's cue to write the first
// chunk. From then on each new value is read and deleted, which asks for the next, until an empty
// chunk ends the transfer.
std::expected<PropertyValue, base::Error> read_incr_transfer(ClipboardReader& reader, xcb_atom_t property,
                                                             std::size_t announced, const TransferBound& bound) {
  // Growing by doubling would copy and fault in every byte again at each step.
  std::string bytes;
  // The announced size is the owner's word, so it is capped: a marker that claims 4 GB must not
  // make this allocate more than the transfer may hold.
  bytes.reserve(std::min(announced, bound.bytes));
  std::optional<std::pair<std::uint32_t, std::uint8_t>> kind;
  while (true) {
    // One deadline spans the whole transfer, so an owner does not gain time by sending many small
    // chunks.
    auto next = next_reader_event(reader, bound.deadline);
    if (!next) return std::unexpected(waited(bound, next.error()));
    EventPtr event(*next);
    if ((event->response_type & 0x7F) != XCB_PROPERTY_NOTIFY) continue;
    const auto* notify = reinterpret_cast<const xcb_property_notify_event_t*>(event.get());
    // Deleting a property raises PropertyNotify as well, our own deletions included. Only a new
    // value means that there is a chunk to read.
    if (notify->window != reader.window || notify->atom != property || notify->state != XCB_PROPERTY_NEW_VALUE) {
      continue;
    }
    // Asks for no more than is still allowed. With a bound of 100 and 96 bytes held, 4 remain, so
    // 2 words or up to 8 bytes may cross, and anything above 4 is refused below. The subtraction
    // cannot wrap, because that check runs before each append.
    auto chunk = get_property(reader, property, true, bound.bytes - bytes.size(), "could not request an X11 INCR chunk",
                              "could not read an X11 INCR chunk");
    if (!chunk) return std::unexpected(chunk.error());
    const xcb_get_property_reply_t& reply = **chunk;
    const std::string_view value = value_of(reply);
    if (value.empty()) {
      // The type of the closing empty chunk counts only when no data came before it; otherwise the
      // first chunk's type and format stand.
      const auto [type, format] = kind.value_or(std::pair{reply.type, reply.format});
      return finish_property(type, format, std::move(bytes));
    }
    if (reply.type == XCB_NONE || reply.type == reader.atoms.incr) {
      return std::unexpected(base::Error("X11 clipboard owner returned an invalid INCR chunk type"));
    }
    if (!kind) {
      kind = std::pair{reply.type, reply.format};
    } else if (kind->first != reply.type || kind->second != reply.format) {
      return std::unexpected(base::Error("X11 clipboard owner changed type during an INCR transfer"));
    }
    // bytes_after shows a chunk that is longer than what was requested, and the sum catches the
    // few extra bytes that rounding up to words lets through.
    if (reply.bytes_after > 0 || bytes.size() + value.size() > bound.bytes) return std::unexpected(too_large(bound));
    bytes.append(value);
  }
}

std::expected<PropertyValue, base::Error> materialize_target(ClipboardReader& reader, xcb_atom_t target,
                                                             const std::optional<SnapshotLeft>& left) {
  xcb_connection_t* c = reader.conn.get();
  const xcb_atom_t property = reader.atoms.transfer_property;
  // All targets pass through the same property, so only one transfer can be under way at a time.
  // Clearing it first keeps a value left by an earlier, abandoned transfer from being read as the
  // answer to this one.
  if (auto ok = delete_property(reader, property, "could not reset the X11 clipboard transfer property",
                                "the X11 server rejected the clipboard transfer reset");
      !ok) {
    return std::unexpected(ok.error());
  }
  auto convert = xcb_convert_selection_checked(c, reader.window, reader.atoms.clipboard, target, property,
                                               XCB_CURRENT_TIME);
  if (auto ok = check(c, convert, "could not request an X11 clipboard target",
                      "the X11 clipboard target request was rejected");
      !ok) {
    return std::unexpected(ok.error());
  }
  if (xcb_flush(c) <= 0) return std::unexpected(send_error(c, "could not flush the X11 clipboard target request"));
  // The target's own wait starts here, after the request has gone out. The snapshot's end, if
  // there is one, was fixed earlier and does not move.
  const TransferBound bound = transfer_bound(reader, left);
  xcb_atom_t answered = XCB_NONE;
  while (true) {
    auto next = next_reader_event(reader, bound.deadline);
    if (!next) return std::unexpected(waited(bound, next.error()));
    EventPtr event(*next);
    if ((event->response_type & 0x7F) != XCB_SELECTION_NOTIFY) continue;
    const auto* notify = reinterpret_cast<const xcb_selection_notify_event_t*>(event.get());
    // The target is compared too, because a late answer to an earlier request that timed out can
    // still arrive on this window.
    if (notify->requestor == reader.window && notify->selection == reader.atoms.clipboard &&
        notify->target == target) {
      answered = notify->property;
      break;
    }
  }
  // An owner that cannot convert the target answers with XCB_NONE in place of the property, so a
  // mismatch is a refusal.
  if (answered != property) {
    return std::unexpected(base::Error("X11 clipboard owner declined target atom " + std::to_string(target)));
  }
  // Its size first: a property too large to keep is refused before its bytes cross.
  auto size = property_size(reader, property);
  if (!size) return std::unexpected(size.error());
  if (*size > bound.bytes) {
    // The result is ignored on purpose: the size error is what the caller needs, and the next
    // transfer clears the property anyway.
    static_cast<void>(delete_property(reader, property, "could not drop the X11 clipboard property",
                                      "the X11 server rejected dropping the clipboard property"));
    return std::unexpected(too_large(bound));
  }
  // Read without deleting, because deleting an INCR marker starts the transfer and the marker's
  // format has to be checked before that.
  auto reply = get_property(reader, property, false, *size, "could not request the X11 clipboard property",
                            "could not read the X11 clipboard property");
  if (!reply) return std::unexpected(reply.error());
  const xcb_get_property_reply_t& value = **reply;
  if (value.type == reader.atoms.incr) {
    if (value.format != 32) return std::unexpected(base::Error("X11 clipboard owner returned an invalid INCR marker"));
    if (auto ok = delete_property(reader, property, "could not begin the X11 INCR transfer",
                                  "the X11 server rejected the INCR transfer handshake");
        !ok) {
      return std::unexpected(ok.error());
    }
    if (xcb_flush(c) <= 0) return std::unexpected(send_error(c, "could not flush the X11 INCR transfer handshake"));
    const std::size_t announced = announced_size(value);
    // The announced size is a lower bound: a target that announces more than
    // the budget leaves would pass it.
    if (bound.bytes_are_budget && announced > bound.bytes) return std::unexpected(too_large(bound));
    return read_incr_transfer(reader, property, announced, bound);
  }
  // The value is already held in the reply, so the property can go before the bytes are copied
  // out. Deleting it tells the owner that the transfer is complete.
  if (auto ok = delete_property(reader, property, "could not finish the X11 clipboard transfer",
                                "the X11 server rejected clipboard transfer cleanup");
      !ok) {
    return std::unexpected(ok.error());
  }
  return finish_property(value.type, value.format, std::string(value_of(value)));
}

namespace {

// The owner's TARGETS, as it lists them.
std::expected<std::vector<xcb_atom_t>, base::Error> listed_targets(ClipboardReader& reader) {
  auto list = materialize_target(reader, reader.atoms.targets);
  if (!list) return std::unexpected(list.error().context("could not enumerate every X11 clipboard format"));
  if (list->type != XCB_ATOM_ATOM || list->format != 32) {
    return std::unexpected(base::Error("X11 clipboard owner returned an invalid TARGETS list"));
  }
  // Each atom takes four bytes: 8 bytes are two targets, while 10 would leave half of one, and the
  // memcpy below would write past the two atoms allocated.
  if (list->bytes.size() % 4 != 0) {
    return std::unexpected(base::Error("32-bit X11 property has a partial value")
                               .context("X11 clipboard owner returned a malformed TARGETS list"));
  }
  // Somebody owns the clipboard at this point, so an empty list is an error and not an empty
  // clipboard.
  if (list->bytes.empty()) return std::unexpected(base::Error("X11 clipboard owner advertised no targets"));
  std::vector<xcb_atom_t> atoms(list->bytes.size() / 4);
  std::memcpy(atoms.data(), list->bytes.data(), list->bytes.size());
  if (std::ranges::find(atoms, xcb_atom_t{XCB_NONE}) != atoms.end()) {
    return std::unexpected(base::Error("X11 clipboard owner advertised an invalid target"));
  }
  return atoms;
}

// A target to keep and its place in the owner's list.
struct ListedTarget {
  xcb_atom_t atom = XCB_NONE;
  std::size_t place = 0;
};

// The targets worth keeping, each once, in the order they are read: the plain
// text targets first, then the others in the owner's order. When the budget
// runs out, what is kept is then the text the user most likely pastes next.
std::vector<ListedTarget> reading_order(const ClipboardAtoms& a, const std::vector<xcb_atom_t>& listed) {
  // For a list of TARGETS, image/png, text/plain, the first is dropped and the reading order is
  // text/plain (place 2), then image/png (place 1). keep_targets sorts by place afterwards, which
  // puts image/png first again.
  std::vector<ListedTarget> text, other;
  std::unordered_set<xcb_atom_t> seen;
  for (std::size_t place = 0; place < listed.size(); ++place) {
    const xcb_atom_t atom = listed[place];
    // insert reports false for an atom seen before, so a target listed twice is transferred once
    // and keeps its first place.
    if (skipped(a, atom) || !seen.insert(atom).second) continue;
    (is_plain_text(a, atom) ? text : other).push_back({.atom = atom, .place = place});
  }
  text.insert(text.end(), other.begin(), other.end());
  return text;
}

// Reads the targets in `order` until the snapshot's budget runs out (its time
// at `until`), and says on stderr when it does; the entries come back in the
// owner's order.
std::expected<std::vector<ClipboardEntry>, base::Error> keep_targets(ClipboardReader& reader,
                                                                     const std::vector<ListedTarget>& order,
                                                                     Deadline until) {
  std::size_t bytes = 0;
  std::vector<std::pair<std::size_t, ClipboardEntry>> kept;
  const auto stop = [&](SnapshotBudgetSpent::Budget budget) {
    std::fprintf(stderr, "%s\n", snapshot_stopped_sentence(budget, kept.size(), order.size()).c_str());
  };
  for (const ListedTarget& target : order) {
    if (std::chrono::steady_clock::now() >= until) {
      stop(SnapshotBudgetSpent::Budget::time);
      break;
    }
    // Every target is offered only what the earlier ones left of the snapshot's bytes, and all of
    // them share the same end time.
    auto value = materialize_target(reader, target.atom, SnapshotLeft{.until = until, .bytes = kSnapshotBytes - bytes});
    if (!value) {
      // A spent budget ends the loop and keeps the entries read so far. Any other error, such as a
      // declined target or one that ran past its own wait, fails the whole snapshot instead of
      // quietly dropping a format.
      const auto* spent = value.error().find<SnapshotBudgetSpent>();
      if (spent == nullptr) {
        return std::unexpected(
            value.error().context("could not materialize X11 clipboard target atom " + std::to_string(target.atom)));
      }
      stop(spent->budget);
      break;
    }
    const std::string number = std::to_string(target.atom);
    if (value->type == XCB_NONE || value->type == reader.atoms.incr) {
      return std::unexpected(base::Error("X11 clipboard target atom " + number + " returned an invalid property type"));
    }
    // The size has to be added before the bytes are moved into the entry on the next line.
    bytes += value->bytes.size();
    auto entry = snapshot_entry(target.atom, value->type, value->format, std::move(value->bytes));
    if (!entry) return std::unexpected(entry.error());
    kept.emplace_back(target.place, std::move(*entry));
  }
  // Sorting looks at the place alone, so entries need no ordering of their own. Places are
  // distinct, so there are no ties.
  std::ranges::sort(kept, {}, &std::pair<std::size_t, ClipboardEntry>::first);
  std::vector<ClipboardEntry> entries;
  for (auto& [place, entry] : kept) entries.push_back(std::move(entry));
  return entries;
}

}  // namespace

std::expected<std::vector<ClipboardEntry>, base::Error> snapshot_clipboard(ClipboardReader& reader,
                                                                           const std::optional<OwnServing>& own) {
  // The owner is noted before anything is read and compared again at the end. Entries are returned
  // only if no change was seen in between, so that they do not mix the content of two owners.
  auto owner = selection_owner(reader);
  if (!owner) return std::unexpected(owner.error());
  // With no owner this stays empty and is returned so: an empty clipboard is a valid snapshot.
  std::vector<ClipboardEntry> entries;
  if (own && *owner == own->window) {
    // Reading back what we serve would copy every byte for nothing.
    entries = own->entries;
  } else if (*owner != XCB_NONE) {
    // The list of targets counts against the time too (within its own wait,
    // which is shorter).
    const Deadline until = std::chrono::steady_clock::now() +
                           std::chrono::duration_cast<std::chrono::steady_clock::duration>(reader.snapshot_wait);
    auto listed = listed_targets(reader);
    if (!listed) return std::unexpected(listed.error());
    auto kept = keep_targets(reader, reading_order(reader.atoms, *listed), until);
    if (!kept) return std::unexpected(kept.error());
    entries = std::move(*kept);
    // Reached when the owner listed nothing but skipped targets, or when the budget ran out before
    // the first one was complete.
    if (entries.empty()) return std::unexpected(base::Error("X11 clipboard had no materializable formats"));
  }

  auto same = same_owner(reader, *owner);
  if (!same) return std::unexpected(same.error());
  if (!*same) return std::unexpected(base::Error(kChanged));
  // Set only after the last check, so a failed snapshot leaves the earlier value in place.
  reader.snapshot_owner = *owner;
  return entries;
}

std::expected<xcb_window_t, base::Error> clipboard_owner(ClipboardReader& reader) { return selection_owner(reader); }

std::expected<bool, base::Error> same_owner(ClipboardReader& reader, xcb_window_t owner) {
  // Queued XFixes notices first (an owner that took CLIPBOARD again with the
  // same window), then the owner once more.
  xcb_connection_t* c = reader.conn.get();
  // Everything queued is taken off, and events other than ownership notices are dropped, so this
  // must not run while a transfer is still waiting for its own events.
  while (xcb_generic_event_t* event = xcb_poll_for_event(c)) {
    if (is_clipboard_notice(reader, event)) reader.changed = true;
    std::free(event);
  }
  if (!connection_ok(c)) return std::unexpected(send_error(c, "X11 clipboard monitor closed unexpectedly"));
  // A recorded change outweighs an equal window: if another client took the clipboard and the
  // first one took it back, the owner matches but the content may not.
  if (reader.changed) return false;
  auto again = selection_owner(reader);
  if (!again) return std::unexpected(again.error());
  return *again == owner;
}

}  // namespace talvo::platform

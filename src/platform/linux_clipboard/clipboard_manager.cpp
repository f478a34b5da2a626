/*
 * Asks the running clipboard manager to save the clipboard, by a SAVE_TARGETS conversion of the
 * CLIPBOARD_MANAGER selection. ask_manager_to_save works on its own connection: it interns the
 * atoms, looks up the selection's owner, creates a window whose property lists the targets, sends
 * the request and polls for the answer until a deadline. X11 failures come back as errors, while a
 * missing manager, a refusal and silence are ordinary results.
 */
#include "platform/linux_clipboard/clipboard_manager.h"

#include <array>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "platform/linux/x11.h"

namespace talvo::platform {
namespace {

struct ManagerAtoms {
  xcb_atom_t manager = XCB_NONE;       // CLIPBOARD_MANAGER
  xcb_atom_t save_targets = XCB_NONE;  // SAVE_TARGETS
  xcb_atom_t property = XCB_NONE;      // TALVO_SAVE_TARGETS, where the list of targets goes
};

std::expected<ManagerAtoms, base::Error> intern_manager_atoms(xcb_connection_t* c) {
  const std::array<const char*, 3> names = {"CLIPBOARD_MANAGER", "SAVE_TARGETS", "TALVO_SAVE_TARGETS"};
  std::array<xcb_intern_atom_cookie_t, 3> cookies{};
  // The requests are sent before the first reply is awaited, so the three names share about one
  // round trip.
  for (std::size_t i = 0; i < names.size(); ++i) {
    cookies[i] = xcb_intern_atom(c, 0, static_cast<std::uint16_t>(std::strlen(names[i])), names[i]);
  }
  std::array<xcb_atom_t, 3> atoms{};
  for (std::size_t i = 0; i < names.size(); ++i) {
    xcb_generic_error_t* error = nullptr;
    xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(c, cookies[i], &error);
    if (reply == nullptr) {
      base::Error failure = reply_error(c, error, "could not load the X11 clipboard manager atoms");
      // Replies before i were already read and freed, so only the later ones are dropped: a
      // failure at index 1 leaves just index 2.
      for (std::size_t j = i + 1; j < names.size(); ++j) xcb_discard_reply(c, cookies[j].sequence);
      return std::unexpected(std::move(failure));
    }
    atoms[i] = reply->atom;
    std::free(reply);
  }
  // The indexes follow the order of names above; the two must change together.
  return ManagerAtoms{.manager = atoms[0], .save_targets = atoms[1], .property = atoms[2]};
}

// An owner of XCB_NONE is a success here and means that no manager runs; the caller tells the two
// apart.
std::expected<xcb_window_t, base::Error> manager_window(xcb_connection_t* c, xcb_atom_t manager) {
  auto reply = reply_of(c, xcb_get_selection_owner(c, manager), xcb_get_selection_owner_reply,
                        "could not look for a clipboard manager", "could not look for a clipboard manager");
  if (!reply) return std::unexpected(reply.error());
  return (*reply)->owner;
}

// The requestor window, with the targets to save in its property.
std::expected<xcb_window_t, base::Error> requestor_window(xcb_connection_t* c, xcb_window_t root,
                                                          xcb_visualid_t visual, const ManagerAtoms& atoms,
                                                          std::span<const xcb_atom_t> targets) {
  const xcb_window_t window = xcb_generate_id(c);
  // xcb_generate_id reports failure as an id with all bits set.
  if (window == static_cast<xcb_window_t>(-1)) {
    return std::unexpected(send_error(c, "could not allocate a window for the clipboard manager"));
  }
  // Sent unchecked: if the window can't be created, the property change on it fails too and the
  // check below reports that. The window is never mapped, so it does not appear on screen.
  xcb_create_window(c, XCB_COPY_FROM_PARENT, window, root, 0, 0, 1, 1, 0, XCB_WINDOW_CLASS_INPUT_OUTPUT, visual, 0,
                    nullptr);
  // The length counts 32-bit units, not bytes: three targets pass 3 for 12 bytes of data. The list
  // must be in place before the conversion request, because the manager reads it when it handles
  // that request.
  auto cookie = xcb_change_property_checked(c, XCB_PROP_MODE_REPLACE, window, atoms.property, XCB_ATOM_ATOM, 32,
                                            static_cast<std::uint32_t>(targets.size()), targets.data());
  if (auto ok = check(c, cookie, "could not name the targets for the clipboard manager",
                      "the X11 server rejected the targets for the clipboard manager");
      !ok) {
    return std::unexpected(ok.error());
  }
  return window;
}

// The manager's SelectionNotify for our request, or none by the deadline.
std::expected<std::optional<xcb_atom_t>, base::Error> answer_by(xcb_connection_t* c, xcb_window_t window,
                                                                const ManagerAtoms& atoms,
                                                                std::chrono::steady_clock::time_point deadline) {
  // The deadline is tested before each event, so a stream of unrelated events can't prolong the
  // wait. A limit of zero or less gives no answer without looking at the queue.
  while (std::chrono::steady_clock::now() < deadline) {
    std::unique_ptr<xcb_generic_event_t, decltype(&std::free)> event(xcb_poll_for_event(c), &std::free);
    if (!event) {
      // A null event means either an empty queue or a broken connection; without this test a lost
      // server would look like a silent manager.
      if (!connection_ok(c)) return std::unexpected(send_error(c, "the clipboard manager connection closed"));
      // Sleeps for one short step at most, so the deadline is overrun by little.
      wait_readable(c, kPollStepMs);
      continue;
    }
    // The top bit marks events sent by another client with SendEvent, the way a SelectionNotify
    // arrives: 0x9F masked with 0x7F gives 31, the event's number.
    if ((event->response_type & 0x7F) != XCB_SELECTION_NOTIFY) continue;
    const auto* notify = reinterpret_cast<const xcb_selection_notify_event_t*>(event.get());
    // Requestor, selection and target must all match, so a notification for something else is not
    // taken as the answer.
    if (notify->requestor == window && notify->selection == atoms.manager && notify->target == atoms.save_targets) {
      // This may be XCB_NONE, which is an answer too; the empty optional below stands only for
      // silence.
      return notify->property;
    }
  }
  return std::nullopt;
}

}  // namespace

std::expected<ManagerHandOff, base::Error> ask_manager_to_save(std::span<const xcb_atom_t> targets,
                                                               std::chrono::nanoseconds limit) {
  auto connected = connect_display();
  if (!connected) return std::unexpected(connected.error().context("could not connect to DISPLAY for the clipboard manager"));
  xcb_connection_t* c = connected->conn.get();
  xcb_screen_t* screen = screen_of(c, connected->screen_number);
  if (screen == nullptr) return std::unexpected(base::Error("X11 server has no default screen"));
  auto atoms = intern_manager_atoms(c);
  if (!atoms) return std::unexpected(atoms.error());
  auto manager = manager_window(c, atoms->manager);
  if (!manager) return std::unexpected(manager.error());
  // Leaves before any window is made, as there is nobody to ask.
  if (*manager == XCB_NONE) return ManagerHandOff::no_manager;

  auto window = requestor_window(c, screen->root, screen->root_visual, *atoms, targets);
  if (!window) return std::unexpected(window.error());
  xcb_convert_selection(c, *window, atoms->manager, atoms->save_targets, atoms->property, XCB_CURRENT_TIME);
  // xcb buffers requests and the wait only reads events, so without the flush the request might
  // never reach the manager.
  if (xcb_flush(c) <= 0) return std::unexpected(send_error(c, "could not ask the clipboard manager to save"));
  // The limit starts once the request is out; connecting and setting up do not count against it.
  const auto deadline =
      std::chrono::steady_clock::now() + std::chrono::duration_cast<std::chrono::steady_clock::duration>(limit);
  // The manager fetches the data from the clipboard's owner before it answers, so that owner must
  // keep serving requests during this wait.
  auto answer = answer_by(c, *window, *atoms, deadline);
  if (!answer) return std::unexpected(answer.error());
  if (!*answer) return ManagerHandOff::no_answer;
  // The outer layer is the error and the inner one the missing answer, both handled above; what
  // remains is the property, where XCB_NONE means refusal.
  return **answer == XCB_NONE ? ManagerHandOff::refused : ManagerHandOff::saved;
}

}  // namespace talvo::platform

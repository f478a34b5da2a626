/*
 * Holds the conversation with the desktop's GlobalShortcuts portal on the calling thread and turns
 * its signals into hotkey events. start_portal_shortcuts connects the client and runs converse,
 * which registers the application, probes for the interface, creates a session, binds the
 * shortcuts in it and subscribes to their signals. After that, signals update a Listening value,
 * which decides which of them become events. The wait ends when the receiver is gone, the portal
 * leaves the bus or a stop is requested.
 */
#include "platform/linux_wayland/shortcuts/global_shortcuts.h"

#include <chrono>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "paste/paste_target.h"
#include "platform/linux_wayland/portal_client.h"
#include "shortcut/press_hook.h"

namespace talvo::platform {
namespace {
constexpr const char* kShortcuts = "org.freedesktop.portal.GlobalShortcuts";
// The ids go out in BindShortcuts and come back in its response and in the signals, where they are
// compared with these constants.
constexpr const char* kPushToTalk = "push-to-talk";
constexpr const char* kPasteLast = "paste-last";

using Options = std::map<std::string, sdbus::Variant>;
using BoundShortcut = sdbus::Struct<std::string, Options>;

base::Error fail(const base::Error& cause, const char* text) { return cause.context(text); }

// Reads which shortcuts the desktop really bound, which can be fewer than were asked for. A
// missing "shortcuts" entry gives an empty list, and so does one of the wrong type, because get
// throws before the first id is added. converse then reports push-to-talk as not bound.
std::vector<std::string> bound_ids(const PortalResponse& response) {
  std::vector<std::string> ids;
  auto it = response.results.find("shortcuts");
  if (it == response.results.end()) return ids;
  try {
    for (const auto& entry : it->second.get<std::vector<BoundShortcut>>()) ids.push_back(entry.get<0>());
  } catch (const sdbus::Error&) {
  }
  return ids;
}

// Carries the press state from one signal to the next. `held` reduces repeated activations to one
// Pressed and lets only a reported press produce a Released. `paste_armed` keeps the decision made
// at the press until the release.
struct Listening {
  const base::Sender<shortcut::HotkeyEvent>& events;
  const shortcut::ListenerFlags& flags;
  bool held = false;
  bool paste_armed = false;
  bool sender_gone = false;

  void send(shortcut::HotkeyEvent event) {
    // A failed send is the only sign that the receiver is gone, so this is noticed at the next
    // event and not before. The flag then ends the wait in converse.
    if (!events.send(std::move(event))) sender_gone = true;
  }
  void activated(const std::string& id) {
    const bool capturing = flags.capturing->load();
    if (id == kPushToTalk) {
      // A press during capture leaves `held` false, so its release is dropped too. Once a press
      // was reported, its release is sent even if a capture has started since.
      if (!held && !capturing) {
        held = true;
        shortcut::run_press_hook();
        send(shortcut::Pressed{paste::current_paste_target()});
      }
    } else if (id == kPasteLast) {
      // Nothing is sent until the release. A press during capture disarms, so its release stays
      // silent even if the capture has ended by then.
      paste_armed = !capturing;
    }
  }
  void deactivated(const std::string& id) {
    if (id == kPasteLast) {
      // Capture is checked again because it may have started while the keys were down.
      if (paste_armed && !flags.capturing->load()) send(shortcut::PasteLast{paste::current_paste_target()});
      paste_armed = false;
    } else if (id == kPushToTalk && held) {
      held = false;
      send(shortcut::Released{std::chrono::steady_clock::now()});
    }
  }
};

std::expected<void, base::Error> converse(PortalClient& portal, const base::Sender<shortcut::HotkeyEvent>& events,
                                          const shortcut::ListenerFlags& flags) {
  {
    auto call = portal.method("org.freedesktop.host.portal.Registry", "Register");
    call.message << std::string(kAppId) << Options{};
    if (auto r = portal.call(std::move(call)); !r) {
      return std::unexpected(fail(r.error(), "could not register Talvo with the desktop portal"));
    }
  }
  {
    // Only whether the property can be read matters; the value is not used. The probe gives a
    // desktop without this interface its own error text, before a session is attempted.
    auto call = portal.method("org.freedesktop.DBus.Properties", "Get");
    call.message << std::string(kShortcuts) << std::string("version");
    if (auto r = portal.call(std::move(call)); !r) {
      return std::unexpected(fail(r.error(), "the desktop has no Global Shortcuts portal"));
    }
  }
  std::string session;
  {
    // The same token goes into the call's handle_token and to portal.request, which needs it to
    // match the response to this call. The session takes a second token of its own.
    const std::string token = portal.token();
    auto call = portal.method(kShortcuts, "CreateSession");
    call.message << Options{{"handle_token", sdbus::Variant(token)},
                            {"session_handle_token", sdbus::Variant(portal.token())}};
    const char* text = "could not create a Global Shortcuts session";
    auto response = portal.request(std::move(call), token, text);
    if (!response) return std::unexpected(response.error());
    if (response->code != 0) {
      return std::unexpected(base::Error("the desktop answered " + std::to_string(response->code)).context(text));
    }
    auto handle = session_handle(*response);
    // The handle comes from the answer and is used below as an object path, in BindShortcuts and
    // for Close, so its syntax is checked first.
    if (!handle || !dbus_layer::is_object_path(*handle)) {
      return std::unexpected(base::Error("the answer had no session handle").context(text));
    }
    session = *handle;
  }
  std::vector<std::string> ids;
  {
    const std::string token = portal.token();
    auto call = portal.method(kShortcuts, "BindShortcuts");
    // The triggers are only preferences, and the desktop may settle on other keys. The signals are
    // therefore told apart by id.
    const std::vector<BoundShortcut> shortcuts{
        BoundShortcut{std::string(kPushToTalk),
                      Options{{"description", sdbus::Variant(std::string("Hold to dictate with Talvo"))},
                              {"preferred_trigger", sdbus::Variant(std::string("CTRL+SHIFT+space"))}}},
        BoundShortcut{std::string(kPasteLast),
                      Options{{"description", sdbus::Variant(std::string("Paste the last Talvo transcript"))},
                              {"preferred_trigger", sdbus::Variant(std::string("CTRL+SHIFT+v"))}}},
    };
    call.message << sdbus::ObjectPath(session) << shortcuts << std::string() << Options{{"handle_token", sdbus::Variant(token)}};
    auto response = portal.request(std::move(call), token, "could not ask the desktop to bind Talvo's shortcut");
    if (!response) return std::unexpected(response.error());
    if (response->code != 0) {
      return std::unexpected(base::Error("the desktop answered " + std::to_string(response->code))
                                 .context("the Global Shortcuts request was denied"));
    }
    ids = bound_ids(*response);
  }
  auto has = [&](const char* id) { return std::find(ids.begin(), ids.end(), id) != ids.end(); };
  // Push-to-talk is required, so the run fails without it. Without Paste last the run goes on, and
  // the receiver is told through Unavailable.
  if (!has(kPushToTalk)) return std::unexpected(base::Error("the desktop did not bind Talvo's shortcut"));
  if (!has(kPasteLast)) events.send(shortcut::Unavailable{"The desktop did not bind the Paste last shortcut."});

  // Must be declared before the subscriptions, whose handlers refer to it: locals are destroyed in
  // reverse order, so the subscriptions go first.
  Listening state{events, flags};
  auto on = [&](const char* member, void (Listening::*handler)(const std::string&), const char* failed)
      -> std::expected<dbus_layer::Subscription, base::Error> {
    // Naming the portal as the sender keeps out signals that another bus client emits with the
    // same path, interface and member.
    auto sub = portal.bus().subscribe({portal.portal(), kPortalPath, kShortcuts, member}, [&state, handler](sdbus::Message& m) {
      sdbus::ObjectPath signal_session;
      std::string id;
      m >> signal_session >> id;
      (state.*handler)(id);
    });
    if (!sub) return std::unexpected(fail(sub.error(), failed));
    return sub;
  };
  auto activated = on("Activated", &Listening::activated, "could not listen for shortcut activation");
  if (!activated) return std::unexpected(activated.error());
  auto deactivated = on("Deactivated", &Listening::deactivated, "could not listen for shortcut release");
  if (!deactivated) return std::unexpected(deactivated.error());

  if (auto ran = portal.run_until([&] { return state.sender_gone || portal.portal_gone(); }); !ran) {
    return std::unexpected(ran.error());
  }
  // The wait has two normal ends, told apart here: a lost portal is an error, while a lost
  // receiver goes on to close the session.
  if (!state.sender_gone) return std::unexpected(base::Error("Global Shortcuts portal event stream closed"));
  // The UI thread is gone: the desktop may forget the session.
  auto close = portal.method("org.freedesktop.portal.Session", "Close", session);
  // A stop that interrupts Close still counts as success.
  if (auto r = portal.call(std::move(close)); !r && !r.error().is<PortalStopped>()) {
    return std::unexpected(fail(r.error(), "could not close the Global Shortcuts session"));
  }
  return {};
}
}  // namespace

std::expected<void, base::Error> start_portal_shortcuts(const base::Sender<shortcut::HotkeyEvent>& events,
                                                        const shortcut::ListenerFlags& flags) {
  if (!is_portal_app_id(kAppId)) return std::unexpected(base::Error("invalid portal application ID"));
  auto stop = flags.stop;
  // The listener's wake-up ends the reactor's wait when the UI thread asks it to stop.
  auto portal = PortalClient::connect([stop] { return stop->load(); }, flags.wake->fd());
  if (!portal) return std::unexpected(fail(portal.error(), "could not register Talvo with the desktop portal"));
  // The subscriptions live inside converse, so they are gone before the client they came from is
  // destroyed.
  auto result = converse(**portal, events, flags);
  // Stopping drops the conversation wherever it waited; that is not a failure.
  if (!result && result.error().is<PortalStopped>()) return {};
  return result;
}

void install_portal_shortcuts() { shortcut::set_portal_shortcuts(start_portal_shortcuts); }

}  // namespace talvo::platform

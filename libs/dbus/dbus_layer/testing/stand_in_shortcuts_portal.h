/*
 * Plays the portal on its own connection, whose event loop thread runs the method handlers while
 * the test thread reads the records. CreateSession and BindShortcuts derive object paths from the
 * caller's unique name and its tokens, as the client does, and answer through respond, which pairs
 * the method reply with a Response signal. The Behaviour given at construction picks the
 * departures from a plain success. The records and the lists of objects are shared between the
 * threads under one mutex.
 */
#pragma once
// A stand-in for the desktop portal's GlobalShortcuts interface on the test's
// session bus, speaking the real interface: CreateSession and BindShortcuts
// answer through Request objects and their Response signals, every session
// can be closed, and the test emits Activated signals from the portal's name.

#include <algorithm>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include <sdbus-c++/sdbus-c++.h>

namespace dbus_layer::fixtures {

class StandInShortcutsPortal {
 public:
  using Options = std::map<std::string, sdbus::Variant>;
  using Bound = sdbus::Struct<std::string, Options>;
  static constexpr const char* kInterface = "org.freedesktop.portal.GlobalShortcuts";

  // The defaults give a portal that accepts everything. For BindShortcuts the fields are tested in
  // order: bind_error beats wrong_request_path, which beats answer_bind, and only a call that
  // passes all three uses bind_response and confirm_bind.
  struct Behaviour {
    bool global_shortcuts = true;        // offer the interface (its version property) at all
    std::uint32_t create_response = 0;   // CreateSession's response code
    bool omit_session_handle = false;
    std::uint32_t bind_response = 0;     // BindShortcuts' response code
    bool answer_bind = true;             // false: the bind dialog never closes
    bool confirm_bind = true;            // false: the answer lists no shortcut
    std::string bind_error;              // an error reply to BindShortcuts, by name
    bool wrong_request_path = false;     // BindShortcuts names a request path of its own
    bool respond_before_reply = false;   // the Response goes out before the method reply
  };

  explicit StandInShortcutsPortal(Behaviour behaviour) : behaviour_(std::move(behaviour)) {
    connection_ = sdbus::createSessionBusConnection("org.freedesktop.portal.Desktop");
    object_ = sdbus::createObject(*connection_, "/org/freedesktop/portal/desktop");
    // Without the interface the name is still owned and the object still exists, so a client finds
    // a portal that lacks global shortcuts.
    if (behaviour_.global_shortcuts) {
      object_->registerProperty("version").onInterface(kInterface).withGetter([] { return std::uint32_t{1}; });
      object_->registerMethod(kInterface, "CreateSession", "a{sv}", "o", [this](sdbus::MethodCall call) {
        Options options;
        call >> options;
        // The sender ":1.7" with the session token "s1" gives a path that ends in
        // "/session/1_7/s1".
        const std::string session = "/org/freedesktop/portal/desktop/session/" + escaped(call.getSender()) + "/" +
                                    options.at("session_handle_token").get<std::string>();
        // With the tokens "h1" and "s1" the record reads "CreateSession h1 s1".
        record("CreateSession " + options.at("handle_token").get<std::string>() + " " +
               options.at("session_handle_token").get<std::string>());
        auto object = sdbus::createObject(*connection_, session);
        // The path is captured by value because the handler outlives this call. Close is recorded
        // and answered, but the object stays until leave.
        object->registerMethod("org.freedesktop.portal.Session", "Close", "", "", [this, session](sdbus::MethodCall c) {
          record("Close " + session);
          c.createReply().send();
        });
        object->finishRegistration();
        {
          // The inner block frees the mutex before respond, which locks it again through
          // keep_request; the mutex is not recursive.
          std::lock_guard guard(mutex_);
          sessions_.push_back(std::move(object));
        }
        Options results;
        // Leaves the response code as it is, so a client can meet a success without a session
        // handle.
        if (!behaviour_.omit_session_handle) results["session_handle"] = sdbus::Variant(sdbus::ObjectPath(session));
        respond(call, options, behaviour_.create_response, results);
      });
      object_->registerMethod(kInterface, "BindShortcuts", "oa(sa{sv})sa{sv}", "o", [this](sdbus::MethodCall call) {
        sdbus::ObjectPath session;
        std::vector<Bound> shortcuts;
        std::string parent;
        Options options;
        // The order of extraction must follow the signature: session path, shortcuts, parent
        // window, options.
        call >> session >> shortcuts >> parent >> options;
        {
          std::lock_guard guard(mutex_);
          for (const auto& s : shortcuts) {
            // One line per shortcut, such as "<session> mute | Mute | CTRL+m" for the id "mute";
            // description and trigger must both be present.
            asked_.push_back(std::string(session) + " " + s.get<0>() + " | " +
                             s.get<1>().at("description").get<std::string>() + " | " +
                             s.get<1>().at("preferred_trigger").get<std::string>());
          }
        }
        record("BindShortcuts " + options.at("handle_token").get<std::string>());
        // An error reply ends the call: no Request object is made and no Response follows.
        if (!behaviour_.bind_error.empty()) {
          call.createErrorReply(sdbus::Error(behaviour_.bind_error, "the stand-in refuses")).send();
          return;
        }
        if (behaviour_.wrong_request_path) {
          auto reply = call.createReply();
          // Differs from the path the client predicts, and no Response is sent for it.
          reply << sdbus::ObjectPath("/org/freedesktop/portal/desktop/request/elsewhere/t");
          reply.send();
          return;
        }
        if (!behaviour_.answer_bind) {
          auto reply = call.createReply();
          reply << sdbus::ObjectPath(request_path(call, options));
          reply.send();
          // The Request object records a Close but emits no Response, like a dialog left open.
          keep_request(request_path(call, options));
          return;
        }
        // An empty list goes out under the same response code, so only the results show that
        // nothing was bound.
        std::vector<Bound> bound = behaviour_.confirm_bind ? shortcuts : std::vector<Bound>{};
        respond(call, options, behaviour_.bind_response, Options{{"shortcuts", sdbus::Variant(bound)}});
      });
      object_->registerSignal(kInterface, "Activated", "osta{sv}");
    }
    object_->finishRegistration();
    // Started last, so no handler runs while the constructor is still registering.
    connection_->enterEventLoopAsync();
  }
  ~StandInShortcutsPortal() { leave(); }
  StandInShortcutsPortal(const StandInShortcutsPortal&) = delete;
  StandInShortcutsPortal& operator=(const StandInShortcutsPortal&) = delete;

  // The portal leaves the bus.
  void leave() {
    // Makes a second call harmless: the destructor calls this again after a test has already done
    // so.
    if (!connection_) return;
    // Stops the loop before the mutex is taken; a handler still running may need that mutex to
    // finish.
    connection_->leaveEventLoop();
    std::lock_guard guard(mutex_);
    sessions_.clear();
    requests_.clear();
    // The objects were built on the connection, so they go before it.
    object_.reset();
    connection_.reset();
  }

  void activate(const std::string& session, const std::string& id, Options options = {}) {
    // Needs the main object and its registered signal, so it may be called only before leave and
    // with global_shortcuts on.
    object_->emitSignal("Activated")
        .onInterface(kInterface)
        .withArguments(sdbus::ObjectPath(session), id, std::uint64_t{0}, options);
  }

  std::string unique_name() const { return connection_->getUniqueName(); }

  std::vector<std::string> calls() const {
    // Returns a copy made under the lock, so the test can examine it while handlers add more.
    std::lock_guard guard(mutex_);
    return calls_;
  }
  std::vector<std::string> asked() const {
    std::lock_guard guard(mutex_);
    return asked_;
  }
  // The session path of a session token for the client `sender`.
  static std::string session_path(const std::string& sender, const std::string& token) {
    return "/org/freedesktop/portal/desktop/session/" + escaped(sender) + "/" + token;
  }
  // Must give the same result as sender_part on the client's side (":1.7" becomes "1_7"), or the
  // paths would not match the predicted ones.
  static std::string escaped(std::string sender) {
    while (!sender.empty() && sender[0] == ':') sender.erase(0, 1);
    std::replace(sender.begin(), sender.end(), '.', '_');
    return sender;
  }

 private:
  static std::string request_path(const sdbus::MethodCall& call, const Options& options) {
    return "/org/freedesktop/portal/desktop/request/" + escaped(call.getSender()) + "/" +
           options.at("handle_token").get<std::string>();
  }
  // A Request object that answers Close, so that the client's Close of a failed request is seen.
  sdbus::IObject& keep_request(const std::string& path) {
    auto request = sdbus::createObject(*connection_, path);
    request->registerSignal("org.freedesktop.portal.Request", "Response", "ua{sv}");
    request->registerMethod("org.freedesktop.portal.Request", "Close", "", "", [this, path](sdbus::MethodCall c) {
      record("RequestClose " + path);
      c.createReply().send();
    });
    request->finishRegistration();
    std::lock_guard guard(mutex_);
    requests_.push_back(std::move(request));
    // The reference stays valid when the vector grows, because the vector holds pointers and the
    // object itself does not move.
    return *requests_.back();
  }
  void respond(sdbus::MethodCall& call, const Options& options, std::uint32_t code, const Options& results) {
    const std::string path = request_path(call, options);
    // The object must exist before either order below, since the signal is emitted from it.
    sdbus::IObject& request = keep_request(path);
    auto emit = [&] {
      request.emitSignal("Response").onInterface("org.freedesktop.portal.Request").withArguments(code, results);
    };
    // Sends the Response ahead of the reply, which a client receives only if it subscribed before
    // calling.
    if (behaviour_.respond_before_reply) emit();
    auto reply = call.createReply();
    reply << sdbus::ObjectPath(path);
    reply.send();
    if (!behaviour_.respond_before_reply) emit();
  }
  void record(std::string what) {
    // Callers must not hold the mutex, as this locks it itself.
    std::lock_guard guard(mutex_);
    calls_.push_back(std::move(what));
  }

  Behaviour behaviour_;
  std::unique_ptr<sdbus::IConnection> connection_;
  std::unique_ptr<sdbus::IObject> object_;
  // Mutable so that the const readers can lock it.
  mutable std::mutex mutex_;
  std::vector<std::unique_ptr<sdbus::IObject>> sessions_;
  std::vector<std::unique_ptr<sdbus::IObject>> requests_;
  std::vector<std::string> calls_;
  std::vector<std::string> asked_;
};

}  // namespace dbus_layer::fixtures

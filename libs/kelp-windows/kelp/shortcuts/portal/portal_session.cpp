/*
 * Runs the portal back end as a loop on one thread that serves queued commands and queued
 * activations and sleeps in the reactor when there are neither. Other threads reach it only
 * through CommandQueue, whose mutex guards the queue and whose push() and close() wake the
 * reactor. The Session and its PortalConnection are used by the task's thread alone and need no
 * lock. session() fixes the order: open, attach the queue, report, serve, then finish the queue
 * before the connection and its reactor are destroyed.
 */
#include "kelp/shortcuts/portal/portal_session.h"

#include <unordered_map>

#include "dbus_layer/async.h"
#include "kelp/shortcuts/portal/portal_dbus.h"

namespace kelp::shortcuts::portal {
namespace {

using Options = std::map<std::string, sdbus::Variant>;
using BoundShortcut = sdbus::Struct<std::string, Options>;

// The id and suffix keep the tokens of one registration apart: id 7 gives "kelp_7_create",
// "kelp_7_session" and "kelp_7_bind".
std::string token(std::uint32_t id, const char* suffix) { return "kelp_" + std::to_string(id) + suffix; }

// Holds the connection by reference, so it must be destroyed before it. `registrations_` maps each
// registration id to its portal session path and has an entry only once the portal has confirmed
// the shortcut.
class Session {
 public:
  Session(PortalConnection& c, std::shared_ptr<CommandQueue> commands, SharedOnActivate on_activate)
      : c_(c), commands_(std::move(commands)), on_activate_(std::move(on_activate)) {}

  void serve() {
    dbus_layer::Coin coin(dbus_layer::thread_random());
    while (true) {
      const bool command = commands_->has_command();
      const bool closed = commands_->closed();
      const bool signal = !c_.activations.empty();
      if (!command && !signal) {
        // The end conditions are tested only in a round that saw no work, so commands and signals
        // already seen waiting are served first.
        if (closed || c_.gone || c_.lost) break;
        wait();
        continue;
      }
      // With both kinds waiting the coin decides, so a steady flow of one cannot starve the other.
      // With only one waiting, that one is served whatever the coin shows.
      const bool command_first = coin.flip();
      if (command && (command_first || !signal)) {
        if (auto taken = commands_->take()) handle(std::move(*taken));
      } else {
        ActivatedSignal s = std::move(c_.activations.front());
        c_.activations.pop_front();
        activation(s);
      }
    }
    shut_down();
  }

 private:
  // One round of the reactor; a broken connection ends the Activated stream.
  void wait() {
    try {
      // Waits without a time limit; bus traffic or a wake() from the queue ends it.
      c_.reactor.run_once(std::nullopt);
    } catch (const sdbus::Error&) {
      c_.lost = true;
    }
  }

  // Blocks until the portal has answered, so commands never overlap. Activations that arrive
  // meanwhile collect in `c_.activations`.
  void handle(PortalCommand command) {
    ShortcutResult result = command.kind == PortalCommand::Kind::Register ? bind(command.id, command.shortcut)
                                                                          : unbind(command.id);
    command.reply.send(std::move(result));
  }

  // Takes two portal requests, CreateSession and then BindShortcuts. From the second one on, each
  // failure closes the new session, so that the portal keeps none that `registrations_` does not
  // know.
  ShortcutResult bind(std::uint32_t id, const Shortcut& shortcut) {
    const std::string create_token = token(id, "_create");
    auto create = method(c_, "CreateSession");
    create.message << Options{{"handle_token", sdbus::Variant(create_token)},
                              {"session_handle_token", sdbus::Variant(token(id, "_session"))}};
    auto created = request(c_, std::move(create), create_token);
    if (!created) return std::unexpected(std::move(created.error()));
    auto handle = created->find("session_handle");
    if (handle == created->end()) return std::unexpected(ShortcutError::backend("portal omitted session_handle"));
    std::string session;
    // Both an object path and a string are accepted. The string type does not guarantee a valid
    // path, so that form is checked before it is used as one.
    if (handle->second.containsValueOfType<sdbus::ObjectPath>()) {
      session = handle->second.get<sdbus::ObjectPath>();
    } else if (handle->second.containsValueOfType<std::string>()) {
      session = handle->second.get<std::string>();
      if (!dbus_layer::is_object_path(session)) {
        return std::unexpected(ShortcutError::backend("the session handle " + session + " is not an object path"));
      }
    } else {
      return std::unexpected(ShortcutError::backend("the session handle of type " +
                                                    handle->second.peekValueType() + " is not an object path"));
    }

    const std::string bind_token = token(id, "_bind");
    auto bind = method(c_, "BindShortcuts");
    // The registration id in decimal serves as the portal's shortcut id: 7 is sent as "7", and
    // parse_shortcut_id() turns it back when the shortcut fires.
    const std::vector<BoundShortcut> shortcuts{
        BoundShortcut{std::to_string(id), Options{{"description", sdbus::Variant("Shortcut " + shortcut.fmt())},
                                                  {"preferred_trigger", sdbus::Variant(shortcut.preferred_trigger())}}}};
    bind.message << sdbus::ObjectPath(session) << shortcuts << std::string()
                 << Options{{"handle_token", sdbus::Variant(bind_token)}};
    auto bound = request(c_, std::move(bind), bind_token);
    if (!bound) {
      (void)with_timeout(c_, session);
      return std::unexpected(std::move(bound.error()));
    }
    // A successful response is not enough: the answer lists the shortcuts that were bound, and
    // when ours is not among them the user is taken to have declined.
    if (!confirms(*bound, std::to_string(id))) {
      (void)with_timeout(c_, session);
      return std::unexpected(ShortcutError::declined());
    }
    registrations_[id] = session;
    return {};
  }

  static bool confirms(const dbus_layer::portal::Results& results, const std::string& id) {
    auto it = results.find("shortcuts");
    if (it == results.end()) return false;
    // get() throws when the value has another type, which then counts as not confirmed.
    try {
      for (const auto& entry : it->second.get<std::vector<BoundShortcut>>()) {
        if (entry.get<0>() == id) return true;
      }
    } catch (const sdbus::Error&) {
    }
    return false;
  }

  ShortcutResult unbind(std::uint32_t id) {
    auto it = registrations_.find(id);
    if (it == registrations_.end()) return std::unexpected(ShortcutError::unknown_registration());
    // When the close fails the entry stays, so the caller can try again and shut_down() still
    // attempts to close the session.
    if (auto closed = with_timeout(c_, it->second); !closed) return closed;
    registrations_.erase(it);
    return {};
  }

  void activation(const ActivatedSignal& s) {
    const std::optional<std::uint32_t> id = parse_shortcut_id(s.shortcut_id);
    if (!id) return;
    auto it = registrations_.find(*id);
    // The session must match too: shortcut "7" sent for a session other than the one registered
    // under 7 is ignored.
    if (it == registrations_.end() || it->second != s.session) return;
    if (on_activate_ && *on_activate_) (*on_activate_)(*id, s.activation_token);
  }

  void shut_down() {
    for (const auto& [id, session] : registrations_) {
      // Tested in each round because a close can itself find the connection broken. Otherwise each
      // close may use its full deadline, so three sessions can take about 15 seconds at the
      // default.
      if (!c_.lost) (void)with_timeout(c_, session);
    }
    registrations_.clear();
  }

  PortalConnection& c_;
  std::shared_ptr<CommandQueue> commands_;
  SharedOnActivate on_activate_;
  std::unordered_map<std::uint32_t, std::string> registrations_;
};

}  // namespace

// wake() is called under the lock because finish() clears `reactor_` under the same one, so the
// reactor cannot go away between the check and the call. Before attach() the command simply waits
// in the queue.
bool CommandQueue::push(PortalCommand command) {
  std::lock_guard guard(lock_);
  if (finished_) return false;
  commands_.push_back(std::move(command));
  if (reactor_ != nullptr) reactor_->wake();
  return true;
}

void CommandQueue::close() {
  std::lock_guard guard(lock_);
  // This does not refuse later pushes; only finish() does.
  closed_ = true;
  if (reactor_ != nullptr) reactor_->wake();
}

void CommandQueue::attach(dbus_layer::Reactor& reactor) {
  std::lock_guard guard(lock_);
  reactor_ = &reactor;
}

std::optional<PortalCommand> CommandQueue::take() {
  std::lock_guard guard(lock_);
  if (commands_.empty()) return std::nullopt;
  PortalCommand command = std::move(commands_.front());
  commands_.pop_front();
  return command;
}

bool CommandQueue::closed() {
  std::lock_guard guard(lock_);
  return closed_;
}

bool CommandQueue::has_command() {
  std::lock_guard guard(lock_);
  return !commands_.empty();
}

void CommandQueue::finish() {
  std::deque<PortalCommand> dropped;
  {
    std::lock_guard guard(lock_);
    finished_ = true;
    reactor_ = nullptr;
    // Moved out so that the commands and their reply senders are destroyed after the lock is
    // released. The clear() is needed because a moved-from deque has no specified contents.
    dropped = std::move(commands_);
    commands_.clear();
  }
  // Their reply senders go unanswered: the callers see the task gone.
}

// "+42" gives 42 and "007" gives 7, while "", "+", "-1" and "4x" give nullopt.
std::optional<std::uint32_t> parse_shortcut_id(std::string_view text) {
  if (!text.empty() && text[0] == '+') text.remove_prefix(1);
  if (text.empty()) return std::nullopt;
  std::uint64_t value = 0;
  for (const char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + static_cast<std::uint64_t>(c - '0');
    // Checked after each digit, so the 64-bit value cannot overflow: it is at most 4294967295
    // before the next multiplication. "4294967296" is refused at its last digit.
    if (value > 0xFFFFFFFFull) return std::nullopt;
  }
  return static_cast<std::uint32_t>(value);
}

void session(base::Sender<ShortcutResult> startup, std::shared_ptr<CommandQueue> commands,
             SharedOnActivate on_activate) {
  auto opened = proxy(deadlines().open);
  if (!opened) {
    // Done before the error is reported, so whoever receives it already finds push() refusing
    // commands.
    commands->finish();
    startup.send(std::unexpected(std::move(opened.error())));
    return;
  }
  std::unique_ptr<PortalConnection> connection = std::move(*opened);
  // Attached before success is reported, so that a command pushed right after the report can wake
  // the reactor.
  commands->attach(connection->reactor);
  startup.send({});
  {
    Session s(*connection, commands, std::move(on_activate));
    s.serve();
  }
  // Makes the queue forget the reactor, which the next line destroys.
  commands->finish();
  connection.reset();
}

}  // namespace kelp::shortcuts::portal

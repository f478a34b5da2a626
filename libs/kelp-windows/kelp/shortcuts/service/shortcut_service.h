#pragma once
// kelp's global shortcuts for one running application: registrations queued
// before the application runs, checked and given process-wide ids when a
// window attaches the service, and registered with a platform back end (X11
// key grabs or the desktop portal) started the first time one is needed.
// Registering never blocks the UI thread: the back end is started and asked
// on the service's own thread ("kelp-shortcuts"), and a failure is reported
// when it is known (standard error and the application's error list).
// Activations are posted to the application's inbox and run the handler on
// the UI thread, with the desktop's activation token in the transaction.

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <expected>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <unordered_map>
#include <vector>

#include "kelp/el/states.h"
#include "kelp/runtime/tx.h"
#include "kelp/shortcuts/service/shortcut_error.h"
#include "kelp/windows/app/app_shared.h"

namespace kelp::shortcuts {

using Handler = std::function<void(const el::HandlerStates&, runtime::Tx&)>;
using SharedHandler = std::shared_ptr<const Handler>;

struct ShortcutHandlers {
  std::mutex lock;
  std::unordered_map<std::uint32_t, SharedHandler> map;
};

struct PendingShortcut {
  std::expected<Shortcut, ShortcutError> shortcut;
  SharedHandler handler;
};

// Starts a back end: the portal's when `use_portal`, else X11 key grabs.
using BackendStart =
    std::function<std::expected<std::unique_ptr<ShortcutBackend>, ShortcutError>(bool use_portal, SharedOnActivate)>;

// The process's back-end start (kelp::shortcuts::portal::spawn).
BackendStart platform_backend_start();

class ShortcutService;
class AppShortcuts;
class ShortcutAttachment;
struct AttachOptions;
ShortcutAttachment attach_shortcuts(const std::shared_ptr<AppShortcuts>& shortcuts,
                                    std::weak_ptr<windows::AppShared> app, AttachOptions options);

// The application's connection to its current service.
class ShortcutLink {
 public:
  // Activates the registered shortcut with exactly this key and modifier set,
  // as if the platform had reported it, without an activation token.
  ShortcutResult trigger(std::uint8_t key, std::uint8_t modifiers);

 private:
  friend class ShortcutAttachment;
  friend ShortcutAttachment attach_shortcuts(const std::shared_ptr<AppShortcuts>&, std::weak_ptr<windows::AppShared>,
                                             AttachOptions);
  std::mutex state_lock_;
  std::shared_ptr<const std::function<void()>> waker_;
  std::optional<std::thread::id> owner_;
  std::mutex slot_lock_;
  std::shared_ptr<ShortcutService> service_;
};

// The shortcut members of an application: shared by the UI thread and every
// thread that queues a registration.
class AppShortcuts {
 public:
  std::shared_ptr<ShortcutLink> link = std::make_shared<ShortcutLink>();
  std::shared_ptr<ShortcutHandlers> handlers = std::make_shared<ShortcutHandlers>();

  // Queues a registration by its accelerator text ("ctrl+k", "Ctrl + Shift + F5")
  // or its shortcut, for the next attach.
  void add(std::string_view accelerator, Handler handler);
  void add(Shortcut shortcut, Handler handler);

  // Every registration that failed, in the order of failure.
  std::vector<ShortcutError> errors();
  // Switches the Ctrl, Alt or Super rule off.
  void set_allow_unmodified(bool allow) { allow_unmodified_ = allow; }

 private:
  friend ShortcutAttachment attach_shortcuts(const std::shared_ptr<AppShortcuts>&, std::weak_ptr<windows::AppShared>,
                                             AttachOptions);
  friend class ShortcutService;
  void failed(std::uint32_t id, const ShortcutError& error);

  std::mutex pending_lock_;
  std::vector<PendingShortcut> pending_;
  std::mutex errors_lock_;
  std::vector<ShortcutError> errors_;
  bool allow_unmodified_ = false;
};

// The shortcut record of the application behind `app`, made on first use.
std::shared_ptr<AppShortcuts> shortcuts_of(const std::shared_ptr<windows::AppShared>& app);

class ShortcutService {
 public:
  ShortcutService(SharedOnActivate on_activate, bool no_platform, bool use_portal, BackendStart start);
  // Shuts down.
  ~ShortcutService();
  ShortcutService(const ShortcutService&) = delete;
  ShortcutService& operator=(const ShortcutService&) = delete;

  // Checks and registers one shortcut under `id`: in this service, in the
  // process, then with the back end (started when there is none). Blocks
  // while the back end answers; the service's thread runs it.
  ShortcutResult register_shortcut(std::uint32_t id, Shortcut shortcut);
  // Hands a registration to the service's thread; `done` gets the outcome there.
  void submit(std::uint32_t id, Shortcut shortcut, std::function<void(std::uint32_t, const ShortcutResult&)> done);
  // Waits until every submitted registration has been answered.
  void settle();
  // The id registered with exactly this key and modifier set.
  std::optional<std::uint32_t> find(std::uint8_t key, std::uint8_t modifiers);
  const SharedOnActivate& on_activate() const { return on_activate_; }
  bool no_platform() const { return no_platform_; }
  // Stops the service's thread, releases the back end and every registration.
  void shut_down();

 private:
  struct Job {
    std::uint32_t id;
    Shortcut shortcut;
    std::function<void(std::uint32_t, const ShortcutResult&)> done;
  };
  void registrar();

  SharedOnActivate on_activate_;
  bool no_platform_;
  bool use_portal_;
  BackendStart start_;

  std::mutex lock_;  // registrations_
  std::unordered_map<std::uint32_t, Shortcut> registrations_;

  std::mutex backend_lock_;  // backend_: the service's thread, and shut_down after it
  std::unique_ptr<ShortcutBackend> backend_;

  std::mutex jobs_lock_;
  std::condition_variable jobs_changed_;
  std::deque<Job> jobs_;
  bool busy_ = false;
  bool stopping_ = false;
  std::thread thread_;
};

struct AttachOptions {
  // Called after each registration and each scripted activation.
  std::function<void()> waker;
  // No back end and no process-wide registry: only scripted activations.
  bool no_platform = false;
  // The desktop portal rather than X11 key grabs.
  bool use_portal = false;
  // The back-end start; empty: the platform's.
  BackendStart start;
};

// Held for the whole run; releasing it withdraws everything.
class ShortcutAttachment {
 public:
  ShortcutAttachment() = default;
  ShortcutAttachment(std::shared_ptr<ShortcutLink> link, std::shared_ptr<ShortcutHandlers> handlers)
      : link_(std::move(link)), handlers_(std::move(handlers)) {}
  ShortcutAttachment(ShortcutAttachment&&) noexcept = default;
  ShortcutAttachment& operator=(ShortcutAttachment&& other) noexcept;
  ~ShortcutAttachment() { detach(); }

  // Waits until the registrations of the attach have been answered.
  void settle();
  void detach();
  const std::shared_ptr<ShortcutLink>& link() const { return link_; }

 private:
  std::shared_ptr<ShortcutLink> link_;
  std::shared_ptr<ShortcutHandlers> handlers_;
};

// Attaches the application's shortcuts on the calling (UI) thread and hands
// every queued registration on; returns at once.
ShortcutAttachment attach_shortcuts(const std::shared_ptr<AppShortcuts>& shortcuts,
                                    std::weak_ptr<windows::AppShared> app, AttachOptions options);

// The process-wide record of platform registrations (tests).
std::size_t registry_size();

}  // namespace kelp::shortcuts

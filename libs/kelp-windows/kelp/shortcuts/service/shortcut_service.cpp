/*
 * Registers shortcuts with a platform back end and routes each activation to its handler in the
 * app. attach_shortcuts() gives every accepted pending shortcut an id, stores its handler under
 * that id and submits a job; the service's own thread then registers the jobs one by one and
 * starts the back end at the first. An activation is posted to the app's queue, where the handler
 * is looked up by id when its turn comes. A process-wide registry stops two services from holding
 * the same combination. Detaching stops the service first and then empties the handler table.
 */
#include "kelp/shortcuts/service/shortcut_service.h"

#include <atomic>
#include <cstdio>
#include <map>

#include "base/thread_name.h"
#include "kelp/shortcuts/keys/key_table.h"
#include "kelp/tooling/key_names.h"

namespace kelp::shortcuts {
namespace {

// The counter stops at this value and never hands it out, so ids run from 1 to 4294967294 and
// cannot wrap to 0, which failed() reads as "no id".
constexpr std::uint32_t kIdsUsedUp = 0xFFFFFFFF;
std::atomic<std::uint32_t> next_shortcut_id{1};

struct RegistryRecord {
  std::uint32_t id;
  std::uint8_t key;
  std::uint8_t modifiers;
};

// Shared by all services of the process. `records` may be touched only under `lock`.
struct Registry {
  std::mutex lock;
  std::vector<RegistryRecord> records;
};

Registry& registry() {
  static Registry r;
  return r;
}

std::expected<std::uint32_t, ShortcutError> take_id() {
  std::uint32_t id = next_shortcut_id.load();
  while (true) {
    if (id == kIdsUsedUp) return std::unexpected(ShortcutError::backend("shortcut id space exhausted"));
    // On failure the exchange loads the current counter into `id`, so the next round tests the
    // limit again with the fresh value.
    if (next_shortcut_id.compare_exchange_weak(id, id + 1)) return id;
  }
}

// The F keys may go without Ctrl, Alt or Super; every other key needs one of them.
std::optional<ShortcutError> modifier_rule(const Shortcut& shortcut) {
  const std::string_view name = keys::key_row(shortcut.key).name;
  // The length test tells "f5", which may stand alone, from the letter "f", which may not.
  if (name.size() > 1 && name[0] == 'f') return std::nullopt;
  // Shift is not in the mask, so Shift with a letter is still refused.
  if ((shortcut.modifiers & (keys::Modifiers::Ctrl | keys::Modifiers::Alt | keys::Modifiers::Super)) != 0) {
    return std::nullopt;
  }
  return ShortcutError::invalid_accelerator(shortcut.fmt() + " needs Ctrl, Alt or Super");
}

struct SideTable {
  std::mutex lock;
  // owner_less orders the keys by their control block, which does not change when the app dies, so
  // expired entries keep their place and can be found and erased.
  std::map<std::weak_ptr<windows::AppShared>, std::shared_ptr<AppShortcuts>, std::owner_less<>> records;
};

}  // namespace

std::size_t registry_size() {
  std::lock_guard guard(registry().lock);
  return registry().records.size();
}

std::shared_ptr<AppShortcuts> shortcuts_of(const std::shared_ptr<windows::AppShared>& app) {
  static SideTable table;
  std::lock_guard guard(table.lock);
  // Dead apps are cleared at each lookup, so no app has to remove its own entry.
  std::erase_if(table.records, [](const auto& entry) { return entry.first.expired(); });
  auto& slot = table.records[app];
  if (!slot) slot = std::make_shared<AppShortcuts>();
  return slot;
}

// --- AppShortcuts ---

void AppShortcuts::add(std::string_view accelerator, Handler handler) {
  // A parse failure is not reported to the caller. It is queued like a shortcut, and
  // attach_shortcuts() passes it to failed() later.
  auto parsed = tooling::key_names::parse_key(accelerator, 1);
  std::expected<Shortcut, ShortcutError> shortcut;
  if (parsed) {
    shortcut = *parsed;
  } else if (const auto* invalid = parsed.error().find<tooling::key_names::InvalidAccelerator>()) {
    shortcut = std::unexpected(ShortcutError::invalid_accelerator(invalid->text));
  } else {
    shortcut = std::unexpected(ShortcutError::invalid_accelerator(std::string(accelerator)));
  }
  std::lock_guard guard(pending_lock_);
  pending_.push_back({std::move(shortcut), std::make_shared<const Handler>(std::move(handler))});
}

void AppShortcuts::add(Shortcut shortcut, Handler handler) {
  std::lock_guard guard(pending_lock_);
  pending_.push_back({shortcut, std::make_shared<const Handler>(std::move(handler))});
}

std::vector<ShortcutError> AppShortcuts::errors() {
  std::lock_guard guard(errors_lock_);
  return errors_;
}

void AppShortcuts::failed(std::uint32_t id, const ShortcutError& error) {
  // An id of 0 means the shortcut failed before it got an id, so there is no handler to remove.
  if (id != 0) {
    std::lock_guard guard(handlers->lock);
    handlers->map.erase(id);
  }
  std::fprintf(stderr, "kelp: %s\n", error.message().c_str());
  std::lock_guard guard(errors_lock_);
  errors_.push_back(error);
}

// --- ShortcutService ---

ShortcutService::ShortcutService(SharedOnActivate on_activate, bool no_platform, bool use_portal, BackendStart start)
    : on_activate_(std::move(on_activate)),
      no_platform_(no_platform),
      use_portal_(use_portal),
      start_(start ? std::move(start) : platform_backend_start()) {}

// After an explicit shut_down() this second one finds no thread, back end or registrations left
// and changes nothing.
ShortcutService::~ShortcutService() { shut_down(); }

// Checks this service's own shortcuts, then reserves the combination in the process-wide registry,
// then asks the back end, and records the shortcut only when all have agreed. `lock_` is not held
// during the back end call, so find() does not wait for a slow desktop.
ShortcutResult ShortcutService::register_shortcut(std::uint32_t id, Shortcut shortcut) {
  {
    std::lock_guard guard(lock_);
    for (const auto& [other, s] : registrations_) {
      if (s == shortcut) return std::unexpected(ShortcutError::already_registered());
    }
  }
  if (!no_platform_) {
    {
      // The record is reserved before the back end is asked, so that two
      // services cannot both pass the check.
      std::lock_guard guard(registry().lock);
      for (const RegistryRecord& r : registry().records) {
        if (r.key == shortcut.key && r.modifiers == shortcut.modifiers) {
          return std::unexpected(ShortcutError::already_registered());
        }
      }
      registry().records.push_back({id, shortcut.key, shortcut.modifiers});
    }
    // Must run on each failure after the reservation, or the combination would stay taken for the
    // whole process. Only the record with this id is removed.
    auto unreserve = [id] {
      std::lock_guard guard(registry().lock);
      std::erase_if(registry().records, [id](const RegistryRecord& r) { return r.id == id; });
    };
    std::lock_guard backend_guard(backend_lock_);
    // Started by the first registration that needs it. When the start fails `backend_` stays null,
    // so the next registration tries again.
    if (!backend_) {
      auto started = start_(use_portal_, on_activate_);
      if (!started) {
        unreserve();
        return std::unexpected(std::move(started.error()));
      }
      backend_ = std::move(*started);
    }
    if (auto done = backend_->register_shortcut(id, shortcut); !done) {
      unreserve();
      bool empty = false;
      {
        std::lock_guard guard(lock_);
        empty = registrations_.empty();
      }
      // A back end that serves no registration is not kept; the next registration starts a new
      // one. With others still registered it stays.
      if (empty) backend_.reset();
      return std::unexpected(std::move(done.error()));
    }
  }
  std::lock_guard guard(lock_);
  registrations_[id] = shortcut;
  return {};
}

void ShortcutService::submit(std::uint32_t id, Shortcut shortcut,
                             std::function<void(std::uint32_t, const ShortcutResult&)> done) {
  std::lock_guard guard(jobs_lock_);
  // After shut_down() the job is dropped and `done` is not called.
  if (stopping_) return;
  jobs_.push_back({id, shortcut, std::move(done)});
  // Tested under `jobs_lock_`, so concurrent submitters start only one thread.
  if (!thread_.joinable()) {
    thread_ = std::thread([this] { registrar(); });
    base::name_thread(thread_.native_handle(), "kelp-shortcuts");
  }
  jobs_changed_.notify_all();
}

void ShortcutService::registrar() {
  std::unique_lock lock(jobs_lock_);
  while (true) {
    jobs_changed_.wait(lock, [this] { return stopping_ || !jobs_.empty(); });
    if (stopping_) break;
    Job job = std::move(jobs_.front());
    jobs_.pop_front();
    // Set before the lock is released, so that settle() does not take the empty queue for finished
    // work while this job is still running.
    busy_ = true;
    // The back end may block for a long time, and submit() and shut_down() need this lock
    // meanwhile.
    lock.unlock();
    const ShortcutResult result = register_shortcut(job.id, job.shortcut);
    // Called while `busy_` is still true, so settle() waits for the callback as well as the
    // registration.
    if (job.done) job.done(job.id, result);
    lock.lock();
    busy_ = false;
    jobs_changed_.notify_all();
  }
  busy_ = false;
  jobs_changed_.notify_all();
}

void ShortcutService::settle() {
  std::unique_lock lock(jobs_lock_);
  // Also returns once the service is stopping, since the remaining jobs will then never run.
  jobs_changed_.wait(lock, [this] { return stopping_ || (jobs_.empty() && !busy_); });
}

std::optional<std::uint32_t> ShortcutService::find(std::uint8_t key, std::uint8_t modifiers) {
  std::lock_guard guard(lock_);
  for (const auto& [id, s] : registrations_) {
    if (s.key == key && s.modifiers == modifiers) return id;
  }
  return std::nullopt;
}

void ShortcutService::shut_down() {
  {
    std::lock_guard guard(jobs_lock_);
    stopping_ = true;
    // Jobs still waiting are discarded without a call to their `done`.
    jobs_.clear();
    jobs_changed_.notify_all();
  }
  // The service's thread finishes the registration it is in (a portal
  // request answers within its own deadline) and ends.
  if (thread_.joinable()) {
    if (thread_.get_id() == std::this_thread::get_id()) {
      thread_.detach();
    } else {
      thread_.join();
    }
  }
  std::unique_ptr<ShortcutBackend> backend;
  {
    std::lock_guard guard(backend_lock_);
    backend = std::move(backend_);
  }
  // The back end is destroyed before the registry records go, so another service cannot reserve a
  // combination that this one still holds on the desktop.
  backend.reset();
  std::lock_guard guard(lock_);
  {
    std::lock_guard registry_guard(registry().lock);
    std::erase_if(registry().records,
                  [this](const RegistryRecord& r) { return registrations_.contains(r.id); });
  }
  registrations_.clear();
}

// --- ShortcutLink ---

ShortcutResult ShortcutLink::trigger(std::uint8_t key, std::uint8_t modifiers) {
  // Both are copied under the locks and used after their release, so a concurrent detach() cannot
  // destroy them during the call, and neither callback runs with a link lock held.
  std::shared_ptr<ShortcutService> service;
  std::shared_ptr<const std::function<void()>> waker;
  {
    std::lock_guard state(state_lock_);
    if (!owner_) return std::unexpected(ShortcutError::app_not_running());
    {
      std::lock_guard slot(slot_lock_);
      service = service_;
    }
    if (!service) return std::unexpected(ShortcutError::app_not_running());
    waker = waker_;
  }
  ShortcutResult result;
  if (auto id = service->find(key, modifiers)) {
    (*service->on_activate())(*id, std::nullopt);
  } else {
    result = std::unexpected(ShortcutError::unknown_registration());
  }
  // Runs even when no registration matched, so the app is woken for either outcome.
  if (waker && *waker) (*waker)();
  return result;
}

// --- attach and detach ---

ShortcutAttachment attach_shortcuts(const std::shared_ptr<AppShortcuts>& shortcuts,
                                    std::weak_ptr<windows::AppShared> app, AttachOptions options) {
  // Held weakly, so that neither the service's callback nor an activation still queued in the app
  // keeps the handler table alive.
  std::weak_ptr<ShortcutHandlers> handlers = shortcuts->handlers;
  auto on_activate = std::make_shared<const OnActivate>(
      [app = std::move(app), handlers](std::uint32_t id, std::optional<std::string> token) {
        const std::shared_ptr<windows::AppShared> shared = app.lock();
        if (!shared) return;
        shared->append([handlers, id, token = std::move(token)](const el::HandlerStates& states,
                                                                runtime::Tx& tx) mutable {
          const std::shared_ptr<ShortcutHandlers> table = handlers.lock();
          if (!table) return true;
          SharedHandler handler;
          {
            std::lock_guard guard(table->lock);
            // The handler is looked up when the queued step runs, not when the shortcut fired, so
            // one removed in between is skipped. Copying the shared pointer lets it run without
            // the table's lock.
            if (auto it = table->map.find(id); it != table->map.end()) handler = it->second;
          }
          if (handler) {
            // The token is visible only while this handler runs; it is cleared afterwards so that
            // later work on `tx` does not inherit it.
            tx.activation_token = std::move(token);
            (*handler)(states, tx);
            tx.activation_token.reset();
          }
          return true;
        });
        shared->wake();
      });
  auto service = std::make_shared<ShortcutService>(on_activate, options.no_platform, options.use_portal,
                                                   std::move(options.start));
  ShortcutLink& link = *shortcuts->link;
  std::shared_ptr<ShortcutService> previous;
  {
    std::lock_guard slot(link.slot_lock_);
    previous = std::exchange(link.service_, service);
  }
  // Released outside `slot_lock_`, because dropping the last reference shuts the old service down
  // and may wait for its thread.
  previous.reset();
  auto waker = std::make_shared<const std::function<void()>>(std::move(options.waker));
  {
    std::lock_guard state(link.state_lock_);
    link.owner_ = std::this_thread::get_id();
    link.waker_ = waker;
  }
  std::weak_ptr<AppShortcuts> weak_shortcuts = shortcuts;
  // Held to the end, so an add() from another thread waits until this batch is handed over.
  // failed() takes other locks and can be called meanwhile.
  std::lock_guard pending_guard(shortcuts->pending_lock_);
  std::vector<PendingShortcut> pending = std::move(shortcuts->pending_);
  shortcuts->pending_.clear();
  for (PendingShortcut& p : pending) {
    if (!p.shortcut) {
      shortcuts->failed(0, p.shortcut.error());
      continue;
    }
    const Shortcut shortcut = *p.shortcut;
    if (!shortcuts->allow_unmodified_) {
      if (auto broken = modifier_rule(shortcut)) {
        shortcuts->failed(0, *broken);
        continue;
      }
    }
    auto id = take_id();
    if (!id) {
      shortcuts->failed(0, id.error());
      continue;
    }
    {
      // The handler is stored before the registration is requested, so an activation that follows
      // at once finds it. When the registration fails, failed() removes it again.
      std::lock_guard guard(shortcuts->handlers->lock);
      shortcuts->handlers->map[*id] = std::move(p.handler);
    }
    auto done = [weak_shortcuts, waker](std::uint32_t done_id, const ShortcutResult& result) {
      // The weak pointer keeps a queued job from extending the life of AppShortcuts. The waker
      // runs on success and failure alike.
      if (!result) {
        if (auto s = weak_shortcuts.lock()) s->failed(done_id, result.error());
      }
      if (*waker) (*waker)();
    };
    if (service->no_platform()) {
      // Nothing can block: the answer is known at once.
      done(*id, service->register_shortcut(*id, shortcut));
    } else {
      service->submit(*id, shortcut, std::move(done));
    }
  }
  return ShortcutAttachment(shortcuts->link, shortcuts->handlers);
}

ShortcutAttachment& ShortcutAttachment::operator=(ShortcutAttachment&& other) noexcept {
  if (this != &other) {
    // The service held so far is stopped before the link is replaced. The moved-from attachment
    // has a null link, so its own detach() does nothing.
    detach();
    link_ = std::move(other.link_);
    handlers_ = std::move(other.handlers_);
  }
  return *this;
}

void ShortcutAttachment::settle() {
  if (!link_) return;
  std::shared_ptr<ShortcutService> service;
  {
    std::lock_guard slot(link_->slot_lock_);
    // Copied so that the wait itself happens without the slot lock.
    service = link_->service_;
  }
  if (service) service->settle();
}

void ShortcutAttachment::detach() {
  if (!link_) return;
  std::shared_ptr<const std::function<void()>> waker;
  {
    std::lock_guard state(link_->state_lock_);
    waker = std::move(link_->waker_);
    link_->waker_.reset();
    // With the owner cleared first, trigger() answers AppNotRunning from here on, even while the
    // service is still shutting down.
    link_->owner_.reset();
  }
  waker.reset();
  {
    std::lock_guard slot(link_->slot_lock_);
    std::shared_ptr<ShortcutService> service = std::move(link_->service_);
    link_->service_.reset();
    // Called explicitly because another holder, such as a trigger() in progress, may keep the
    // service alive after this reference is gone.
    if (service) service->shut_down();
  }
  if (handlers_) {
    std::lock_guard guard(handlers_->lock);
    handlers_->map.clear();
  }
  handlers_.reset();
  // A null link marks the attachment as detached, so a second detach() returns at once.
  link_.reset();
}

}  // namespace kelp::shortcuts

#pragma once
// The paste side of the stand-in desktop portal: RemoteDesktop, Clipboard and
// Session on the stand-in's object, with a desktop clipboard that another client
// or the paste session owns, real pipes for SelectionRead and SelectionWrite, and
// a focused application that reads the clipboard when it gets Ctrl+V. It records
// what the application asks and misbehaves on demand.

#include <poll.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <sdbus-c++/sdbus-c++.h>

#include "platform/linux_wayland/testing/stand_in_portal.h"

namespace talvo::platform::fixtures {

class StandInPaste {
 public:
  using Options = std::map<std::string, sdbus::Variant>;
  using Bytes = std::shared_ptr<const std::string>;
  // A clipboard as another client offers it: types in their order, each with its data.
  using Content = std::vector<std::pair<std::string, Bytes>>;

  struct Behaviour {
    bool remote_desktop = true;          // offer the interfaces at all
    bool refuse_register = false;        // the host registry refuses the application
    bool hold_start = false;             // Start waits for answer_start()
    std::uint32_t start_response = 0;
    std::uint32_t devices = 1;           // the keyboard bit
    bool clipboard_enabled = true;
    bool initial_owner_change = true;    // announce the clipboard after Start
    bool fail_control_press = false;     // NotifyKeyboardKeysym refuses Control pressed
    bool fail_restore = false;           // every SetSelection after the first fails
    bool steal_on_offer = false;         // another client copies before the session's offer is announced
    std::vector<std::string> target_reads = {"text/plain;charset=utf-8"};  // read by the focused app on Ctrl+V
    bool target_stalls = false;          // the focused app asks but never reads
    std::string stall_read_of;           // SelectionRead of this type never gets data
    std::string change_during_read_of;   // SelectionRead of this type: another client copies meanwhile
    std::function<void(const std::string& call)> on_call;  // run after each recorded call
  };

  StandInPaste(Behaviour behaviour, Content clipboard) : behaviour_(std::move(behaviour)) {
    for (auto& [type, bytes] : clipboard) {
      types_.push_back(type);
      data_[type] = bytes;
    }
    portal_ = std::make_unique<StandInPortal>(
        StandInPortal::Behaviour{.refuse_register = behaviour_.refuse_register}, [this](sdbus::IConnection& c, sdbus::IObject& o) { extend(c, o); });
  }
  ~StandInPaste() {
    leave();
    for (auto& t : threads_) t.join();
    for (int fd : held_) ::close(fd);
  }

  StandInPortal& portal() { return *portal_; }

  // The portal leaves the bus, as when the desktop's portal service ends.
  void leave() {
    if (left_) return;
    left_ = true;
    // No handler runs once the loop has ended; the session objects go before the connection.
    connection_->leaveEventLoop();
    session_objects_.clear();
    held_start_ = nullptr;
    portal_->leave();
  }

  // The calls the application made, in order.
  std::vector<std::string> calls() const {
    std::lock_guard guard(mutex_);
    return calls_;
  }
  // Waits until `call` has been made; false after `limit`.
  bool wait_for_call(const std::string& call, std::chrono::milliseconds limit = std::chrono::minutes(10)) {
    std::unique_lock guard(mutex_);
    return changed_.wait_for(guard, limit, [&] { return std::find(calls_.begin(), calls_.end(), call) != calls_.end(); });
  }
  // Answers the held Start.
  void answer_start() {
    std::function<void()> answer;
    {
      std::lock_guard guard(mutex_);
      answer = std::move(held_start_);
    }
    if (answer) answer();
  }

  // Another client copies `content`.
  void copy(Content content) {
    std::vector<std::string> types;
    {
      std::lock_guard guard(mutex_);
      types_.clear();
      data_.clear();
      for (auto& [type, bytes] : content) {
        types_.push_back(type);
        data_[type] = bytes;
      }
      session_owns_ = false;
      types = types_;
    }
    owner_changed(types, false);
  }

  // What the focused application received, by type.
  std::map<std::string, std::string> received() const {
    std::lock_guard guard(mutex_);
    return received_;
  }
  // What the focused application received as `type`, once it has all of it.
  std::optional<std::string> received(const std::string& type,
                                      std::chrono::milliseconds limit = std::chrono::seconds(10)) const {
    std::unique_lock guard(mutex_);
    if (!changed_.wait_for(guard, limit, [&] { return received_.count(type) > 0; })) return std::nullopt;
    return received_.at(type);
  }
  // The clipboard's types and whether the session owns it.
  std::pair<std::vector<std::string>, bool> clipboard() const {
    std::lock_guard guard(mutex_);
    return {types_, session_owns_};
  }

  // Another application pastes every type the session offers; what it got, by type.
  std::map<std::string, std::string> paste_everything(std::chrono::milliseconds limit = std::chrono::seconds(10)) {
    std::vector<std::string> types;
    {
      std::lock_guard guard(mutex_);
      received_.clear();
      if (!session_owns_) return {};
      types = types_;
    }
    for (const auto& type : types) transfer(type);
    std::unique_lock guard(mutex_);
    changed_.wait_for(guard, limit, [&] { return received_.size() == types.size(); });
    return received_;
  }

  // Asks the session for `type`, as a pasting application would.
  void transfer(const std::string& type) {
    std::uint32_t serial;
    {
      std::lock_guard guard(mutex_);
      serial = next_serial_++;
      serials_[serial] = type;
    }
    emit("SelectionTransfer", [&](sdbus::Signal& s) { s << sdbus::ObjectPath(session_handle()) << type << serial; });
  }

  // True when the application closed its end of every pipe whose other end the
  // stand-in held without using it, within `limit`.
  bool held_pipes_closed_by_app(std::chrono::milliseconds limit = std::chrono::seconds(5)) {
    const auto end = std::chrono::steady_clock::now() + limit;
    std::vector<int> fds;
    {
      std::lock_guard guard(mutex_);
      fds = held_;
    }
    for (int fd : fds) {
      bool closed = false;
      while (!closed && std::chrono::steady_clock::now() < end) {
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, 20) > 0) {
          if (p.revents & (POLLERR | POLLHUP)) {
            // A read end sees the writer gone only once it is drained.
            char buffer[65536];
            while (p.revents & POLLIN) {
              if (::read(fd, buffer, sizeof buffer) <= 0) break;
              if (::poll(&p, 1, 0) <= 0) break;
            }
            closed = true;
          } else if (p.revents & POLLIN) {
            char buffer[65536];
            if (::read(fd, buffer, sizeof buffer) == 0) closed = true;
          }
        }
      }
      if (!closed) return false;
    }
    return !fds.empty();
  }

  std::string session_handle() const {
    std::lock_guard guard(mutex_);
    return session_;
  }
  // The bus name of the connection that created the session.
  std::string app_name() const {
    std::lock_guard guard(mutex_);
    return app_;
  }

 private:
  void record(std::string call) {
    {
      std::lock_guard guard(mutex_);
      calls_.push_back(call);
    }
    changed_.notify_all();
    if (behaviour_.on_call) behaviour_.on_call(call);
  }

  void emit(const std::string& member, const std::function<void(sdbus::Signal&)>& fill) {
    auto signal = object_->createSignal("org.freedesktop.portal.Clipboard", member);
    fill(signal);
    object_->emitSignal(signal);
  }
  void owner_changed(const std::vector<std::string>& types, bool session_is_owner) {
    emit("SelectionOwnerChanged", [&](sdbus::Signal& s) {
      s << sdbus::ObjectPath(session_handle())
        << Options{{"mime_types", sdbus::Variant(types)}, {"session_is_owner", sdbus::Variant(session_is_owner)}};
    });
  }

  void respond(sdbus::MethodCall& call, const Options& options, std::uint32_t code, Options results) {
    const std::string path = StandInPortal::request_path(call, options);
    auto reply = call.createReply();
    reply << sdbus::ObjectPath(path);
    reply.send();
    auto request = sdbus::createObject(*connection_, path);
    request->registerSignal("org.freedesktop.portal.Request", "Response", "ua{sv}");
    request->finishRegistration();
    request->emitSignal("Response").onInterface("org.freedesktop.portal.Request").withArguments(code, results);
  }

  // A pipe; the end the stand-in keeps and the end the application gets.
  static std::pair<int, int> make_pipe() {
    int fds[2];
    if (::pipe(fds) != 0) throw std::runtime_error("StandInPaste: pipe failed");
    return {fds[0], fds[1]};
  }

  void extend(sdbus::IConnection& connection, sdbus::IObject& object) {
    connection_ = &connection;
    object_ = &object;
    if (!behaviour_.remote_desktop) return;
    const char* rd = "org.freedesktop.portal.RemoteDesktop";
    const char* cb = "org.freedesktop.portal.Clipboard";
    object.registerProperty("version").onInterface(rd).withGetter([] { return std::uint32_t{2}; });
    object.registerProperty("version").onInterface(cb).withGetter([] { return std::uint32_t{1}; });
    object.registerMethod(rd, "CreateSession", "a{sv}", "o", [this](sdbus::MethodCall call) {
      Options options;
      call >> options;
      const std::string session = "/org/freedesktop/portal/desktop/session/" + StandInPortal::escaped(call.getSender()) +
                                  "/" + options.at("session_handle_token").get<std::string>();
      auto object = sdbus::createObject(*connection_, session);
      object->registerMethod("org.freedesktop.portal.Session", "Close", "", "", [this](sdbus::MethodCall c) {
        c.createReply().send();
        record("Close");
      });
      object->finishRegistration();
      {
        std::lock_guard guard(mutex_);
        session_ = session;
        app_ = call.getSender();
        session_objects_.push_back(std::move(object));
      }
      respond(call, options, 0, Options{{"session_handle", sdbus::Variant(session)}});
      record("CreateSession");
    });
    object.registerMethod(rd, "SelectDevices", "oa{sv}", "o", [this](sdbus::MethodCall call) {
      sdbus::ObjectPath session;
      Options options;
      call >> session >> options;
      respond(call, options, 0, {});
      record("SelectDevices types=" + std::to_string(options.at("types").get<std::uint32_t>()) +
             " persist_mode=" + std::to_string(options.at("persist_mode").get<std::uint32_t>()));
    });
    object.registerMethod(rd, "Start", "osa{sv}", "o", [this](sdbus::MethodCall call) {
      sdbus::ObjectPath session;
      std::string parent;
      Options options;
      call >> session >> parent >> options;
      record("Start");
      auto answer = [this, call, options]() mutable {
        respond(call, options, behaviour_.start_response,
                Options{{"devices", sdbus::Variant(behaviour_.devices)},
                        {"clipboard_enabled", sdbus::Variant(behaviour_.clipboard_enabled)}});
        if (behaviour_.start_response == 0 && behaviour_.initial_owner_change) {
          std::vector<std::string> types;
          {
            std::lock_guard guard(mutex_);
            types = types_;
          }
          owner_changed(types, false);
        }
      };
      if (behaviour_.hold_start) {
        std::lock_guard guard(mutex_);
        held_start_ = answer;
        return;
      }
      answer();
    });
    object.registerMethod(rd, "NotifyKeyboardKeysym", "oa{sv}iu", "", [this](sdbus::MethodCall call) {
      sdbus::ObjectPath session;
      Options options;
      std::int32_t keysym;
      std::uint32_t state;
      call >> session >> options >> keysym >> state;
      const std::string what = "Keysym " + std::to_string(keysym) + " " + std::to_string(state);
      if (behaviour_.fail_control_press && keysym == 65507 && state == 1) {
        call.createErrorReply(sdbus::Error("org.freedesktop.portal.Error.Failed", "the keyboard is not available"))
            .send();
        record(what);
        return;
      }
      call.createReply().send();
      record(what);
      // The focused application pastes when it sees v with Control held.
      if (keysym == 118 && state == 1) {
        for (const auto& type : behaviour_.target_reads) transfer(type);
      }
    });
    object.registerMethod(cb, "RequestClipboard", "oa{sv}", "", [this](sdbus::MethodCall call) {
      call.createReply().send();
      record("RequestClipboard");
    });
    object.registerMethod(cb, "SetSelection", "oa{sv}", "", [this](sdbus::MethodCall call) {
      sdbus::ObjectPath session;
      Options options;
      call >> session >> options;
      auto types = options.at("mime_types").get<std::vector<std::string>>();
      std::string what = "SetSelection";
      for (const auto& t : types) what += " " + t;
      if (behaviour_.fail_restore && ++offers_ > 1) {
        record(what);
        call.createErrorReply(sdbus::Error("org.freedesktop.portal.Error.Failed", "the selection cannot be set"))
            .send();
        return;
      }
      {
        std::lock_guard guard(mutex_);
        types_ = types;
        data_.clear();
        session_owns_ = true;
      }
      record(what);
      call.createReply().send();
      if (behaviour_.steal_on_offer) {
        copy({{"text/plain", std::make_shared<const std::string>("stolen")}});
      } else {
        owner_changed(types, true);
      }
    });
    object.registerMethod(cb, "SelectionRead", "os", "h", [this](sdbus::MethodCall call) {
      sdbus::ObjectPath session;
      std::string type;
      call >> session >> type;
      auto [read_end, write_end] = make_pipe();
      auto reply = call.createReply();
      reply << sdbus::UnixFd(read_end, sdbus::adopt_fd);
      const bool stall = type == behaviour_.stall_read_of || type == behaviour_.change_during_read_of;
      Bytes bytes;
      {
        std::lock_guard guard(mutex_);
        if (stall) {
          held_.push_back(write_end);
        } else if (auto it = data_.find(type); it != data_.end()) {
          bytes = it->second;
        }
      }
      reply.send();
      if (type == behaviour_.change_during_read_of) copy({{"text/plain", std::make_shared<const std::string>("newer")}});
      if (!stall) {
        std::lock_guard guard(mutex_);
        threads_.emplace_back([write_end, bytes] {
          std::size_t at = 0;
          while (bytes && at < bytes->size()) {
            const ssize_t n = ::write(write_end, bytes->data() + at, bytes->size() - at);
            if (n <= 0) break;
            at += static_cast<std::size_t>(n);
          }
          ::close(write_end);
        });
      }
      record("SelectionRead " + type);
    });
    object.registerMethod(cb, "SelectionWrite", "ou", "h", [this](sdbus::MethodCall call) {
      sdbus::ObjectPath session;
      std::uint32_t serial;
      call >> session >> serial;
      auto [read_end, write_end] = make_pipe();
      auto reply = call.createReply();
      reply << sdbus::UnixFd(write_end, sdbus::adopt_fd);
      std::string type;
      {
        std::lock_guard guard(mutex_);
        type = serials_[serial];
        if (behaviour_.target_stalls) {
          held_.push_back(read_end);
        } else {
          threads_.emplace_back([this, read_end, type] {
            std::string data;
            char buffer[65536];
            ssize_t n;
            while ((n = ::read(read_end, buffer, sizeof buffer)) > 0) data.append(buffer, static_cast<std::size_t>(n));
            ::close(read_end);
            {
              std::lock_guard guard(mutex_);
              received_[type] = std::move(data);
            }
            changed_.notify_all();
          });
        }
      }
      reply.send();
      record("SelectionWrite " + type);
    });
    object.registerMethod(cb, "SelectionWriteDone", "oub", "", [this](sdbus::MethodCall call) {
      sdbus::ObjectPath session;
      std::uint32_t serial;
      bool success;
      call >> session >> serial >> success;
      std::string type;
      {
        std::lock_guard guard(mutex_);
        type = serials_[serial];
      }
      call.createReply().send();
      record("SelectionWriteDone " + type + (success ? " true" : " false"));
    });
    object.registerSignal(cb, "SelectionOwnerChanged", "oa{sv}");
    object.registerSignal(cb, "SelectionTransfer", "osu");
  }

  Behaviour behaviour_;
  sdbus::IConnection* connection_ = nullptr;
  sdbus::IObject* object_ = nullptr;
  mutable std::mutex mutex_;
  mutable std::condition_variable changed_;
  std::vector<std::string> calls_;
  std::vector<std::string> types_;
  std::map<std::string, Bytes> data_;
  bool session_owns_ = false;
  std::string session_;
  std::string app_;
  std::vector<std::unique_ptr<sdbus::IObject>> session_objects_;
  std::function<void()> held_start_;
  std::uint32_t next_serial_ = 1;
  int offers_ = 0;  // SetSelection calls, counted on the handler thread
  std::map<std::uint32_t, std::string> serials_;
  std::map<std::string, std::string> received_;
  std::vector<int> held_;
  std::vector<std::thread> threads_;
  bool left_ = false;
  std::unique_ptr<StandInPortal> portal_;
};

}  // namespace talvo::platform::fixtures

#pragma once
// A stand-in desktop portal for tests, on the private bus: it owns
// org.freedesktop.portal.Desktop and speaks org.freedesktop.portal.Settings
// (ReadOne, the older Read whose value comes wrapped in one more variant,
// and the SettingChanged signal) with one colour-scheme value.

#include <cstdint>
#include <memory>
#include <string>

#include <sdbus-c++/sdbus-c++.h>

namespace kelp::windows::fixtures {

class StandInSettingsPortal {
 public:
  struct Behaviour {
    std::uint32_t color_scheme = 0;
    bool read_one = true;  // false: a portal older than ReadOne
  };

  explicit StandInSettingsPortal(Behaviour behaviour) : behaviour_(behaviour) {
    connection_ = sdbus::createSessionBusConnection("org.freedesktop.portal.Desktop");
    object_ = sdbus::createObject(*connection_, "/org/freedesktop/portal/desktop");
    const char* settings = "org.freedesktop.portal.Settings";
    if (behaviour_.read_one) {
      object_->registerMethod(settings, "ReadOne", "ss", "v", [this](sdbus::MethodCall call) {
        answer(std::move(call), false);
      });
    }
    object_->registerMethod(settings, "Read", "ss", "v", [this](sdbus::MethodCall call) { answer(std::move(call), true); });
    object_->registerSignal(settings, "SettingChanged", "ssv");
    object_->registerProperty("version").onInterface(settings).withGetter([this] {
      return std::uint32_t{behaviour_.read_one ? 2u : 1u};
    });
    object_->finishRegistration();
    connection_->enterEventLoopAsync();
  }
  ~StandInSettingsPortal() {
    connection_->leaveEventLoop();
    object_.reset();
    connection_.reset();
  }
  StandInSettingsPortal(const StandInSettingsPortal&) = delete;
  StandInSettingsPortal& operator=(const StandInSettingsPortal&) = delete;

  void change(const std::string& name_space, const std::string& key, const sdbus::Variant& value) {
    object_->emitSignal("SettingChanged")
        .onInterface("org.freedesktop.portal.Settings")
        .withArguments(name_space, key, value);
  }

 private:
  void answer(sdbus::MethodCall call, bool wrapped) {
    std::string name_space, key;
    call >> name_space >> key;
    if (name_space != "org.freedesktop.appearance" || key != "color-scheme") {
      call.createErrorReply(sdbus::Error("org.freedesktop.portal.Error.NotFound", "Requested setting not found"))
          .send();
      return;
    }
    auto reply = call.createReply();
    if (wrapped) {
      // The older method's value: a variant holding the variant of the value.
      reply.openVariant("v");
      reply << sdbus::Variant(behaviour_.color_scheme);
      reply.closeVariant();
    } else {
      reply << sdbus::Variant(behaviour_.color_scheme);
    }
    reply.send();
  }

  Behaviour behaviour_;
  std::unique_ptr<sdbus::IConnection> connection_;
  std::unique_ptr<sdbus::IObject> object_;
};

}  // namespace kelp::windows::fixtures

#pragma once
// A tray icon published as a StatusNotifierItem with its menu (the dbusmenu
// interface) on a connection of its own, whose thread answers the desktop and
// fills the process-wide event queues. The item registers with the desktop's
// org.kde.StatusNotifierWatcher when it is created.

#include <cstdint>
#include <expected>
#include <memory>
#include <string>
#include <vector>

#include "base/error.h"
#include "dbus_layer/tray/menu.h"

namespace dbus_layer::tray {

// An image as rows of red, green, blue, alpha bytes.
class Icon {
 public:
  static std::expected<Icon, base::Error> from_rgba(int width, int height, std::vector<std::uint8_t> rgba);
  int width() const { return width_; }
  int height() const { return height_; }
  // The pixmap form: ARGB32 in network byte order.
  std::vector<std::uint8_t> argb32() const;

 private:
  int width_ = 0;
  int height_ = 0;
  std::vector<std::uint8_t> rgba_;
};

struct TrayIconAttributes {
  std::string id;     // carried by the icon's events
  std::string title;  // shown as the item's title and its tooltip
  Icon icon;
  Menu menu;
};

class TrayIcon {
 public:
  static std::expected<std::shared_ptr<TrayIcon>, base::Error> create(TrayIconAttributes attributes);
  ~TrayIcon();
  TrayIcon(const TrayIcon&) = delete;
  TrayIcon& operator=(const TrayIcon&) = delete;

  void set_title(std::string title);
  std::string title() const;
  const std::string& id() const;
  // The item's own bus name, as registered with the watcher.
  const std::string& bus_name() const;

  struct Inner;

 private:
  explicit TrayIcon(std::shared_ptr<Inner> inner) : inner_(std::move(inner)) {}
  std::shared_ptr<Inner> inner_;
};

inline constexpr const char* kItemPath = "/StatusNotifierItem";
inline constexpr const char* kMenuPath = "/MenuBar";

}  // namespace dbus_layer::tray

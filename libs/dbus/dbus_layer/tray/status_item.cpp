/*
 * Publishes a tray icon and its menu as two D-Bus objects on one connection. Creation exports both
 * objects, hooks the menu's change callbacks, starts the event loop and then registers with the
 * desktop's watcher. Calls from the desktop arrive on the connection's thread and become events in
 * the process-wide queues, while changes by the application go out as signals from the thread that
 * made them. The menu is a shared handle, so the application can go on editing the one it passed
 * in.
 */
#include "dbus_layer/tray/status_item.h"

#include <unistd.h>

#include <atomic>
#include <chrono>
#include <map>
#include <mutex>

#include <sdbus-c++/sdbus-c++.h>

#include "dbus_layer/bus.h"
#include "dbus_layer/tray/events.h"

namespace dbus_layer::tray {
namespace {

constexpr const char* kItemInterface = "org.kde.StatusNotifierItem";
constexpr const char* kMenuInterface = "com.canonical.dbusmenu";

using Properties = std::map<std::string, sdbus::Variant>;
using Layout = sdbus::Struct<std::int32_t, Properties, std::vector<sdbus::Variant>>;
using Pixmap = sdbus::Struct<std::int32_t, std::int32_t, std::vector<std::uint8_t>>;
using ToolTip = sdbus::Struct<std::string, std::vector<Pixmap>, std::string, std::string>;

// Builds the full property set and then keeps the requested names. An empty list means all of
// them, and a name the item does not have is skipped: asking a separator for label and type yields
// only type.
Properties item_properties(const MenuItem& item, const std::vector<std::string>& names) {
  Properties all;
  if (item.is_separator()) {
    all["type"] = sdbus::Variant(std::string("separator"));
  } else {
    all["label"] = sdbus::Variant(item.text());
    all["enabled"] = sdbus::Variant(item.enabled());
  }
  all["visible"] = sdbus::Variant(true);
  if (names.empty()) return all;
  Properties some;
  for (const auto& n : names) {
    if (auto it = all.find(n); it != all.end()) some.insert(*it);
  }
  return some;
}

}  // namespace

std::expected<Icon, base::Error> Icon::from_rgba(int width, int height, std::vector<std::uint8_t> rgba) {
  // Sizes of zero or less are ruled out first, so the casts never see a negative number, and the
  // product is computed in size_t rather than int. A 2 by 3 icon needs exactly 24 bytes.
  if (width <= 0 || height <= 0 || rgba.size() != static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4) {
    return std::unexpected(base::Error("the icon's pixels do not match its size"));
  }
  Icon icon;
  icon.width_ = width;
  icon.height_ = height;
  icon.rgba_ = std::move(rgba);
  return icon;
}

std::vector<std::uint8_t> Icon::argb32() const {
  std::vector<std::uint8_t> out(rgba_.size());
  // Moves alpha from the end of each pixel to its front: the bytes 10, 20, 30, 255 become 255, 10,
  // 20, 30. Written byte by byte, the result is the same on little-endian and big-endian machines.
  for (std::size_t i = 0; i + 3 < rgba_.size(); i += 4) {
    out[i] = rgba_[i + 3];
    out[i + 1] = rgba_[i];
    out[i + 2] = rgba_[i + 1];
    out[i + 3] = rgba_[i + 2];
  }
  return out;
}

// Everything the exported objects read. Their handlers capture this, so the object must stay at
// one address and outlive the registrations.
struct TrayIcon::Inner {
  std::string id;
  std::string bus_name;
  Icon icon;
  Menu menu;
  // Guards the title only; the id, bus name and icon are set before the event loop starts and do
  // not change after that.
  mutable std::mutex mutex;
  std::string title;
  std::unique_ptr<sdbus::IConnection> connection;
  std::unique_ptr<sdbus::IObject> item;
  std::unique_ptr<sdbus::IObject> menu_object;

  ~Inner() {
    // The application may still hold the menu, so its callbacks are dropped first. The event loop
    // is then stopped before the objects go, since their handlers use the members, and the
    // connection goes last because both objects were created on it. It is null if creation failed
    // before connecting.
    menu.on_change(nullptr, nullptr);
    if (connection) connection->leaveEventLoop();
    menu_object.reset();
    item.reset();
    connection.reset();
  }

  std::string current_title() const {
    std::lock_guard lock(mutex);
    return title;
  }

  // Answers for the root when parent is 0 and otherwise for a single item, which has no children
  // because the menu is flat. An unknown number throws, and sdbus-c++ sends the error back to the
  // caller as the reply.
  Layout layout_of(std::int32_t parent, std::int32_t depth, const std::vector<std::string>& names) const {
    const auto items = menu.items();
    if (parent != 0) {
      for (const auto& item : items) {
        if (item.number() == parent) return Layout{parent, item_properties(item, names), {}};
      }
      throw sdbus::Error("com.canonical.dbusmenu.Error.UnknownItem", "no such menu item");
    }
    std::vector<sdbus::Variant> children;
    // Only a depth of 0 leaves the children out; 1, larger values and -1 all give the same single
    // level.
    if (depth != 0) {
      for (const auto& item : items) {
        children.emplace_back(Layout{item.number(), item_properties(item, names), {}});
      }
    }
    return Layout{0, Properties{{"children-display", sdbus::Variant(std::string("submenu"))}}, std::move(children)};
  }

  // A click on an item that is in the menu and enabled becomes a menu event.
  void clicked(std::int32_t number) const {
    // The desktop may be showing an older layout, so the number is checked against the menu as it
    // is now; a click on an item removed or disabled since then does nothing.
    for (const auto& item : menu.items()) {
      if (item.number() == number && !item.is_separator() && item.enabled()) push_menu_event({item.id()});
    }
  }

  void activated(MouseButton button) const { push_icon_event({TrayIconEvent::Kind::click, id, button, ButtonState::up}); }

  // The getters run at each read, so the desktop gets the current title without the property being
  // registered again. The interface becomes visible only with finishRegistration, which must
  // follow all the registrations.
  void export_item() {
    item = sdbus::createObject(*connection, kItemPath);
    auto& o = *item;
    o.registerProperty("Category").onInterface(kItemInterface).withGetter([] { return std::string("ApplicationStatus"); });
    o.registerProperty("Id").onInterface(kItemInterface).withGetter([this] { return id; });
    o.registerProperty("Title").onInterface(kItemInterface).withGetter([this] { return current_title(); });
    o.registerProperty("Status").onInterface(kItemInterface).withGetter([] { return std::string("Active"); });
    o.registerProperty("WindowId").onInterface(kItemInterface).withGetter([] { return std::int32_t{0}; });
    o.registerProperty("IconName").onInterface(kItemInterface).withGetter([] { return std::string(); });
    // The pixels are converted anew for each read; the stored icon stays in RGBA order.
    o.registerProperty("IconPixmap").onInterface(kItemInterface).withGetter([this] {
      return std::vector<Pixmap>{Pixmap{icon.width(), icon.height(), icon.argb32()}};
    });
    o.registerProperty("ToolTip").onInterface(kItemInterface).withGetter([this] {
      // The title goes in the third field, the tooltip's heading; the icon name, pixmaps and body
      // text stay empty.
      return ToolTip{std::string(), std::vector<Pixmap>{}, current_title(), std::string()};
    });
    o.registerProperty("ItemIsMenu").onInterface(kItemInterface).withGetter([] { return false; });
    o.registerProperty("Menu").onInterface(kItemInterface).withGetter([] { return sdbus::ObjectPath(kMenuPath); });
    o.registerMethod("Activate").onInterface(kItemInterface).implementedAs([this](std::int32_t, std::int32_t) {
      activated(MouseButton::left);
    });
    o.registerMethod("SecondaryActivate").onInterface(kItemInterface).implementedAs([this](std::int32_t, std::int32_t) {
      activated(MouseButton::middle);
    });
    o.registerMethod("ContextMenu").onInterface(kItemInterface).implementedAs([this](std::int32_t, std::int32_t) {
      activated(MouseButton::right);
    });
    // Scrolling is accepted and dropped, so the desktop gets a normal reply instead of an
    // unknown-method error.
    o.registerMethod("Scroll").onInterface(kItemInterface).implementedAs([](std::int32_t, std::string) {});
    for (const char* signal : {"NewTitle", "NewIcon", "NewToolTip", "NewAttentionIcon", "NewOverlayIcon"}) {
      o.registerSignal(signal).onInterface(kItemInterface);
    }
    o.registerSignal("NewStatus").onInterface(kItemInterface).withParameters<std::string>();
    o.finishRegistration();
  }

  void export_menu() {
    menu_object = sdbus::createObject(*connection, kMenuPath);
    auto& o = *menu_object;
    o.registerProperty("Version").onInterface(kMenuInterface).withGetter([] { return std::uint32_t{3}; });
    o.registerProperty("TextDirection").onInterface(kMenuInterface).withGetter([] { return std::string("ltr"); });
    o.registerProperty("Status").onInterface(kMenuInterface).withGetter([] { return std::string("normal"); });
    o.registerProperty("IconThemePath").onInterface(kMenuInterface).withGetter([] { return std::vector<std::string>{}; });
    o.registerMethod("GetLayout")
        .onInterface(kMenuInterface)
        .implementedAs([this](std::int32_t parent, std::int32_t depth, std::vector<std::string> names) {
          // The revision is read before the items. If the menu changes in between, the reply
          // carries newer items under an older number, and the LayoutUpdated signal with the
          // higher number makes the desktop ask again.
          const std::uint32_t revision = menu.revision();
          return std::make_tuple(revision, layout_of(parent, depth, names));
        });
    o.registerMethod("GetGroupProperties")
        .onInterface(kMenuInterface)
        .implementedAs([this](std::vector<std::int32_t> ids, std::vector<std::string> names) {
          std::vector<sdbus::Struct<std::int32_t, Properties>> out;
          for (const auto& item : menu.items()) {
            // An empty id list selects every item; numbers that are not in the menu are left out
            // of the reply.
            if (ids.empty() || std::find(ids.begin(), ids.end(), item.number()) != ids.end()) {
              out.emplace_back(item.number(), item_properties(item, names));
            }
          }
          return out;
        });
    o.registerMethod("GetProperty").onInterface(kMenuInterface).implementedAs([this](std::int32_t id, std::string name) {
      // Depth 0 avoids building the children, and the one-name filter leaves an item with at most
      // that property. An unknown id has already thrown in layout_of, so the error below is about
      // the name alone.
      const auto props = layout_of(id, 0, {name}).get<1>();
      auto it = props.find(name);
      if (it == props.end()) throw sdbus::Error("com.canonical.dbusmenu.Error.UnknownProperty", "no such property");
      return it->second;
    });
    o.registerMethod("Event")
        .onInterface(kMenuInterface)
        .implementedAs([this](std::int32_t id, std::string event, sdbus::Variant, std::uint32_t) {
          // Other event kinds, such as hovering or opening, are ignored.
          if (event == "clicked") clicked(id);
        });
    o.registerMethod("EventGroup")
        .onInterface(kMenuInterface)
        .implementedAs([this](std::vector<sdbus::Struct<std::int32_t, std::string, sdbus::Variant, std::uint32_t>> events) {
          for (const auto& e : events) {
            if (e.get<1>() == "clicked") clicked(e.get<0>());
          }
          return std::vector<std::int32_t>{};
        });
    // False tells the desktop that nothing needs reloading before the menu opens; changes are
    // announced by signals when they happen.
    o.registerMethod("AboutToShow").onInterface(kMenuInterface).implementedAs([](std::int32_t) { return false; });
    o.registerMethod("AboutToShowGroup").onInterface(kMenuInterface).implementedAs([](std::vector<std::int32_t>) {
      return std::make_tuple(std::vector<std::int32_t>{}, std::vector<std::int32_t>{});
    });
    o.registerSignal("LayoutUpdated").onInterface(kMenuInterface).withParameters<std::uint32_t, std::int32_t>();
    o.registerSignal("ItemsPropertiesUpdated")
        .onInterface(kMenuInterface)
        .withParameters<std::vector<sdbus::Struct<std::int32_t, Properties>>,
                        std::vector<sdbus::Struct<std::int32_t, std::vector<std::string>>>>();
    o.registerSignal("ItemActivationRequested").onInterface(kMenuInterface).withParameters<std::int32_t, std::uint32_t>();
    o.finishRegistration();
  }

  void layout_changed(std::uint32_t revision) {
    // The 0 names the root as the changed parent, so the whole menu is to be read again.
    menu_object->emitSignal("LayoutUpdated").onInterface(kMenuInterface).withArguments(revision, std::int32_t{0});
  }

  // Sends the item's full property set rather than just the changed one, because the callback
  // carries only a number. An item that has left the menu in the meantime sends nothing. The
  // second, empty list says that no property was removed.
  void item_changed(std::int32_t number) {
    for (const auto& item : menu.items()) {
      if (item.number() != number) continue;
      std::vector<sdbus::Struct<std::int32_t, Properties>> updated{{number, item_properties(item, {})}};
      menu_object->emitSignal("ItemsPropertiesUpdated")
          .onInterface(kMenuInterface)
          .withArguments(updated, std::vector<sdbus::Struct<std::int32_t, std::vector<std::string>>>{});
    }
  }
};

std::expected<std::shared_ptr<TrayIcon>, base::Error> TrayIcon::create(TrayIconAttributes attributes) {
  static std::atomic<int> counter{0};
  auto inner = std::make_shared<Inner>();
  inner->id = std::move(attributes.id);
  inner->title = std::move(attributes.title);
  inner->icon = std::move(attributes.icon);
  inner->menu = std::move(attributes.menu);
  // The process id separates programs and the counter separates icons within one: in process 1234
  // the first name ends in -1234-1 and the second in -1234-2.
  inner->bus_name = "org.kde.StatusNotifierItem-" + std::to_string(::getpid()) + "-" + std::to_string(++counter);
  try {
    inner->connection = sdbus::createSessionBusConnection(inner->bus_name);
    inner->export_item();
    inner->export_menu();
    // The menu's state keeps these callbacks and Inner keeps the menu, so a shared pointer here
    // would form a cycle and Inner would never be destroyed.
    std::weak_ptr<Inner> weak = inner;
    inner->menu.on_change(
        [weak](std::uint32_t revision) {
          if (auto i = weak.lock()) i->layout_changed(revision);
        },
        [weak](std::int32_t number) {
          if (auto i = weak.lock()) i->item_changed(number);
        });
    // Both objects are exported and the loop is running before the registration, so the desktop
    // gets answers if it reads the item straight away.
    inner->connection->enterEventLoopAsync();
    auto watcher = sdbus::createProxy(*inner->connection, "org.kde.StatusNotifierWatcher", "/StatusNotifierWatcher");
    watcher->callMethod("RegisterStatusNotifierItem")
        .onInterface("org.kde.StatusNotifierWatcher")
        .withTimeout(std::chrono::seconds(2))
        .withArguments(inner->bus_name);
  } catch (const sdbus::Error& e) {
    return std::unexpected(from_sdbus(e));
  }
  // The constructor is private, so std::make_shared could not call it.
  return std::shared_ptr<TrayIcon>(new TrayIcon(std::move(inner)));
}

TrayIcon::~TrayIcon() = default;

void TrayIcon::set_title(std::string title) {
  {
    std::lock_guard lock(inner_->mutex);
    if (inner_->title == title) return;
    inner_->title = std::move(title);
  }
  try {
    // Both signals are sent because the title also fills the tooltip. The lock is already
    // released, so a read of the title on the connection's thread is not held up by the sending.
    inner_->item->emitSignal("NewTitle").onInterface(kItemInterface);
    inner_->item->emitSignal("NewToolTip").onInterface(kItemInterface);
  } catch (const sdbus::Error&) {
    // The desktop reads the title again when it next asks; nothing is lost.
  }
}

std::string TrayIcon::title() const { return inner_->current_title(); }
const std::string& TrayIcon::id() const { return inner_->id; }
const std::string& TrayIcon::bus_name() const { return inner_->bus_name; }

}  // namespace dbus_layer::tray

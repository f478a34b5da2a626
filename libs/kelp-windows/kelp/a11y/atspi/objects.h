#pragma once
// The published tree as objects on the accessibility bus: the application
// object at the root path, one object per node the client can see with the
// Accessible and Component (with the point lookup) interfaces, Action where
// the node offers actions, Text (with character boxes) and EditableText where
// the node has text, Value where it has a number, and the change signals; and
// the cache object that hands a client every node at once (GetItems) and tells
// it of nodes that come and go. Requests that arrive become action requests
// handed to `request`; nothing here touches UI state.

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include <sdbus-c++/sdbus-c++.h>

#include "dbus_layer/bus.h"
#include "kelp/a11y/actions.h"
#include "kelp/a11y/atspi/adapter.h"
#include "kelp/a11y/atspi/published.h"

namespace kelp::a11y::atspi {

inline constexpr const char* kRootPath = "/org/a11y/atspi/accessible/root";
inline constexpr const char* kNullPath = "/org/a11y/atspi/null";
inline constexpr const char* kAccessible = "org.a11y.atspi.Accessible";
inline constexpr const char* kApplication = "org.a11y.atspi.Application";
inline constexpr const char* kComponent = "org.a11y.atspi.Component";
inline constexpr const char* kAction = "org.a11y.atspi.Action";
inline constexpr const char* kText = "org.a11y.atspi.Text";
inline constexpr const char* kEditableText = "org.a11y.atspi.EditableText";
inline constexpr const char* kValue = "org.a11y.atspi.Value";
inline constexpr const char* kEventObject = "org.a11y.atspi.Event.Object";
inline constexpr const char* kEventWindow = "org.a11y.atspi.Event.Window";
inline constexpr const char* kCachePath = "/org/a11y/atspi/cache";
inline constexpr const char* kCache = "org.a11y.atspi.Cache";

// A reference to an accessible object: its bus name and object path.
using Ref = sdbus::Struct<std::string, sdbus::ObjectPath>;

std::string path_of(std::uint64_t id);

class Objects {
 public:
  using Sink = std::function<void(actions::Request)>;
  Objects(dbus_layer::Bus& bus, const PublishedTree& tree, std::string app_name, Sink request);
  ~Objects();
  Objects(const Objects&) = delete;
  Objects& operator=(const Objects&) = delete;

  // Exports the nodes the tree gained, drops those it lost.
  void sync();
  // Sends the change signals; a failed send is not retried (clients ask again).
  void emit(const std::vector<Change>& changes);
  // The registry's answer to the embedding: the application's parent.
  void set_parent(Ref parent) { parent_ = std::move(parent); }
  // The window's place and focus; a change of focus is announced on the window.
  void set_frame(const Frame& frame);
  Ref app_ref() const;

 private:
  // The interfaces a node is exported with beyond the ones every node has.
  struct Shape {
    bool action = false;    // Action
    bool text = false;      // Text
    bool editable = false;  // EditableText
    bool value = false;     // Value
    bool operator==(const Shape&) const = default;
  };
  struct Exported {
    std::unique_ptr<sdbus::IObject> object;
    Shape shape;
  };
  // One node as the cache hands it out: itself, the application, its parent,
  // its index there, its child count, interfaces, name, role, description, states.
  using CacheItem = sdbus::Struct<Ref, Ref, Ref, std::int32_t, std::int32_t, std::vector<std::string>, std::string,
                                  std::uint32_t, std::string, std::vector<std::uint32_t>>;
  static std::vector<std::string> interfaces_of(Shape shape);
  Ref ref(std::uint64_t id) const;
  void export_application();
  void export_cache();
  CacheItem cache_item(std::uint64_t id, Shape shape) const;
  std::vector<std::uint32_t> state_words(std::uint64_t id) const;
  std::int32_t index_in_parent(std::uint64_t id) const;
  std::unique_ptr<sdbus::IObject> export_node(std::uint64_t id, Shape shape);
  void register_actions(sdbus::IObject& object, std::uint64_t id);
  void register_text(sdbus::IObject& object, std::uint64_t id);
  void register_value(sdbus::IObject& object, std::uint64_t id);
  const node::Node& node(std::uint64_t id) const;
  bool ask(actions::Kind kind, std::uint64_t id, actions::Data data = {}) const;

  dbus_layer::Bus& bus_;
  const PublishedTree& tree_;
  std::string app_name_;
  Sink request_;
  std::string unique_name_;
  Ref parent_;
  std::int32_t app_id_ = 0;
  Frame frame_;
  std::unique_ptr<sdbus::IObject> application_;
  std::unique_ptr<sdbus::IObject> cache_;
  std::unordered_map<std::uint64_t, Exported> nodes_;
};

}  // namespace kelp::a11y::atspi

/*
 * Publishes the tree as D-Bus objects: the application, a cache and an object for each node except
 * text runs. Handlers keep a node's id and read the tree when called, so new content needs no new
 * export; a change of Shape, the set of optional interfaces, does. After a tree update sync must
 * run before emit, because emit finds its sender among the objects sync exported. Requests to act
 * on a node go through ask to the sink, and the result comes back with a later update.
 */
#include "kelp/a11y/atspi/objects.h"

#include <map>
#include <vector>
#include <tuple>
#include <utility>

#include "kelp/a11y/atspi/calls.h"
#include "kelp/a11y/role.h"

namespace kelp::a11y::atspi {

namespace {

using Int4 = sdbus::Struct<std::int32_t, std::int32_t, std::int32_t, std::int32_t>;
using Relations = std::vector<sdbus::Struct<std::uint32_t, std::vector<Ref>>>;
using ActionEntry = sdbus::Struct<std::string, std::string, std::string>;

// Thrown inside a handler, this becomes the error reply to the client. It is needed because a
// client may still hold the path of a node that an update removed.
[[noreturn]] void unknown_object() {
  throw sdbus::Error("org.freedesktop.DBus.Error.UnknownObject", "the object is no longer in the tree");
}

[[noreturn]] void invalid_args(const char* what) { throw sdbus::Error("org.freedesktop.DBus.Error.InvalidArgs", what); }

// An action's index is its place among the offered bits, lowest first, not the bit number: bits 1
// and 4, both offered, are 0 and 1; if bit 1 has no offered form, bit 4 becomes 0.
std::vector<OfferedAction> offered_by(const node::Node& n) {
  std::vector<OfferedAction> out;
  for (unsigned bit = 0; bit < 32; ++bit) {
    if ((n.actions & (1u << bit)) == 0) continue;
    if (const auto o = offered(static_cast<node::Action>(bit))) out.push_back(*o);
  }
  return out;
}

}  // namespace

// The path depends on the id alone, so a node keeps its path when it is exported anew, and a path
// can still be built for a node already gone.
std::string path_of(std::uint64_t id) { return "/org/a11y/atspi/accessible/" + std::to_string(id); }

// Nodes are not exported here but with the first sync. The parent is a null reference until the
// registry's answer to Embed supplies one through set_parent. The tree must outlive these objects.
Objects::Objects(dbus_layer::Bus& bus, const PublishedTree& tree, std::string app_name, Sink request)
    : bus_(bus),
      tree_(tree),
      app_name_(std::move(app_name)),
      request_(std::move(request)),
      unique_name_(bus.unique_name()),
      parent_(std::string(), sdbus::ObjectPath(kNullPath)) {
  export_application();
  export_cache();
}

// Dropping an object takes it off the bus. The handlers capture this, so the objects go before the
// members they read, and the bus connection must still exist here.
Objects::~Objects() {
  nodes_.clear();
  cache_.reset();
  application_.reset();
}

// Has to name exactly the interfaces export_node registers for the same shape, since clients
// choose their calls by this list.
std::vector<std::string> Objects::interfaces_of(Shape shape) {
  std::vector<std::string> out{kAccessible, kComponent};
  if (shape.action) out.push_back(kAction);
  if (shape.text) out.push_back(kText);
  if (shape.editable) out.push_back(kEditableText);
  if (shape.value) out.push_back(kValue);
  return out;
}

// State n is bit n % 32 of word n / 32, so state 33 is bit 1 of the second word.
std::vector<std::uint32_t> Objects::state_words(std::uint64_t id) const {
  StateSet s = tree_.states(id);
  // The window is active while it has the keyboard focus.
  const auto active = static_cast<std::uint32_t>(State::active);
  // This only clears the bit, and for the root alone; a focused window keeps what the tree
  // reports.
  if (id == tree_.root() && !frame_.focused) s[active / 32] &= ~(1u << (active % 32));
  return std::vector<std::uint32_t>{s[0], s[1]};
}

// Counts in the same visible list that GetChildAtIndex and GetChildren use, so the index can be
// handed back to them. A node its parent does not list gets -1.
std::int32_t Objects::index_in_parent(std::uint64_t id) const {
  const std::optional<std::uint64_t> p = tree_.parent(id);
  if (!p) return std::int32_t{0};  // the window, the application's only child
  const std::vector<std::uint64_t> siblings = tree_.visible_children(*p);
  for (std::size_t i = 0; i < siblings.size(); ++i) {
    if (siblings[i] == id) return static_cast<std::int32_t>(i);
  }
  return std::int32_t{-1};
}

// The shape comes from the caller so that the item names the interfaces the exported object really
// has. Throws UnknownObject for an id the tree no longer holds.
Objects::CacheItem Objects::cache_item(std::uint64_t id, Shape shape) const {
  const node::Node& n = node(id);
  const std::optional<std::uint64_t> p = tree_.parent(id);
  return CacheItem(ref(id), app_ref(), p ? ref(*p) : app_ref(), index_in_parent(id),
                   static_cast<std::int32_t>(tree_.visible_children(id).size()), interfaces_of(shape), tree_.name(id),
                   static_cast<std::uint32_t>(atspi_role(n.role)), n.description.value_or(""), state_words(id));
}

// The cache: every exported node at once, for the client that starts
// reading, and a signal for each node exported or dropped afterwards.
void Objects::export_cache() {
  auto o = sdbus::createObject(bus_.connection(), kCachePath);
  o->registerMethod("GetItems").onInterface(kCache).implementedAs([this] {
    std::vector<CacheItem> out;
    out.reserve(nodes_.size());
    // Walking the tree's ids gives the tree's order; the lookup leaves out nodes with no object,
    // such as text runs.
    for (const std::uint64_t id : tree_.ids()) {
      const auto found = nodes_.find(id);
      if (found != nodes_.end()) out.push_back(cache_item(id, found->second.shape));
    }
    return out;
  });
  o->registerSignal("AddAccessible").onInterface(kCache).withParameters<CacheItem>();
  o->registerSignal("RemoveAccessible").onInterface(kCache).withParameters<Ref>();
  // Methods and signals have to be declared before this call, which puts the object on the bus;
  // the member then owns the object and so keeps it there.
  o->finishRegistration();
  cache_ = std::move(o);
}

Ref Objects::ref(std::uint64_t id) const { return Ref(unique_name_, sdbus::ObjectPath(path_of(id))); }
Ref Objects::app_ref() const { return Ref(unique_name_, sdbus::ObjectPath(kRootPath)); }

// The reference points into the tree and may not outlast the next update, so use it within one
// call and do not store it.
const node::Node& Objects::node(std::uint64_t id) const {
  const node::Node* n = tree_.find(id);
  if (n == nullptr) unknown_object();
  return *n;
}

// True means that the request was handed to the sink, not that it was carried out; the outcome
// shows in a later tree update. The lookup comes first so that nothing is requested for a node
// already gone.
bool Objects::ask(actions::Kind kind, std::uint64_t id, actions::Data data) const {
  if (tree_.find(id) == nullptr) unknown_object();
  request_(actions::Request{.action = kind, .target = id, .data = std::move(data)});
  return true;
}

// This object is exported before the first update, so the answers about its child read the tree at
// each call: until a tree arrives there are no children.
void Objects::export_application() {
  auto o = sdbus::createObject(bus_.connection(), kRootPath);
  o->registerProperty("Name").onInterface(kAccessible).withGetter([this] { return app_name_; });
  o->registerProperty("Description").onInterface(kAccessible).withGetter([] { return std::string(); });
  o->registerProperty("Parent").onInterface(kAccessible).withGetter([this] { return parent_; });
  o->registerProperty("ChildCount").onInterface(kAccessible).withGetter([this] {
    return std::int32_t{tree_.has_tree() ? 1 : 0};
  });
  o->registerProperty("Locale").onInterface(kAccessible).withGetter([] { return std::string(); });
  o->registerProperty("AccessibleId").onInterface(kAccessible).withGetter([] { return std::string(); });
  o->registerMethod("GetChildAtIndex").onInterface(kAccessible).implementedAs([this](std::int32_t i) {
    if (i != 0 || !tree_.has_tree()) invalid_args("no child at that index");
    return ref(tree_.root());
  });
  o->registerMethod("GetChildren").onInterface(kAccessible).implementedAs([this] {
    return tree_.has_tree() ? std::vector<Ref>{ref(tree_.root())} : std::vector<Ref>{};
  });
  o->registerMethod("GetIndexInParent").onInterface(kAccessible).implementedAs([] { return std::int32_t{-1}; });
  o->registerMethod("GetRelationSet").onInterface(kAccessible).implementedAs([] { return Relations{}; });
  o->registerMethod("GetRole").onInterface(kAccessible).implementedAs([] {
    return static_cast<std::uint32_t>(AtspiRole::application);
  });
  o->registerMethod("GetRoleName").onInterface(kAccessible).implementedAs([] { return std::string("application"); });
  o->registerMethod("GetLocalizedRoleName").onInterface(kAccessible).implementedAs([] {
    return std::string("application");
  });
  o->registerMethod("GetState").onInterface(kAccessible).implementedAs([] { return std::vector<std::uint32_t>{0, 0}; });
  o->registerMethod("GetAttributes").onInterface(kAccessible).implementedAs([] {
    return std::map<std::string, std::string>{};
  });
  o->registerMethod("GetApplication").onInterface(kAccessible).implementedAs([this] { return app_ref(); });
  o->registerMethod("GetInterfaces").onInterface(kAccessible).implementedAs([] {
    return std::vector<std::string>{kAccessible, kApplication};
  });
  o->registerProperty("ToolkitName").onInterface(kApplication).withGetter([this] {
    return tree_.info() ? tree_.info()->toolkit_name : tree::TreeInfo{}.toolkit_name;
  });
  o->registerProperty("Version").onInterface(kApplication).withGetter([this] {
    return tree_.info() ? tree_.info()->toolkit_version : tree::TreeInfo{}.toolkit_version;
  });
  o->registerProperty("AtspiVersion").onInterface(kApplication).withGetter([] { return std::string("2.1"); });
  // Writable because the registry numbers the applications; the number is just kept and given
  // back.
  o->registerProperty("Id")
      .onInterface(kApplication)
      .withGetter([this] { return app_id_; })
      .withSetter([this](const std::int32_t& id) { app_id_ = id; });
  o->registerMethod("GetLocale").onInterface(kApplication).implementedAs([](std::uint32_t) { return std::string(); });
  // The signature lists what emit streams, in order: a detail string, two integers, a variant and
  // a dictionary. Changing one side means changing the other too.
  o->registerSignal(kEventObject, "ChildrenChanged", "siiva{sv}");
  o->finishRegistration();
  application_ = std::move(o);
}

// Handlers capture the id, not the node, because an update may remove the node while a call is on
// its way. The shape is fixed for the object's life; when it changes, sync drops the object and
// calls this again.
std::unique_ptr<sdbus::IObject> Objects::export_node(std::uint64_t id, Shape shape) {
  auto o = sdbus::createObject(bus_.connection(), path_of(id));
  // Accessible.
  o->registerProperty("Name").onInterface(kAccessible).withGetter([this, id] {
    // Looked up only for the throw, so that a removed node answers with UnknownObject.
    static_cast<void>(node(id));
    return tree_.name(id);
  });
  o->registerProperty("Description").onInterface(kAccessible).withGetter([this, id] {
    return node(id).description.value_or("");
  });
  o->registerProperty("Parent").onInterface(kAccessible).withGetter([this, id] {
    const std::optional<std::uint64_t> p = tree_.parent(id);
    return p ? ref(*p) : app_ref();
  });
  o->registerProperty("ChildCount").onInterface(kAccessible).withGetter([this, id] {
    return static_cast<std::int32_t>(tree_.visible_children(id).size());
  });
  o->registerProperty("Locale").onInterface(kAccessible).withGetter([] { return std::string(); });
  o->registerProperty("AccessibleId").onInterface(kAccessible).withGetter([this, id] {
    return node(id).key.value_or("");
  });
  o->registerMethod("GetChildAtIndex").onInterface(kAccessible).implementedAs([this, id](std::int32_t i) {
    const std::vector<std::uint64_t> children = tree_.visible_children(id);
    if (i < 0 || static_cast<std::size_t>(i) >= children.size()) invalid_args("no child at that index");
    return ref(children[static_cast<std::size_t>(i)]);
  });
  o->registerMethod("GetChildren").onInterface(kAccessible).implementedAs([this, id] {
    std::vector<Ref> out;
    for (const std::uint64_t c : tree_.visible_children(id)) out.push_back(ref(c));
    return out;
  });
  o->registerMethod("GetIndexInParent").onInterface(kAccessible).implementedAs([this, id] {
    static_cast<void>(node(id));
    return index_in_parent(id);
  });
  o->registerMethod("GetRelationSet").onInterface(kAccessible).implementedAs([] { return Relations{}; });
  o->registerMethod("GetRole").onInterface(kAccessible).implementedAs([this, id] {
    return static_cast<std::uint32_t>(atspi_role(node(id).role));
  });
  o->registerMethod("GetRoleName").onInterface(kAccessible).implementedAs([this, id] {
    return node::role_name(node(id).role);
  });
  o->registerMethod("GetLocalizedRoleName").onInterface(kAccessible).implementedAs([this, id] {
    return node::role_name(node(id).role);
  });
  o->registerMethod("GetState").onInterface(kAccessible).implementedAs([this, id] {
    static_cast<void>(node(id));
    return state_words(id);
  });
  o->registerMethod("GetAttributes").onInterface(kAccessible).implementedAs([this, id] {
    const node::Node& n = node(id);
    std::map<std::string, std::string> out;
    if (n.placeholder) out["placeholder-text"] = *n.placeholder;
    // The node counts levels from 0 and the attribute from 1, so level 0 is sent as "1".
    if (n.level) out["level"] = std::to_string(*n.level + 1);
    if (n.shortcut) out["keyshortcuts"] = *n.shortcut;
    return out;
  });
  o->registerMethod("GetApplication").onInterface(kAccessible).implementedAs([this] { return app_ref(); });
  o->registerMethod("GetInterfaces").onInterface(kAccessible).implementedAs([shape] { return interfaces_of(shape); });
  o->registerSignal(kEventObject, "StateChanged", "siiva{sv}");
  o->registerSignal(kEventObject, "ChildrenChanged", "siiva{sv}");
  o->registerSignal(kEventObject, "PropertyChange", "siiva{sv}");
  o->registerSignal(kEventObject, "TextChanged", "siiva{sv}");
  // Component: extents in window pixels; on the screen (coordinate type 0)
  // moved by the window's place when it is known. On the screen the window
  // itself is its whole frame, decorations included, when that is known.
  const auto extents = [this, id](std::uint32_t coordinates) {
    static_cast<void>(node(id));
    // This has to come before the general case, which would give the inner area. With outer {90,
    // 70, 820, 640} and origin {100, 100}, the window is reported at 90, 70, while a child at 5, 5
    // in the window is reported at 105, 105.
    if (coordinates == 0 && id == tree_.root() && frame_.outer) {
      const auto& [x, y, width, height] = *frame_.outer;
      return Extents{.x = x, .y = y, .width = width, .height = height};
    }
    return on_screen(frame_, tree_.extents(id).value_or(Extents{}), coordinates);
  };
  o->registerMethod("GetExtents").onInterface(kComponent).implementedAs([extents](std::uint32_t coordinates) {
    const Extents e = extents(coordinates);
    return Int4(e.x, e.y, e.width, e.height);
  });
  o->registerMethod("GetPosition").onInterface(kComponent).implementedAs([extents](std::uint32_t coordinates) {
    const Extents e = extents(coordinates);
    return std::tuple<std::int32_t, std::int32_t>(e.x, e.y);
  });
  o->registerMethod("GetSize").onInterface(kComponent).implementedAs([this, id] {
    static_cast<void>(node(id));
    const Extents e = tree_.extents(id).value_or(Extents{});
    return std::tuple<std::int32_t, std::int32_t>(e.width, e.height);
  });
  o->registerMethod("Contains").onInterface(kComponent).implementedAs([extents](std::int32_t x, std::int32_t y,
                                                                            std::uint32_t coordinates) {
    return box_holds(extents(coordinates), x, y);
  });
  o->registerMethod("GetAccessibleAtPoint")
      .onInterface(kComponent)
      .implementedAs([this, id](std::int32_t x, std::int32_t y, std::uint32_t coordinates) {
        // The tree is searched in window pixels, so the client's point is converted first. No hit
        // is an ordinary answer, a null reference and not an error.
        const auto [wx, wy] = in_window(tree_, frame_, id, x, y, coordinates);
        const std::optional<std::uint64_t> hit = tree_.at_point(id, wx, wy);
        return hit ? ref(*hit) : Ref(std::string(), sdbus::ObjectPath(kNullPath));
      });
  o->registerMethod("GetLayer").onInterface(kComponent).implementedAs([] { return std::uint32_t{3}; });  // widget
  o->registerMethod("GrabFocus").onInterface(kComponent).implementedAs([this, id] {
    return ask(actions::Kind::focus, id);
  });
  o->registerMethod("ScrollTo").onInterface(kComponent).implementedAs([this, id](std::uint32_t) {
    return ask(actions::Kind::scroll_into_view, id);
  });
  // Action, only where the node has actions to offer.
  if (shape.action) register_actions(*o, id);
  if (shape.text) register_text(*o, id);
  if (shape.editable) {
    o->registerMethod("SetTextContents").onInterface(kEditableText).implementedAs([this, id](std::string value) {
      // Sent as a string, where CurrentValue sends a number under the same kind. The two never
      // meet on one node, because sync sets editable only when there is no numeric value.
      return ask(actions::Kind::set_value, id, std::move(value));
    });
  }
  if (shape.value) register_value(*o, id);
  o->finishRegistration();
  return o;
}

void Objects::register_actions(sdbus::IObject& object, std::uint64_t id) {
  sdbus::IObject* const o = &object;
  o->registerProperty("NActions").onInterface(kAction).withGetter([this, id] {
    return static_cast<std::int32_t>(offered_by(node(id)).size());
  });
  // Resolves the index against the node's actions of the moment, so an index learned before an
  // update may now be out of range or name another action.
  const auto action_at = [this, id](std::int32_t i) {
    const std::vector<OfferedAction> list = offered_by(node(id));
    if (i < 0 || static_cast<std::size_t>(i) >= list.size()) invalid_args("no action at that index");
    return list[static_cast<std::size_t>(i)];
  };
  o->registerMethod("GetName").onInterface(kAction).implementedAs([action_at](std::int32_t i) {
    return std::string(action_at(i).name);
  });
  o->registerMethod("GetLocalizedName").onInterface(kAction).implementedAs([action_at](std::int32_t i) {
    return std::string(action_at(i).name);
  });
  o->registerMethod("GetDescription").onInterface(kAction).implementedAs([action_at](std::int32_t i) {
    return std::string(action_at(i).name);
  });
  o->registerMethod("GetKeyBinding").onInterface(kAction).implementedAs([action_at](std::int32_t i) {
    // Called for its range check alone: a wrong index is an error even though no binding is
    // offered.
    static_cast<void>(action_at(i));
    return std::string();
  });
  o->registerMethod("GetActions").onInterface(kAction).implementedAs([this, id] {
    std::vector<ActionEntry> out;
    for (const OfferedAction& a : offered_by(node(id))) out.emplace_back(std::string(a.name), std::string(a.name), "");
    return out;
  });
  o->registerMethod("DoAction").onInterface(kAction).implementedAs([this, id, action_at](std::int32_t i) {
    return ask(action_at(i).kind, id);
  });
}

// Offsets here count characters, while the text is UTF-8 bytes; calls.h and the tree's offset
// functions convert. Each handler reads the text again, since an update may have changed its
// length.
void Objects::register_text(sdbus::IObject& object, std::uint64_t id) {
  sdbus::IObject* const o = &object;
  {
    const auto text_of = [this, id] {
      static_cast<void>(node(id));
      return tree_.text(id).value_or("");
    };
    o->registerProperty("CharacterCount").onInterface(kText).withGetter([text_of] {
      return static_cast<std::int32_t>(character_boundaries(text_of()).size() - 1);
    });
    o->registerProperty("CaretOffset").onInterface(kText).withGetter([this, id] {
      return tree_.caret(id).value_or(-1);
    });
    o->registerMethod("GetText").onInterface(kText).implementedAs([text_of](std::int32_t start, std::int32_t end) {
      return text_between(text_of(), start, end);
    });
    o->registerMethod("GetCharacterAtOffset").onInterface(kText).implementedAs([text_of](std::int32_t offset) {
      return character_at(text_of(), offset);
    });
    // A character's box; zeros past the end, as for any offset with no character.
    const auto character = [this, id](std::int32_t offset, std::uint32_t coordinates) {
      const std::optional<Extents> e = tree_.character_extents(id, offset);
      return e ? on_screen(frame_, *e, coordinates) : Extents{};
    };
    o->registerMethod("GetCharacterExtents")
        .onInterface(kText)
        .implementedAs([character](std::int32_t offset, std::uint32_t coordinates) {
          const Extents e = character(offset, coordinates);
          return std::tuple<std::int32_t, std::int32_t, std::int32_t, std::int32_t>(e.x, e.y, e.width, e.height);
        });
    o->registerMethod("GetRangeExtents")
        .onInterface(kText)
        .implementedAs([this, id](std::int32_t start, std::int32_t end, std::uint32_t coordinates) {
          static_cast<void>(node(id));
          const std::optional<Extents> all = range_extents(tree_, id, start, end);
          // The box is united in window pixels and moved once. With no box the zeros stay unmoved,
          // so an empty range does not look like a box at the window's corner on the screen.
          const Extents e = all ? on_screen(frame_, *all, coordinates) : Extents{};
          return std::tuple<std::int32_t, std::int32_t, std::int32_t, std::int32_t>(e.x, e.y, e.width, e.height);
        });
    o->registerMethod("GetNSelections").onInterface(kText).implementedAs([this, id] {
      const node::Node& n = node(id);
      return std::int32_t{n.text_selection && n.text_selection->anchor != n.text_selection->focus ? 1 : 0};
    });
    o->registerMethod("GetSelection").onInterface(kText).implementedAs([this, id](std::int32_t i) {
      const node::Node& n = node(id);
      if (i != 0 || !n.text_selection) invalid_args("no selection at that index");
      const std::int32_t a = tree_.offset_of(id, n.text_selection->anchor).value_or(0);
      const std::int32_t f = tree_.offset_of(id, n.text_selection->focus).value_or(0);
      // The focus lies before the anchor when text was selected backwards; the reply is put in
      // order, so anchor 7 and focus 3 give 3, 7.
      return std::tuple<std::int32_t, std::int32_t>(std::min(a, f), std::max(a, f));
    });
    const auto select = [this, id](std::int32_t anchor, std::int32_t focus) {
      const std::optional<node::TextPosition> a = tree_.position_at(id, anchor), f = tree_.position_at(id, focus);
      if (!a || !f) return false;
      return ask(actions::Kind::set_text_selection, id, node::TextSelection{.anchor = *a, .focus = *f});
    };
    o->registerMethod("SetCaretOffset").onInterface(kText).implementedAs([select](std::int32_t offset) {
      return select(offset, offset);
    });
    // Index 0 is the only selection there is; for another index the && stops before select makes a
    // request.
    o->registerMethod("SetSelection").onInterface(kText).implementedAs(
        [select](std::int32_t i, std::int32_t start, std::int32_t end) { return i == 0 && select(start, end); });
    o->registerMethod("AddSelection").onInterface(kText).implementedAs([select](std::int32_t start, std::int32_t end) {
      return select(start, end);
    });
  }
}

void Objects::register_value(sdbus::IObject& object, std::uint64_t id) {
  sdbus::IObject* const o = &object;
  {
    // Takes a pointer to the member so that the four numeric properties share one lookup; a limit
    // or step the node does not give reads as 0.
    const auto number = [this, id](std::optional<double> node::Node::*member) {
      return (node(id).*member).value_or(0.0);
    };
    o->registerProperty("MinimumValue").onInterface(kValue).withGetter([number] {
      return number(&node::Node::min_numeric_value);
    });
    o->registerProperty("MaximumValue").onInterface(kValue).withGetter([number] {
      return number(&node::Node::max_numeric_value);
    });
    o->registerProperty("MinimumIncrement").onInterface(kValue).withGetter([number] {
      return number(&node::Node::numeric_value_step);
    });
    o->registerProperty("Text").onInterface(kValue).withGetter([this, id] { return node(id).value.value_or(""); });
    // A new value is a request like any other: the runtime moves the element
    // by whole steps, and the value read back changes with the next update.
    o->registerProperty("CurrentValue")
        .onInterface(kValue)
        .withGetter([number] { return number(&node::Node::numeric_value); })
        .withSetter([this, id](const double& value) { ask(actions::Kind::set_value, id, value); });
  }
}

// Drops the objects of nodes that are gone, exports new nodes and those whose shape changed, then
// tells the cache's clients. A failed export is not caught here: the error reaches the adapter's
// loop, which then stops publishing.
void Objects::sync() {
  std::vector<std::uint64_t> gone;
  for (const auto& [id, exported] : nodes_) {
    if (tree_.find(id) == nullptr) gone.push_back(id);
  }
  for (const std::uint64_t id : gone) nodes_.erase(id);
  std::vector<std::uint64_t> added;
  for (const std::uint64_t id : tree_.ids()) {
    const node::Node& n = *tree_.find(id);
    if (n.role == node::Role::text_run) continue;  // offered through the element's text
    // A node that accepts set_value is editable text only without a numeric value: a slider at 0.5
    // gets the Value interface, a plain text field gets EditableText.
    const Shape shape{.action = !offered_by(n).empty(),
                      .text = tree_.text(id).has_value(),
                      .editable = n.has(node::Action::set_value) && !n.numeric_value,
                      .value = n.numeric_value.has_value()};
    const auto found = nodes_.find(id);
    if (found != nodes_.end() && found->second.shape == shape) continue;
    // The old object has to leave the bus before export_node puts another on the same path; the
    // assignment below would release it only afterwards.
    if (found != nodes_.end()) found->second.object.reset();  // its interfaces change: export it anew
    nodes_[id] = Exported{.object = export_node(id, shape), .shape = shape};
    added.push_back(id);
  }
  // The cache's clients hear of each node that went and each that came or
  // changed its interfaces; a signal that cannot be sent is lost.
  try {
    for (const std::uint64_t id : gone) cache_->emitSignal("RemoveAccessible").onInterface(kCache).withArguments(ref(id));
    for (const std::uint64_t id : added) {
      // Sent once all nodes are exported, so that a client that follows the parent's reference
      // finds that object already there.
      cache_->emitSignal("AddAccessible").onInterface(kCache).withArguments(cache_item(id, nodes_.at(id).shape));
    }
  } catch (const sdbus::Error&) {
  }
}

// The adapter passes the frame on each round while it publishes, so an unchanged one returns
// early. A move is only stored, as extents read frame_ when asked; a change of focus is also
// announced.
void Objects::set_frame(const Frame& frame) {
  const bool focus_changed = frame.focused != frame_.focused;
  // Stored before any return or signal: a client that reacts by asking for the state must find the
  // new one.
  frame_ = frame;
  if (!focus_changed || !tree_.has_tree()) return;
  const auto window = nodes_.find(tree_.root());
  if (window == nodes_.end()) return;
  emit({Change{.id = tree_.root(), .member = "StateChanged", .detail = "active", .detail1 = frame.focused ? 1 : 0}});
  try {
    // Takes the same five arguments as emit writes. The signal's name alone tells what happened,
    // so they hold neutral values.
    sdbus::Signal signal = window->second.object->createSignal(kEventWindow, frame.focused ? "Activate" : "Deactivate");
    signal << std::string() << std::int32_t{0} << std::int32_t{0} << sdbus::Variant(std::int32_t{0})
           << std::map<std::string, sdbus::Variant>{};
    window->second.object->emitSignal(signal);
  } catch (const sdbus::Error&) {
    // Lost like any other change signal.
  }
}

void Objects::emit(const std::vector<Change>& changes) {
  for (const Change& c : changes) {
    sdbus::IObject* object = application_.get();
    if (c.id != 0) {
      const auto found = nodes_.find(c.id);
      // A change may concern a node with no object, such as a text run; there is nothing to send
      // it from.
      if (found == nodes_.end()) continue;
      object = found->second.object.get();
    }
    // The try covers one change, so a failure does not hold back those that follow.
    try {
      sdbus::Signal signal = object->createSignal(kEventObject, c.member);
      signal << c.detail << c.detail1 << c.detail2;
      // The variant has to hold something: a child's reference first, else the text, else a 0 that
      // fills the place. The reference is built from the id, so a removed child can still be
      // named.
      if (c.child) {
        signal << sdbus::Variant(ref(*c.child));
      } else if (c.text) {
        signal << sdbus::Variant(*c.text);
      } else {
        signal << sdbus::Variant(std::int32_t{0});
      }
      signal << std::map<std::string, sdbus::Variant>{};
      object->emitSignal(signal);
    } catch (const sdbus::Error&) {
      // A signal that cannot be sent is lost; clients read the tree afresh.
    }
  }
}

}  // namespace kelp::a11y::atspi

/*
 * Reads a screen reader's JSON lines into one flat list and answers look-ups over it. The tree is
 * not stored: it follows from the list's order with the window and depth of the entries, so
 * parent_of walks back from an entry's place and below walks forward. The label look-ups build on
 * those two walks and on a fixed set of roles. They hand out pointers into the Screenful's own
 * list, which are valid no longer than that Screenful.
 */
#include "main/journeys/testing/accessibles.h"

#include <algorithm>

#include "json/reader.h"
#include "json/value.h"

namespace talvo::journeys::testing {
namespace {

// The pointer leads into `o`, so the parsed document must outlive its use.
const json::Value* member(const json::Value::Object& o, const char* name) {
  const auto at = o.find(name);
  return at == o.end() ? nullptr : &at->second;
}

std::string text_member(const json::Value::Object& o, const char* name) {
  const json::Value* v = member(o, name);
  return v != nullptr && v->as_string() ? *v->as_string() : std::string();
}

int int_member(const json::Value::Object& o, const char* name) {
  const json::Value* v = member(o, name);
  return v != nullptr ? static_cast<int>(v->as_f64().value_or(0)) : 0;
}

// Drops a line only when it is not a JSON object; a member that is missing or of the wrong type
// falls back to its default.
std::optional<Accessible> parse_line(const std::string& line) {
  auto parsed = json::read_document(line, [](json::Reader& r) { return json::Value::from_json(r); });
  if (!parsed || !parsed->as_object()) return std::nullopt;
  const json::Value::Object& o = *parsed->as_object();
  Accessible a{.window = int_member(o, "window"),
               .depth = int_member(o, "depth"),
               .key = text_member(o, "key"),
               .role = text_member(o, "role"),
               .name = text_member(o, "name")};
  if (const json::Value* states = member(o, "states"); states != nullptr && states->as_array()) {
    for (const json::Value& s : *states->as_array()) {
      if (s.as_string()) a.states.insert(*s.as_string());
    }
  }
  // Without exactly four entries the extents stay zero, which empty() reports.
  if (const json::Value* e = member(o, "extents"); e != nullptr && e->as_array() && e->as_array()->size() == 4) {
    const json::Value::Array& v = *e->as_array();
    a.extents = {.x = static_cast<int>(v[0].as_f64().value_or(0)),
                 .y = static_cast<int>(v[1].as_f64().value_or(0)),
                 .width = static_cast<int>(v[2].as_f64().value_or(0)),
                 .height = static_cast<int>(v[3].as_f64().value_or(0))};
  }
  // `text` stays unset when the member is absent; showing and control can then match the
  // accessible by its name alone.
  if (member(o, "text") != nullptr) a.text = text_member(o, "text");
  if (const json::Value* value = member(o, "value"); value != nullptr && value->as_array()) {
    a.value.emplace();
    // An entry that gives no number keeps its place as -1, so the ones after it stay at their
    // index.
    for (const json::Value& v : *value->as_array()) a.value->push_back(v.as_f64().value_or(-1));
  }
  return a;
}

// Roles a press acts on: what a user aims at when a text labels it (fields
// take the press that puts the keys in them).
bool pressable(const Accessible& a) {
  static const std::set<std::string> roles = {"push button", "toggle button", "page tab", "option", "list item",
                                              "menu item", "check box", "radio button", "check menu item",
                                              "radio menu item", "combo box", "link", "switch", "entry", "text"};
  return roles.contains(a.role);
}

}  // namespace

Screenful Screenful::parse(const std::vector<std::string>& lines) {
  std::vector<Accessible> all;
  for (const std::string& line : lines) {
    // The order of the lines must be kept, since the tree is read out of it.
    if (auto a = parse_line(line)) all.push_back(std::move(*a));
  }
  return Screenful(std::move(all));
}

// Of several accessibles with one key the first wins. An empty `key` finds the first accessible
// that has none.
const Accessible* Screenful::keyed(std::string_view key) const {
  const auto at = std::ranges::find(all_, key, &Accessible::key);
  return at == all_.end() ? nullptr : &*at;
}

const Accessible* Screenful::showing(std::string_view text) const {
  const auto at = std::ranges::find_if(all_, [&](const Accessible& a) { return a.name == text || a.text == text; });
  return at == all_.end() ? nullptr : &*at;
}

// `child` must be an element of all_ itself, not a copy, because its index comes from its address.
// The parent is the nearest earlier entry of the same window one level up: with depths 0, 1, 2, 2,
// the entry at index 3 passes index 2 and gets index 1.
const Accessible* Screenful::parent_of(const Accessible& child) const {
  const auto index = static_cast<std::size_t>(&child - all_.data());
  // The test comes before the decrement, so the walk starts just before the child and ends at
  // index 0 without the unsigned index wrapping.
  for (std::size_t i = index; i-- > 0;) {
    if (all_[i].window == child.window && all_[i].depth == child.depth - 1) return &all_[i];
  }
  return nullptr;
}

const Accessible* Screenful::control(std::string_view label) const {
  // A control keyed so, then a control named so, then anything keyed so: a
  // user clicking "Dictation" means the tab, not the Settings section keyed by
  // its heading.
  const Accessible* k = keyed(label);
  if (k != nullptr && pressable(*k)) return k;
  for (const Accessible& a : all_) {
    if (pressable(a) && a.name == label) return &a;
  }
  if (k != nullptr) return k;
  // Then a control holding a text that reads so, then the text itself.
  const Accessible* first = nullptr;
  // The climb starts at the parent, so a match is returned for itself only through `first`, once
  // no match in the list has turned out to have a pressable ancestor.
  for (const Accessible& a : all_) {
    if (a.name != label && a.text != label) continue;
    for (const Accessible* c = parent_of(a); c != nullptr; c = parent_of(*c)) {
      if (pressable(*c)) return c;
    }
    if (first == nullptr) first = &a;
  }
  return first;
}

// Widens the search one ancestor at a time. With a Copy button in two rows, the row around
// `context` is searched before the list that holds both, so its own button is found. Gives null
// when `context` is not shown.
const Accessible* Screenful::control_near(std::string_view context, std::string_view label) const {
  const Accessible* text = showing(context);
  for (const Accessible* around = text == nullptr ? nullptr : parent_of(*text); around != nullptr;
       around = parent_of(*around)) {
    for (const Accessible* a : below(*around)) {
      if (a->name != label && a->text != label) continue;
      // The climb stops short of `around`, so a pressable row does not stand in for the label
      // found inside it.
      for (const Accessible* c = a; c != nullptr && c->depth > around->depth; c = parent_of(*c)) {
        if (pressable(*c)) return c;
      }
      return a;
    }
  }
  return nullptr;
}

bool Screenful::is_control(const Accessible& a) { return pressable(a); }

std::vector<const Accessible*> Screenful::below(const Accessible& parent) const {
  std::vector<const Accessible*> out;
  // A subtree is the unbroken run of deeper entries after its parent: from the first of depths 1,
  // 2, 3, 2, 1 it takes the next three. Here too `parent` must be an element of all_.
  for (auto a = all_.begin() + (&parent - all_.data()) + 1; a != all_.end() && a->depth > parent.depth &&
                                                           a->window == parent.window;
       ++a) {
    out.push_back(&*a);
  }
  return out;
}

std::vector<std::string> Screenful::texts_below(const Accessible& parent) const {
  std::vector<std::string> out;
  for (const Accessible* a : below(parent)) {
    if (!a->shown().empty()) out.push_back(a->shown());
  }
  return out;
}

std::string Screenful::summary() const {
  std::string out;
  for (const Accessible& a : all_) {
    // Entries with neither text nor key are skipped, but what lies below them keeps its
    // indentation. A button at depth 2 reads, after four spaces: push button [copy] "Copy" at
    // 10,20 80x24.
    if (a.shown().empty() && a.key.empty()) continue;
    out += std::string(static_cast<std::size_t>(a.depth) * 2, ' ') + a.role;
    if (!a.key.empty()) out += " [" + a.key + "]";
    if (!a.shown().empty()) out += " \"" + a.shown() + "\"";
    const Extents& e = a.extents;
    out += " at " + std::to_string(e.x) + "," + std::to_string(e.y) + " " + std::to_string(e.width) + "x" +
           std::to_string(e.height) + "\n";
  }
  return out;
}

}  // namespace talvo::journeys::testing

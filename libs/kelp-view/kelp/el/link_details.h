#pragma once
// What a link of a text seldom has: a title, a tooltip and its looks in each state.
// Text elements built in code may give them; a field's links never do, and a long
// document's field writes its tens of thousands of link records again at every
// keystroke. Held apart in one shared record, they leave each link record small.

#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "kelp/el/link_style.h"

namespace kelp::el {

struct LinkDetails {
  std::optional<std::string> title;
  std::optional<std::string> tooltip;
  // How the link looks hovered; pressed (absent: as hovered); focused by the keyboard
  // (absent: as hovered, and underlined when that paints nothing).
  LinkStyle hover;
  std::optional<LinkStyle> press;
  std::optional<LinkStyle> focus;
};

// A link's details, shared by the link's copies and never changed where another holder
// sees it; empty, they read as the defaults. The strings are zero-filled when their last
// holder lets them go, as those of a secret text's links are. The counts are atomic, as
// those of the link's target are.
class SharedLinkDetails {
 public:
  SharedLinkDetails() = default;
  // Implicit, as the details it holds: links are written with plain details.
  SharedLinkDetails(LinkDetails details);  // NOLINT(google-explicit-constructor)

  const LinkDetails& operator*() const { return held_ ? held_->details : kDefaults; }
  const LinkDetails* operator->() const { return &**this; }
  // Whether details were given at all (given as all defaults, they still count).
  bool given() const { return held_ != nullptr; }
  // Whether both hold one record (or neither holds any).
  bool same(const SharedLinkDetails& other) const { return held_ == other.held_; }
  // The details to change, for a builder: written in place when this is their only
  // holder, else into a copy of their own, so no other holder sees the change.
  LinkDetails& mut();

 private:
  struct Held {
    explicit Held(LinkDetails d) : details(std::move(d)) {}
    Held(const Held&) = delete;
    Held& operator=(const Held&) = delete;
    ~Held();
    LinkDetails details;
  };
  // Made at compile time: a text's links are read by the thousand, with no guard to test.
  static const LinkDetails kDefaults;

  std::shared_ptr<Held> held_;  // null: all defaults
};

}  // namespace kelp::el

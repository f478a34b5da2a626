#pragma once
// The element value every view returns, built by chained builder calls. This
// holds the role text and the shared handler table; the layout style, paint
// properties and the other shared records join it with the element builders.

#include <cstdint>
#include <string>
#include <utility>

#include "kelp/el/handlers.h"
#include "kelp/el/rc.h"
#include "kelp/el/states.h"

namespace kelp::el {

class El {
 public:
  explicit El(std::string role) : role_(std::move(role)) {}
  static El group() { return El("group"); }

  const std::string& role() const { return role_; }

  // The table to read: the empty table when the element has none.
  const Handlers& handlers() const { return handlers_ ? *handlers_ : Handlers::empty(); }
  // The shared record itself (absent when no handler was ever set).
  const Rc<Handlers>& handlers_record() const { return handlers_; }
  // The table to change: created when absent and copied when shared, so that
  // nothing outside this element sees the change.
  Handlers& handlers_mut() { return handlers_.make_mut(); }

  // Handler builders: each takes a handler over the caller's state type, e.g.
  // `[](AppState& s, Tx& tx) {...}`, and installs it erased, releasing
  // whatever the slot held.

  // Primary press; an element whose role is "group" becomes a "button".
  template <class F>
  El on_press(F f) && {
    handlers_mut().on_press = states::erase<void(Tx&)>(std::move(f));
    if (role_ == "group") role_ = "button";
    return std::move(*this);
  }
  template <class F>
  El on_double_press(F f) && {
    handlers_mut().on_double_press = states::erase<void(Tx&)>(std::move(f));
    return std::move(*this);
  }
  template <class F>
  El on_secondary_press(F f) && {
    handlers_mut().on_secondary_press = states::erase<void(Point, Tx&)>(std::move(f));
    return std::move(*this);
  }
  template <class F>
  El on_hover_change(F f) && {
    handlers_mut().on_hover_change = states::erase<void(bool, Tx&)>(std::move(f));
    return std::move(*this);
  }
  template <class F>
  El on_drag(F f) && {
    handlers_mut().on_drag = states::erase<void(DragRecord&, Tx&)>(std::move(f));
    return std::move(*this);
  }
  // A dismissable layer; `dismiss_flag` tells the pointer dispatch how a press
  // outside it is treated.
  template <class F>
  El on_dismiss(std::uint8_t dismiss_flag, F f) && {
    handlers_mut().on_dismiss = Flagged<TxHandler>{states::erase<void(Tx&)>(std::move(f)), dismiss_flag};
    return std::move(*this);
  }

 private:
  std::string role_;
  Rc<Handlers> handlers_;
};

}  // namespace kelp::el

#pragma once
// A window runtime with one bound text field "app/field" beside a default
// button "app/ok", for the text-field tests. Handlers record into the app's
// call list.

#include <string>

#include "kelp/keys/testing/key_tree.h"

namespace kelp::fields::testing {

using keys::testing::App;
using keys::testing::KeyTree;

struct FieldSetup {
  bool single_line = true;
  bool change = true;   // has an on_change handler
  bool submit = true;   // has an on_submit handler
  bool rich = false;
  bool secure = false;  // declared secure by the view
  bool animate = true;
  bool spellcheck = false;
  bool bound = true;
};

inline el::EditState edit_of(std::string text, std::uint32_t anchor, std::uint32_t caret) {
  el::EditState s = el::EditState::from_text(text);
  s.anchor = anchor;
  s.caret = caret;
  return s;
}

inline keys::testing::Setup text_field(FieldSetup o) {
  return [o](commit::FlatNode& n) {
    el::EditField f;
    f.single_line = o.single_line ? 1 : 0;
    f.rich = o.rich ? 1 : 0;
    f.state.secure = o.secure ? 1 : 0;
    f.animate = o.animate;
    f.spellcheck = o.spellcheck;
    el::FieldCallbacks& c = f.field_callbacks;
    if (o.bound) {
      c.binding = el::states::erase<el::EditState&()>([](App& a) -> el::EditState& { return a.field; });
    }
    if (o.change) c.on_change = el::states::erase<void(el::Tx&)>([](App& a, el::Tx&) { a.calls.push_back("change"); });
    if (o.submit) c.on_submit = el::states::erase<void(el::Tx&)>([](App& a, el::Tx&) { a.calls.push_back("submit"); });
    n.edit = el::Rc<el::EditField>::make(std::move(f));
    n.role = "textbox";
  };
}

// app { ok (default button), field }, the field focused and holding `state`.
inline KeyTree field_tree(FieldSetup o, el::EditState state) {
  KeyTree t;
  const std::uint32_t app = t.add(std::nullopt, "app");
  t.add(app, "ok", [](commit::FlatNode& n) {
    keys::testing::pressable("ok")(n);
    n.interaction.make_mut().default_action = 1;
  });
  t.add(app, "field", text_field(o));
  keys::testing::app_of(t.state()).field = std::move(state);
  t.state().focused_key = "app/field";
  t.state().trace_attached = true;
  return t;
}

inline App& app(KeyTree& t) { return keys::testing::app_of(t.state()); }

}  // namespace kelp::fields::testing

// Pop-up menus on a window runtime: the queue opened one request at a time,
// anchors, the answer's errors, the built-in text-field actions and the pump.
#include "kelp/popup/queue.h"

#include <gtest/gtest.h>

#include "kelp/commit/flat_node.h"
#include "kelp/el/el.h"
#include "kelp/runtime/testing/bare_window.h"
#include "kelp/window_state/window_state.h"
#include "kelp/text/text_cx.h"

namespace kelp::popup {
namespace {

using testing::internal::CaptureStderr;
using testing::internal::GetCapturedStderr;

commit::FlatNode node(std::string path, std::optional<std::string> key, commit::Rect rect) {
  commit::FlatNode n;
  n.key_path = std::move(path);
  n.key = std::move(key);
  n.rect = rect;
  return n;
}

// push is called on an rvalue and its result is assigned back, so the menu is handed along rather
// than copied. Ids are not checked here: duplicate and empty ones get through and are refused when
// the menu is opened, which other tests rely on.
window_state::PopupMenu menu_of(std::initializer_list<const char*> ids) {
  window_state::PopupMenu m;
  for (const char* id : ids) m = std::move(m).push(window_state::MenuItem{.id = id, .title = id});
  return m;
}

struct QueueWindow {
  runtime::testing::BareWindow bare{{.text = true, .width = 320.0f, .height = 480.0f}};
  window_state::WindowState* rt = &bare.state();
  std::vector<std::string> answers;  // "name:id", "name:-" for a cancel
  std::vector<std::string> hooks;    // what the text-field hooks were asked

  QueueWindow() {
    // Two elements share the own key "name" under different parents, so a lookup by key has to
    // choose while a path tells them apart. Rects are given by their edges: {10, 20, 110, 40} is
    // 100 wide and 20 high.
    rt->nodes = {node("app", "app", {0, 0, 320, 480}), node("app/form", "form", {0, 0, 320, 200}),
                 node("app/form/name", "name", {10, 20, 110, 40}), node("app/side/name", "name", {200, 20, 300, 40})};
    rt->trace_attached = true;
    window_state::FieldHooks& h = rt->popups.field_hooks;
    // Moves the focus besides recording the call, because what a menu action does next depends on
    // which field is focused.
    h.focus_field = [this](window_state::WindowState& r, std::string_view key) {
      hooks.push_back("focus " + std::string(key));
      r.focused_key = std::string(key);
    };
    // True for whichever field has the focus, so this hook alone can't tell that the menu's own
    // field has gone.
    h.focused_field_bound = [](window_state::WindowState& r) { return r.focused_key.has_value(); };
    h.command_key = [this](window_state::WindowState&, char code, runtime::Tx&) { hooks.push_back(std::string("key ") + code); };
    h.replace_range = [this](window_state::WindowState&, std::size_t a, std::size_t b, std::string_view text, runtime::Tx&) {
      hooks.push_back("replace " + std::to_string(a) + "-" + std::to_string(b) + " " + std::string(text));
    };
    h.learn_spelling = [this](std::string_view word) { hooks.push_back("learn " + std::string(word)); };
  }

  // Passing `field` makes the request a text field's menu, with the built-in actions; without it a
  // pick just reaches the callback.
  void queue(window_state::PopupMenu menu, window_state::PopupAnchor anchor, std::string name, std::optional<window_state::FieldMenuContext> field = {}) {
    rt->popups.queue.push_back(std::make_unique<window_state::PopupRequest>(
        std::move(menu), std::move(anchor),
        [this, name](const el::HandlerStates&, std::optional<std::string_view> id, runtime::Tx&) {
          answers.push_back(name + ":" + (id ? std::string(*id) : "-"));
        },
        std::move(field)));
  }
};

TEST(PopupQueue, OpensOneRequestAtATimeInOrder) {
  QueueWindow w;
  w.queue(menu_of({"a"}), window_state::PointAnchor{1, 2}, "first");
  w.queue(menu_of({"b"}), window_state::PointAnchor{3, 4}, "second");
  const OpenOutcome first = open_menu(*w.rt);
  ASSERT_TRUE(std::holds_alternative<window_state::OpenPopup>(first));
  EXPECT_EQ(std::get<window_state::OpenPopup>(first).x, 1);
  // The second request has to wait while the first menu is unanswered, even though it is already
  // queued.
  EXPECT_TRUE(std::holds_alternative<NothingToOpen>(open_menu(*w.rt)));
  ASSERT_TRUE(apply_result(*w.rt, "a"));
  ASSERT_TRUE(std::holds_alternative<window_state::OpenPopup>(open_menu(*w.rt)));
  // No id means the menu was cancelled. This frees the slot just as a pick does.
  ASSERT_TRUE(apply_result(*w.rt, std::nullopt));
  EXPECT_EQ(w.answers, (std::vector<std::string>{"first:a", "second:-"}));
  EXPECT_EQ(w.rt->interaction_log.lines(), (std::vector<std::string>{"popup-menu:open", "popup-menu:pick:a",
                                                                     "popup-menu:open", "popup-menu:cancel"}));
  EXPECT_TRUE(std::holds_alternative<NothingToOpen>(open_menu(*w.rt)));
  EXPECT_FALSE(w.rt->popups.open);
}

TEST(PopupQueue, Anchors) {
  struct Case {
    const char* name;
    window_state::PopupAnchor anchor;
    std::optional<window_state::AnchorRect> rect;  // none: the open fails
  };
  // A point becomes a rect of zero size, and an element's edges become position and size: {200,
  // 20, 300, 40} gives {200, 20, 100, 20}. "ide/name" is a textual ending of "app/side/name", but
  // it starts in the middle of a segment and so doesn't match.
  const std::vector<Case> cases = {
      {"a point", window_state::PointAnchor{7, 8}, window_state::AnchorRect{7, 8, 0, 0}},
      {"an own key matches wherever it is, first in document order", window_state::KeyAnchor{"name"}, window_state::AnchorRect{10, 20, 100, 20}},
      {"a path", window_state::KeyAnchor{"app/side/name"}, window_state::AnchorRect{200, 20, 100, 20}},
      {"the end of a path after a slash", window_state::KeyAnchor{"side/name"}, window_state::AnchorRect{200, 20, 100, 20}},
      {"an end that does not start at a slash", window_state::KeyAnchor{"ide/name"}, std::nullopt},
      {"no such element", window_state::KeyAnchor{"nowhere"}, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    QueueWindow w;
    w.queue(menu_of({"a"}), c.anchor, "m");
    CaptureStderr();
    const OpenOutcome out = open_menu(*w.rt);
    const std::string err = GetCapturedStderr();
    // Open even when opening failed: the request keeps the slot until it is answered, so the
    // caller has to cancel it before the next menu can open.
    EXPECT_TRUE(w.rt->popups.open);
    if (c.rect) {
      ASSERT_TRUE(std::holds_alternative<window_state::OpenPopup>(out));
      EXPECT_EQ(std::get<window_state::OpenPopup>(out).anchor, *c.rect);
      EXPECT_EQ(err, "");
    } else {
      EXPECT_TRUE(std::holds_alternative<OpenFailed>(out));
      // The failing cases all use a KeyAnchor; std::get would throw for a point.
      const std::string key = std::get<window_state::KeyAnchor>(c.anchor).key;
      EXPECT_EQ(err, "kelp: pop-up menu: no element keyed \"" + key + "\" to anchor to\n");
    }
  }
}

TEST(PopupQueue, AValidationErrorIsReportedBeforeAnAnchorError) {
  QueueWindow w;
  // This request has two faults, a repeated id and an unknown anchor. One message is expected,
  // which fixes the order of the checks.
  w.queue(menu_of({"cut", "cut"}), window_state::KeyAnchor{"nowhere"}, "m");
  CaptureStderr();
  EXPECT_TRUE(std::holds_alternative<OpenFailed>(open_menu(*w.rt)));
  EXPECT_EQ(GetCapturedStderr(), "kelp: pop-up menu: duplicate item id \"cut\"\n");
}

TEST(PopupQueue, AnswersThatFailChangeNothing) {
  QueueWindow w;
  // Without an open menu the answer is an error, not a silent no-op.
  EXPECT_EQ(apply_result(*w.rt, "a").error().message(), "no pop-up menu is open");
  window_state::PopupMenu menu = menu_of({"a"});
  menu = std::move(menu).push(window_state::MenuItem{.id = "off", .title = "Off", .enabled = false});
  // The submenu is held through a shared pointer to const, so its items are fixed once it is
  // attached.
  menu = std::move(menu).push(window_state::Submenu{.title = "More", .menu = std::make_shared<const window_state::PopupMenu>(menu_of({"deep"}))});
  w.queue(std::move(menu), window_state::PointAnchor{}, "m");
  ASSERT_TRUE(std::holds_alternative<window_state::OpenPopup>(open_menu(*w.rt)));
  EXPECT_EQ(apply_result(*w.rt, "zz").error().message(), "the pop-up menu has no item \"zz\"");
  EXPECT_EQ(apply_result(*w.rt, "off").error().message(), "pop-up menu item \"off\" is disabled");
  EXPECT_TRUE(w.rt->popups.open);
  // An open request stays in the queue until an answer is accepted. A refused answer therefore
  // leaves the menu open and a later one can still succeed, as "deep" does below.
  EXPECT_EQ(w.rt->popups.queue.size(), 1u);
  EXPECT_TRUE(w.answers.empty());
  EXPECT_TRUE(apply_result(*w.rt, "deep"));  // an item of a submenu
  EXPECT_EQ(w.answers, std::vector<std::string>{"m:deep"});
}

TEST(PopupQueue, BuiltInTextFieldActions) {
  struct Case {
    const char* name;
    std::optional<std::string> pick;  // none: cancel
    // The exact hook calls in order. An entry with just the focus call means that the id led to no
    // further hook.
    std::vector<std::string> hooks;
    bool paste = false;
    // Empty when the handler must not be called at all, which differs from being called with
    // false.
    std::optional<bool> spellcheck;  // the value the handler got
    window_state::Spellcheck offered = window_state::Spellcheck::Off;
    std::string key = "app/form/name";
  };
  // Guesses count from 0 in {"the", "ten"}: "suggestion-1" puts "ten" over 4-7, and "suggestion-2"
  // is past the end. The index may carry a plus but not a minus, and it can't be left out. Fixed
  // names must match whole, so "cutting" is not "cut".
  const std::vector<Case> cases = {
      {"cut", "cut", {"focus app/form/name", "key x"}},
      {"copy", "copy", {"focus app/form/name", "key c"}},
      {"select all", "select-all", {"focus app/form/name", "key a"}},
      {"paste", "paste", {"focus app/form/name"}, true},
      {"spell checking turned on", "spellcheck", {"focus app/form/name"}, false, true},
      {"spell checking not offered", "spellcheck", {"focus app/form/name"}, false, std::nullopt, window_state::Spellcheck::NotOffered},
      {"learn the word", "learn-spelling", {"focus app/form/name", "learn teh"}},
      {"a guess", "suggestion-1", {"focus app/form/name", "replace 4-7 ten"}},
      {"a guess with a plus", "suggestion-+0", {"focus app/form/name", "replace 4-7 the"}},
      {"an index past the guesses", "suggestion-2", {"focus app/form/name"}},
      {"no index", "suggestion-", {"focus app/form/name"}},
      {"a minus", "suggestion--1", {"focus app/form/name"}},
      {"a longer name", "cutting", {"focus app/form/name"}},
      {"a cancel never acts", std::nullopt, {}},
      // The field went away while the menu was open: nothing acts on the
      // field that happens to hold the focus instead.
      {"a field no longer live", "cut", {}, false, std::nullopt, window_state::Spellcheck::Off, "app/gone"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    QueueWindow w;
    // The focus starts on another field. The expected focus call shows that an action goes to the
    // menu's own field first, and the "app/gone" case shows that this field is left alone.
    w.rt->focused_key = "app/side/name";
    std::optional<bool> spell;
    window_state::FieldMenuContext field{.key = c.key,
                           .guesses = {"the", "ten"},
                           .word_start = 4,
                           .word_end = 7,
                           .word = "teh",
                           .spellcheck = c.offered,
                           .spellcheck_handler = el::BoolTxHandler(
                               [&](const el::HandlerStates&, bool on, el::Tx&) { spell = on; })};
    // The malformed ids are real items here. An id the menu lacks is refused by apply_result and
    // would never get as far as the built-in actions.
    window_state::PopupMenu menu = menu_of({"cut", "copy", "select-all", "paste", "spellcheck", "learn-spelling", "suggestion-1",
                              "suggestion-+0", "suggestion-2", "suggestion-", "suggestion--1", "cutting"});
    w.queue(std::move(menu), window_state::PointAnchor{}, "m", std::move(field));
    ASSERT_TRUE(std::holds_alternative<window_state::OpenPopup>(open_menu(*w.rt)));
    ASSERT_TRUE(apply_result(*w.rt, c.pick));
    EXPECT_EQ(w.hooks, c.hooks);
    // Pasting goes through no hook: it leaves a request on the window's input that carries the
    // field's key.
    EXPECT_EQ(w.rt->input.paste_request.has_value(), c.paste);
    if (c.paste) {
      EXPECT_EQ(*w.rt->input.paste_request, std::optional<std::string>("app/form/name"));
    }
    EXPECT_EQ(spell, c.spellcheck);
    // The request's own callback hears the pick in every case, including those where no built-in
    // action follows.
    EXPECT_EQ(w.answers, std::vector<std::string>{"m:" + c.pick.value_or("-")});
  }
}

TEST(PopupQueue, PumpCancelsMenusThatFailAndLeavesTheNextOpen) {
  QueueWindow w;
  w.queue(menu_of({"a"}), window_state::KeyAnchor{"nowhere"}, "first");
  // An empty id is accepted while the menu is built and fails when it is opened, so this request
  // reaches the pump as a second kind of failure.
  w.queue(menu_of({""}), window_state::PointAnchor{}, "second");
  w.queue(menu_of({"c"}), window_state::PointAnchor{}, "third");
  CaptureStderr();
  // The pump cancels each menu that can't open and goes on to the next, stopping at the first that
  // does open. "third" is then the open request and the one entry left in the queue.
  pump(*w.rt);
  EXPECT_EQ(GetCapturedStderr(),
            "kelp: pop-up menu: no element keyed \"nowhere\" to anchor to\nkelp: pop-up menu: an item has an empty id\n");
  EXPECT_EQ(w.answers, (std::vector<std::string>{"first:-", "second:-"}));
  EXPECT_TRUE(w.rt->popups.open);
  EXPECT_EQ(w.rt->popups.queue.size(), 1u);
}

TEST(PopupQueue, MenusAskedForByACallbackQueueBehindTheWaitingOnes) {
  QueueWindow w;
  // Pushed by hand instead of through w.queue, because this callback needs the transaction to ask
  // for another menu.
  w.rt->popups.queue.push_back(std::make_unique<window_state::PopupRequest>(
      menu_of({"a"}), window_state::PointAnchor{},
      [&](const el::HandlerStates&, std::optional<std::string_view>, runtime::Tx& tx) {
        // The new menu goes into the transaction, not straight into the window's queue. It is
        // appended when the answer has been applied.
        tx.menus.push_back(std::make_shared<window_state::PopupRequest>(
            menu_of({"c"}), window_state::PointAnchor{},
            [&](const el::HandlerStates&, std::optional<std::string_view>, runtime::Tx&) { w.answers.push_back("c"); }));
      }));
  w.queue(menu_of({"b"}), window_state::PointAnchor{}, "waiting");
  ASSERT_TRUE(std::holds_alternative<window_state::OpenPopup>(open_menu(*w.rt)));
  ASSERT_TRUE(apply_result(*w.rt, std::nullopt));
  // The answered request is gone, leaving "waiting" in front and the new menu "c" behind it.
  ASSERT_EQ(w.rt->popups.queue.size(), 2u);
  ASSERT_TRUE(std::holds_alternative<window_state::OpenPopup>(open_menu(*w.rt)));
  ASSERT_TRUE(apply_result(*w.rt, std::nullopt));
  ASSERT_TRUE(std::holds_alternative<window_state::OpenPopup>(open_menu(*w.rt)));
  ASSERT_TRUE(apply_result(*w.rt, std::nullopt));
  EXPECT_EQ(w.answers, (std::vector<std::string>{"waiting:-", "c"}));
}

}  // namespace
}  // namespace kelp::popup

// Windows that close, hide and come back in a --desktop run, and the
// windows that scripted menu and dialog answers reach: a handler's
// close hides a window that hides on close and ends one that does not, the
// key window moves to the one left on top, and a scripted reopen brings back
// the window hidden last unless a handler or the application takes it. Read
// back through the element tree's "windows" array.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "base/testing/temp_dir.h"
#include "json/reader.h"
#include "json/value.h"
#include "kelp/app/app.h"
#include "kelp/app/keyed_window.h"
#include "kelp/el/el.h"
#include "kelp/pixels/testing/golden_image.h"
#include "kelp/window_state/popup_state.h"
#include "kelp/windows/window/host.h"

namespace kelp::desktop::commands {
namespace {

struct Pad {};

// Asks for a menu again whenever its menu is answered.
void ask_for_menu_forever(runtime::Tx& tx) {
  // Nothing recurses at once: the handler runs when this menu is answered, a cancel included, and
  // queues one new request in the transaction of that answer. So however often the menus are
  // answered, one is still left.
  tx.menus.push_back(std::make_shared<window_state::PopupRequest>(
      window_state::PopupMenu{}.push(window_state::MenuItem{.id = "a", .title = "A"}), window_state::PointAnchor{},
      [](const el::HandlerStates&, std::optional<std::string_view>, runtime::Tx& again) { ask_for_menu_forever(again); }));
}

// A close button, a button that opens a menu which never stops asking and
// closes the window in the same press, and one that asks the application to
// show its main window.
el::El pad_view(std::string key, windows::AppHandle main_app) {
  // Three buttons 40 points high fill the column's 120, so each has a spot of its own to press.
  // Their keys end in the window's key, which lets a script name one button on the whole desktop,
  // such as "close-notes".
  return el::El::column()
      .key("pad-" + key)
      .size(200, 120)
      .background({0.9f, 0.9f, 0.9f, 1})
      .child(el::El()
                 .key("close-" + key)
                 .size(60, 40)
                 .background({0.8f, 0.2f, 0.2f, 1})
                 .interaction_flag(true)
                 .on_press([](Pad&, el::Tx& tx) { tx.close_window(); }))
      .child(el::El()
                 .key("menu-" + key)
                 .size(60, 40)
                 .background({0.2f, 0.2f, 0.8f, 1})
                 .interaction_flag(true)
                 .on_press([](Pad&, el::Tx& tx) {
                   // The request is queued before the close, so the window goes away with a menu
                   // still waiting for its answer.
                   ask_for_menu_forever(tx);
                   tx.close_window();
                 }))
      .child(el::El()
                 .key("show-main-" + key)
                 .size(60, 40)
                 .background({0.2f, 0.7f, 0.2f, 1})
                 .interaction_flag(true)
                 .on_press([main_app](Pad&, el::Tx&) { main_app.activate(); }));
}

struct PadOptions {
  // Copies of this handle go into the view and the close callback. The caller also puts it in the
  // main spec's handle, so that activate() and clear() act on the application being run.
  windows::AppHandle main_app;
  // False makes a close final: the window is gone and a reopen does not bring it back.
  bool hide_on_close = true;
  bool takes_reopen = false;  // its reopen handler takes every reopen
  bool cancels_close = false;  // its close callback cancels the close through the handle
};

app::AppSpec pad_spec(const std::string& key, float x, PadOptions options) {
  // The key is copied into the lambda, since `key` is a reference and the view runs after this
  // function has returned.
  app::AppSpec spec{.title = key,
                    .view = [key, main_app = options.main_app](el::StateRef) { return pad_view(key, main_app); },
                    .initial_state = [] { return runtime::app_state(Pad{}); },
                    .geometry = {.width = 200,
                                 .height = 120,
                                 .placement = displays::Placement{
                                     .position = displays::FrameIn{.x = x, .y = 20, .width = 200, .height = 120}}}};
  // `options` is captured by value because this runs after `pad_spec` has returned.
  spec.platform_window = [options](windows::WindowSpec& w) {
    w.hide_on_close = options.hide_on_close;
    // Returning true says the handler took the reopen, so the run shows no window by itself.
    if (options.takes_reopen)
      w.on_activate = el::SharedFn<bool(el::HS, bool, el::Tx&)>([](el::HS, bool, el::Tx&) { return true; });
    // Clearing the handle from inside the close callback is what cancels the close; the window
    // then stays shown instead of hiding.
    if (options.cancels_close)
      w.on_close = el::TxHandler([app = options.main_app](const el::HandlerStates&, el::Tx&) { app.clear(); });
  };
  return spec;
}

// "main" and "notes" hide on close; "scratch" closes for good.
app::AppSpec three_pads(bool app_takes_reopen = false, bool main_takes_reopen = false) {
  const windows::AppHandle main_app;
  app::AppSpec spec = pad_spec("main", 20, {.main_app = main_app, .takes_reopen = main_takes_reopen});
  spec.handle = main_app;
  spec.desktop_flag = app_takes_reopen;
  // The order sets the stack at the start: main at the bottom, scratch on top with the keys. The
  // left edges 20, 240 and 460 leave 20 points between pads 200 wide, so no pad covers a button of
  // another.
  for (const auto& [key, x, hides] : {std::tuple{"notes", 240.0f, true}, std::tuple{"scratch", 460.0f, false}}) {
    app::WindowSpec window =
        app::WindowSpec::keyed(key, pad_spec(key, x, {.main_app = main_app, .hide_on_close = hides}));
    // The keyed window is given the pad's placement too. This has to come before `window` is moved
    // from on the next line.
    window.geometry = window.app.geometry;
    spec.windows.push_back(std::make_unique<app::KeyedWindow>(std::move(window), true));
  }
  return spec;
}

struct Shown {
  std::map<std::string, bool> visible;
  std::string focused;  // none: ""
};

// Runs the script and reads every window's visibility and the focused one
// from the tree at `at` seconds.
Shown run_desktop(app::AppSpec spec, const std::string& script, double at, std::string* err = nullptr) {
  const base::testing::TempDir dir("desktop-commands");
  pixels::RgbaImage backdrop{.width = 700, .height = 200};
  backdrop.pixels.assign(std::size_t{700} * 200 * 4, 90);
  EXPECT_TRUE(pixels::testing::write_png(dir.path() / "backdrop.png", backdrop));
  std::ofstream(dir.path() / "script.json") << script;
  tooling::ToolingArgs options;
  options.desktop = (dir.path() / "backdrop.png").string();
  options.script = (dir.path() / "script.json").string();
  options.tree = (dir.path() / "tree.json").string();
  options.scale = 1;
  // Has to lie after the script's last event, or the tree shows the desktop before that event took
  // effect.
  options.at = tooling::TimeRef{.seconds = at};
  ::testing::internal::CaptureStdout();
  ::testing::internal::CaptureStderr();
  const auto ran = app::App::run(std::move(spec), options);
  const std::string stderr_text = ::testing::internal::GetCapturedStderr();
  (void)::testing::internal::GetCapturedStdout();
  if (err) *err = stderr_text;
  EXPECT_TRUE(ran) << stderr_text;
  std::ifstream in(dir.path() / "tree.json");
  const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  const auto tree = json::read_document(text, [](json::Reader& r) { return json::Value::from_json(r); });
  Shown shown;
  if (!tree) {
    // ADD_FAILURE and a return stand in for ASSERT_TRUE, which needs a function that returns void.
    // The result is then empty: no windows, no focus.
    ADD_FAILURE() << "no tree: " << stderr_text;
    return shown;
  }
  for (const json::Value& w : *tree->as_object()->at("windows").as_array()) {
    const json::Value::Object& o = *w.as_object();
    shown.visible[*o.at("key").as_string()] = *o.at("visible").as_bool();
    if (*o.at("focused").as_bool()) shown.focused = *o.at("key").as_string();
  }
  return shown;
}

using Visible = std::map<std::string, bool>;

// Scripts press buttons by key, and a press raises and focuses its window before the button acts.
// So after "close-main" the stack is notes, scratch, main; main hides, and the keys go to scratch,
// the highest one left, although notes is open too.
TEST(DesktopWindowCommands, ClosingHidesOrEndsAWindowAndReopenShowsTheOneHiddenLast) {
  const struct {
    const char* name;
    const char* script;
    Visible visible;
    const char* focused;
  } cases[] = {
      {"nothing asked: the top window has the keys", "[]", {{"main", true}, {"notes", true}, {"scratch", true}},
       "scratch"},
      {"a window that closes hands the keys to the top one left", R"([{"t":0.1,"key":"close-scratch"}])",
       {{"main", true}, {"notes", true}, {"scratch", false}}, "notes"},
      {"reopen while a window shows changes nothing", R"([{"t":0.1,"key":"close-main"},{"t":0.3,"reopen":true}])",
       {{"main", false}, {"notes", true}, {"scratch", true}}, "scratch"},
      {"main hidden last comes back",
       R"([{"t":0.1,"key":"close-scratch"},{"t":0.25,"key":"close-notes"},{"t":0.4,"key":"close-main"},
           {"t":0.55,"reopen":true}])",
       {{"main", true}, {"notes", false}, {"scratch", false}}, "main"},
      {"notes hidden last comes back",
       R"([{"t":0.1,"key":"close-scratch"},{"t":0.25,"key":"close-main"},{"t":0.4,"key":"close-notes"},
           {"t":0.55,"reopen":true}])",
       {{"main", false}, {"notes", true}, {"scratch", false}}, "notes"},
      {"the application shows its hidden main window and gives it the keys",
       R"([{"t":0.1,"key":"close-main"},{"t":0.25,"key":"show-main-notes"}])",
       {{"main", true}, {"notes", true}, {"scratch", true}}, "main"},
      {"the application raises its shown main window and gives it the keys",
       R"([{"t":0.1,"key":"show-main-scratch"}])", {{"main", true}, {"notes", true}, {"scratch", true}}, "main"},
      {"a window that closed for good after them does not",
       R"([{"t":0.1,"key":"close-main"},{"t":0.25,"key":"close-notes"},{"t":0.4,"key":"close-scratch"},
           {"t":0.55,"reopen":true}])",
       {{"main", false}, {"notes", true}, {"scratch", false}}, "notes"},
  };
  // Each case gets new specs and a run of its own. The read at 0.8 comes after the last reopen at
  // 0.55.
  for (const auto& c : cases) {
    const Shown shown = run_desktop(three_pads(), c.script, 0.8);
    EXPECT_EQ(shown.visible, c.visible) << c.name;
    EXPECT_EQ(shown.focused, c.focused) << c.name;
  }
}

TEST(DesktopWindowCommands, AWindowWhoseApplicationCancelsTheCloseStaysShown) {
  // The run without the cancel is the control: there main hides, which shows that the press does
  // reach the close. `cancels` is thus also the expected visibility.
  for (const bool cancels : {false, true}) {
    const windows::AppHandle main_app;
    app::AppSpec spec = pad_spec("main", 20, {.main_app = main_app, .cancels_close = cancels});
    spec.handle = main_app;
    const Shown shown = run_desktop(std::move(spec), R"([{"t":0.1,"key":"close-main"}])", 0.5);
    EXPECT_EQ(shown.visible, (Visible{{"main", cancels}})) << cancels;
  }
}

// All three windows are gone before the reopen, main last, so without a taker main comes back.
// Each of the other two cases has one taker, either the application or main's handler.
TEST(DesktopWindowCommands, AReopenTakenByAHandlerOrTheApplicationShowsNothing) {
  const char* script =
      R"([{"t":0.1,"key":"close-scratch"},{"t":0.25,"key":"close-notes"},{"t":0.4,"key":"close-main"},
          {"t":0.55,"reopen":true}])";
  const struct {
    const char* name;
    bool app_takes, main_takes;
    bool main_back;
  } cases[] = {{"nobody takes it", false, false, true},
               {"the application takes it", true, false, false},
               {"main's handler takes it", false, true, false}};
  for (const auto& c : cases) {
    const Shown shown = run_desktop(three_pads(c.app_takes, c.main_takes), script, 0.8);
    EXPECT_EQ(shown.visible.at("main"), c.main_back) << c.name;
    // With a taker no window is left that can have the keys: scratch has closed, the other two are
    // hidden.
    EXPECT_EQ(shown.focused, c.main_back ? "main" : "") << c.name;
  }
}

// A window that goes away while its menu callbacks keep asking cuts them off
// once; it comes back usable and can be hidden again.
TEST(DesktopWindowCommands, MenusThatKeepAskingAreDroppedOnceWhenTheirWindowHides) {
  std::string err;
  // Main goes at 0.4 with its endless menu, returns at 0.55 and is closed at 0.7 by its plain
  // button, which asks for no menu. The second close must work and add no second warning.
  const Shown shown = run_desktop(
      three_pads(),
      R"([{"t":0.1,"key":"close-scratch"},{"t":0.25,"key":"close-notes"},{"t":0.4,"key":"menu-main"},
          {"t":0.55,"reopen":true},{"t":0.7,"key":"close-main"}])",
      0.9, &err);
  EXPECT_FALSE(shown.visible.at("main"));
  // The count is 1 because each answer queues exactly one new request.
  const std::string line =
      "kelp: pop-up menu callbacks kept asking for menus while their window went away; dropping 1\n";
  const std::size_t first = err.find(line);
  ASSERT_NE(first, std::string::npos) << err;
  // Searching from one past the first hit finds only a repeat, so npos means the line was printed
  // once.
  EXPECT_EQ(err.find(line, first + 1), std::string::npos) << err;
}

// Scripted answers to pop-up menus and file dialogs go to the window that
// has one open, whichever window has the keys; an answer with nothing to
// answer, or one the menu refuses, ends the run with why.


struct Asker {
  std::string picked = "none";
};

// A button that asks for a menu of "a" and "b"; the pick shows as an
// element keyed by it.
el::El asker_view(el::StateRef s, const std::string& key) {
  // The column carries a key too: a script can press "asker-notes" to give that window the keys
  // without asking for a menu.
  return el::El::column()
      .key("asker-" + key)
      .size(200, 120)
      .background({0.9f, 0.9f, 0.9f, 1})
      .child(el::El()
                 .key("ask-" + key)
                 .size(60, 40)
                 .background({0.2f, 0.6f, 0.2f, 1})
                 .interaction_flag(true)
                 .on_press([](Asker&, el::Tx& tx) {
                   tx.menus.push_back(std::make_shared<window_state::PopupRequest>(
                       window_state::PopupMenu{}
                           .push(window_state::MenuItem{.id = "a", .title = "A"})
                           .push(window_state::MenuItem{.id = "b", .title = "B"}),
                       window_state::PointAnchor{},
                       [](const el::HandlerStates& states, std::optional<std::string_view> id, runtime::Tx&) {
                         // An empty `id` means the menu was cancelled. The view of the id is
                         // copied into a string, because the state outlives this call. Picking "b"
                         // sets "b", and the next tree has an element "picked-b".
                         states.get<Asker>().picked = id ? std::string(*id) : "cancelled";
                       }));
                 }))
      .child(el::El().key("picked-" + s.as<Asker>().picked).size(10, 10));
}

app::AppSpec asker_spec(const std::string& key, float x) {
  return {.title = key,
          .view = [key](el::StateRef s) { return asker_view(s, key); },
          .initial_state = [] { return runtime::app_state(Asker{}); },
          .geometry = {.width = 200,
                       .height = 120,
                       .placement = displays::Placement{
                           .position = displays::FrameIn{.x = x, .y = 20, .width = 200, .height = 120}}}};
}

app::AppSpec two_askers() {
  app::AppSpec spec = asker_spec("main", 20);
  // Comes after main, so notes starts on top with the keys until a script presses main.
  app::WindowSpec notes = app::WindowSpec::keyed("notes", asker_spec("notes", 240));
  notes.geometry = notes.app.geometry;
  spec.windows.push_back(std::make_unique<app::KeyedWindow>(std::move(notes), true));
  return spec;
}

struct AnswerDesk {
  base::testing::TempDir dir{"desktop-answers"};
  tooling::ToolingArgs options;
  explicit AnswerDesk(const std::string& script) {
    pixels::RgbaImage backdrop{.width = 460, .height = 160};
    backdrop.pixels.assign(std::size_t{460} * 160 * 4, 80);
    EXPECT_TRUE(pixels::testing::write_png(dir.path() / "backdrop.png", backdrop));
    std::ofstream(dir.path() / "script.json") << script;
    options.desktop = (dir.path() / "backdrop.png").string();
    options.script = (dir.path() / "script.json").string();
    options.tree = (dir.path() / "tree.json").string();
    options.scale = 1;
    // Later than the last scripted answer, which comes at 0.4, so the pick is in the tree.
    options.at = tooling::TimeRef{.seconds = 0.6};
  }
  std::string tree() const {
    std::ifstream in(*options.tree);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }
};

// In the second case the press on "asker-notes" moves the keys to notes while main's menu is open,
// and the pick "a" must still reach main.
TEST(DesktopScriptAnswers, AMenuAnswerGoesToTheWindowWhoseMenuIsOpen) {
  const struct {
    const char* name;
    const char* script;
    const char* main_picked;
  } cases[] = {
      {"main keeps the keys", R"([{"t":0.1,"key":"ask-main"},{"t":0.3,"type":"menu-pick","id":"b"}])", "picked-b"},
      {"notes took the keys since",
       R"([{"t":0.1,"key":"ask-main"},{"t":0.25,"key":"asker-notes"},{"t":0.4,"type":"menu-pick","id":"a"}])",
       "picked-a"},
      {"a cancel", R"([{"t":0.1,"key":"ask-main"},{"t":0.3,"type":"menu-cancel"}])", "picked-cancelled"},
  };
  for (const auto& c : cases) {
    AnswerDesk desk(c.script);
    // Names main whichever window has the keys, as the pick being looked for is in main's state.
    desk.options.window = "main";
    ::testing::internal::CaptureStderr();
    EXPECT_TRUE(app::App::run(two_askers(), desk.options)) << c.name;
    const std::string err = ::testing::internal::GetCapturedStderr();
    const std::string tree = desk.tree();
    // None of the expected keys is part of "picked-none", the element shown before an answer, so a
    // hit means that the answer arrived.
    EXPECT_NE(tree.find(c.main_picked), std::string::npos) << c.name << ": " << err;
  }
}

TEST(DesktopScriptAnswersDeathTest, AnAnswerWithNothingToAnswerEndsTheRun) {
  // The child ends while its GPU and writer threads run: it starts afresh.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // The second case has a menu open with items "a" and "b"; "zz" is neither, so it is refused
  // rather than ignored.
  const struct {
    const char* script;
    const char* message;
  } cases[] = {
      {R"([{"t":0.1,"type":"menu-pick","id":"a"}])", "script pop-up menu: no pop-up menu is open"},
      {R"([{"t":0.1,"key":"ask-notes"},{"t":0.3,"type":"menu-pick","id":"zz"}])",
       "script pop-up menu: the pop-up menu has no item \"zz\""},
      {R"([{"t":0.1,"type":"file-dialog","path":"/tmp/x"}])", "script file dialog: no file dialog is open"},
  };
  for (const auto& c : cases) {
    // The child process runs the test again up to the death statement, so it builds a desk as
    // well.
    AnswerDesk desk(c.script);
    EXPECT_EXIT((void)app::App::run(two_askers(), desk.options), ::testing::ExitedWithCode(2),
                ::testing::HasSubstr(c.message));
  }
}

}  // namespace
}  // namespace kelp::desktop::commands

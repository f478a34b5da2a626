// Every area of the real application's main window that holds more than it
// shows scrolls, on an X server of the test's own under a window manager, as
// a user scrolls it with the wheel and the keys, and nothing it holds is drawn
// past its edges; the search's arrows keep the highlighted result in view and
// its "Run setup" shows the Setup row; a result chosen while a page holds
// unsaved text is carried out whole after Discard. The program runs against
// the stand-in service; what the window shows is read back from the server's
// pixels. A finger's drag is in scroll_touch_test.cpp.
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <xcb/xcb.h>
#include <xcb/xproto.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <cmath>
#include <fstream>
#include <map>
#include <optional>
#include <numbers>
#include <string>
#include <thread>
#include <vector>

#include "base/testing/data_home.h"
#include "base/testing/temp_dir.h"
#include "history/saved.h"
#include "kelp/platform/testing/fake_input.h"
#include "latency/account_scope.h"
#include "main/testing/paced_microphone.h"
#include "main/testing/run_talvo.h"
#include "main/testing/window_pixels.h"
#include "main/testing/window_shots.h"
#include "platform/linux/x11.h"
#include "platform/testing/x_server_test.h"
#include "transcription/testing/stand_in_service.h"

extern char** environ;

namespace talvo::main::scroll_areas {
namespace {

using namespace std::chrono_literals;
using testing::eventually;
using testing::Area;
using testing::looks_same;
using testing::moved_up_by;
using testing::Pixel;
using testing::Shot;

constexpr std::uint32_t kControl = 0xffe3, kPageDown = 0xff56, kPageUp = 0xff55, kHome = 0xff50, kEnd = 0xff57,
                        kDown = 0xff54, kUp = 0xff52, kReturn = 0xff0d, kTab = 0xff09;

// Openbox on the test's X server: it frames, places and focuses the windows.
class WindowManager {
 public:
  // Empty on success, otherwise why the manager did not start.
  std::string start(xcb_connection_t* c, xcb_window_t root) {
    std::vector<std::string> args{"openbox", "--sm-disable"};
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    if (posix_spawnp(&pid_, "openbox", nullptr, nullptr, argv.data(), environ) != 0) return "openbox did not start";
    // The manager announces itself on the root once it manages the screen.
    const xcb_atom_t check = atom(c, "_NET_SUPPORTING_WM_CHECK");
    if (!eventually([&] {
          const platform::ReplyPtr<xcb_get_property_reply_t> p(xcb_get_property_reply(
              c, xcb_get_property(c, 0, root, check, XCB_ATOM_WINDOW, 0, 1), nullptr));
          return p && xcb_get_property_value_length(p.get()) == 4;
        })) {
      return "openbox did not take the screen";
    }
    return "";
  }
  ~WindowManager() {
    if (pid_ <= 0) return;
    ::kill(pid_, SIGTERM);
    ::waitpid(pid_, nullptr, 0);
  }

  static xcb_atom_t atom(xcb_connection_t* c, const std::string& name) {
    const platform::ReplyPtr<xcb_intern_atom_reply_t> r(
        xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, static_cast<std::uint16_t>(name.size()), name.c_str()), nullptr));
    return r ? r->atom : xcb_atom_t{XCB_ATOM_NONE};
  }

 private:
  pid_t pid_ = -1;
};

// The application's mapped window of the given size: the window manager's
// frame holds it, and only the application's own window names its class.
xcb_window_t find_window(xcb_connection_t* c, xcb_window_t parent, int width, int height) {
  const platform::ReplyPtr<xcb_query_tree_reply_t> tree(xcb_query_tree_reply(c, xcb_query_tree(c, parent), nullptr));
  if (!tree) return XCB_NONE;
  const xcb_window_t* children = xcb_query_tree_children(tree.get());
  for (int i = 0; i < xcb_query_tree_children_length(tree.get()); ++i) {
    const platform::ReplyPtr<xcb_get_window_attributes_reply_t> attributes(
        xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, children[i]), nullptr));
    if (!attributes || attributes->map_state != XCB_MAP_STATE_VIEWABLE) continue;
    const platform::ReplyPtr<xcb_get_geometry_reply_t> geometry(
        xcb_get_geometry_reply(c, xcb_get_geometry(c, children[i]), nullptr));
    const platform::ReplyPtr<xcb_get_property_reply_t> named(xcb_get_property_reply(
        c, xcb_get_property(c, 0, children[i], XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, 0, 64), nullptr));
    if (geometry && geometry->width == width && geometry->height == height && named &&
        xcb_get_property_value_length(named.get()) > 0) {
      return children[i];
    }
    if (const xcb_window_t inner = find_window(c, children[i], width, height); inner != XCB_NONE) return inner;
  }
  return XCB_NONE;
}

// The main window as a user meets it: what it shows, and the mouse and
// keyboard over it, in the window's own points (device scale 1).
class Screen {
 public:
  Screen(kelp::platform::testing::FakeInput& input, xcb_window_t window) : input_(input), window_(window) {}

  Shot settled(const Area& a) const { return testing::settled(input_.connection(), window_, a); }
  // The area once what it showed in `before` has changed and settled.
  Shot settled_change(const Shot& before) const { return testing::settled_change(input_.connection(), window_, before); }
  // The area as it is now, for an area that the frame just settled elsewhere also drew.
  Shot now(const Area& a) const { return testing::shot(input_.connection(), window_, a); }
  Pixel pixel(int x, int y) const { return testing::pixel(input_.connection(), window_, static_cast<std::int16_t>(x), static_cast<std::int16_t>(y)); }

  void move_to(int x, int y) {
    xcb_connection_t* c = input_.connection();
    const platform::ReplyPtr<xcb_translate_coordinates_reply_t> at(
        xcb_translate_coordinates_reply(c, xcb_translate_coordinates(c, window_, input_.root(), 0, 0), nullptr));
    const int ox = at ? at->dst_x : 0, oy = at ? at->dst_y : 0;
    input_.move_to(static_cast<std::int16_t>(ox + x), static_cast<std::int16_t>(oy + y));
  }
  void click(int x, int y) {
    move_to(x, y);
    input_.button(1, true);
    input_.button(1, false);
    input_.sync();
  }
  // Asks the window manager, as an outside client asks it (xdotool), to make
  // the window `to` pixels high; true once the window has that height.
  bool resize_to_height(int to) {
    const fixtures::Run asked = fixtures::run_program(
        {"xdotool", "windowsize", std::to_string(window_), std::to_string(width()), std::to_string(to)});
    return asked.status == 0 && eventually([&] { return height() == to; });
  }
  // The window's height in pixels, as the server has it.
  int height() const { return geometry().second; }
  int width() const { return geometry().first; }
  std::pair<int, int> geometry() const {
    const platform::ReplyPtr<xcb_get_geometry_reply_t> g(
        xcb_get_geometry_reply(input_.connection(), xcb_get_geometry(input_.connection(), window_), nullptr));
    return g ? std::pair<int, int>{g->width, g->height} : std::pair<int, int>{0, 0};
  }
  // `notches` of the wheel over (x, y): down the page when positive.
  void wheel(int x, int y, int notches) {
    move_to(x, y);
    const std::uint8_t button = notches > 0 ? 5 : 4;
    for (int i = 0; i < std::abs(notches); ++i) {
      input_.button(button, true);
      input_.button(button, false);
    }
    input_.sync();
  }
  void tap(std::uint32_t keysym) { input_.tap(keysym); }
  void primary(char key) {
    input_.key(kControl, true);
    input_.tap(static_cast<std::uint32_t>(key));
    input_.key(kControl, false);
  }
  void type(const std::string& text) {
    for (const char ch : text) input_.tap(static_cast<std::uint32_t>(ch));
  }
  // Whether the rail shows page `index` (Dictation 0 ... Settings 3) as the one
  // shown: its row's empty right end carries the selection's fill.
  bool rail_shows(int index) const {
    const auto row = [&](int i) { return pixel(180, 109 + 32 * i); };
    const Pixel shown = row(index);
    if (shown.luma() == 0) return false;
    for (int i = 0; i < 4; ++i) {
      if (i != index && row(i) == shown) return false;
    }
    return true;
  }
  // Goes to page `index` with Primary and its number, and waits until the rail shows it.
  bool go_to_page(int index) {
    constexpr char keys[] = {'1', '3', '4', '2'};
    primary(keys[index]);
    return eventually([&] { return rail_shows(index); });
  }

 private:
  kelp::platform::testing::FakeInput& input_;
  xcb_window_t window_;
};

class ScrollAreas : public transcription::testing::ServiceTest {
 protected:
  void SetUp() override {
    ServiceTest::SetUp();
    if (HasFatalFailure()) return;
    // Tall enough that the pill, at the bottom of the screen, stays clear of the window.
    ASSERT_EQ(xvfb_.start("1400x1280x24"), "") << "the test needs its own X server, larger than the window";
    ::setenv("XAUTHORITY", (home_.root() / "Xauthority").c_str(), 1);
    std::ofstream(dir_.path() / "ca.pem") << auth::testing::provider().ca_pem;
    ::setenv("TALVO_API_URL", config_.api_origin.c_str(), 1);
    ::setenv("TALVO_CLERK_ISSUER", config_.issuer.c_str(), 1);
    ::setenv("TALVO_CLERK_CLIENT_ID", config_.client_id.c_str(), 1);
    input_.emplace();
    ASSERT_EQ(wm_.start(input_->connection(), input_->root()), "");
  }

  std::map<std::string, std::optional<std::string>> env() const {
    return {{"TALVO_TEST_ROOTS", (dir_.path() / "ca.pem").string()}, {"TALVO_TEST_WINDOWS", "1"}};
  }

  // The history a finished setup leaves, with the given entries of the signed-in account.
  void write_history(std::vector<history::HistoryEntry> entries) const {
    history::Saved saved = history::Saved::new_installation();
    saved.setup.status = history::SetupStatus::complete;
    const auto scope = latency::account_scope(std::string(auth::testing::kSubject));
    for (history::HistoryEntry& e : entries) {
      e.scope = scope.value_or("");
      saved.entries.push_back(std::move(e));
    }
    std::filesystem::create_directories(home_.data_dir());
    std::ofstream(home_.data_dir() / "history.json") << saved.to_json();
  }

  xcb_window_t main_window_of(testing::TalvoProcess& app) {
    xcb_window_t window = XCB_NONE;
    if (!eventually([&] { return (window = find_window(input_->connection(), input_->root(), 1180, 800)) != XCB_NONE; },
                    60s)) {
      app.signal(SIGTERM);
      const auto ended = app.finish(30s);
      ADD_FAILURE() << "no main window; the program (exit status " << ended.status << ") said: " << ended.err;
    }
    return window;
  }

  fixtures::Xvfb xvfb_;
  base::testing::DataHome home_;
  base::testing::TempDir dir_{"scroll-areas"};
  std::optional<kelp::platform::testing::FakeInput> input_;
  WindowManager wm_;
};

// The Settings page's content, right of the rail.
constexpr Area kSettingsPage{240, 0, 920, 800};

// The last row of the last card of a page shown to its end: from the card's
// lower border up to the divider above the row, along a column clear of text.
Shot last_card_row(const Shot& page, int column) {
  const int h = page.area.height;
  const Pixel below = page.at(column, h - 1);
  int border = h - 1;
  while (border > 0 && page.at(column, border) == below) --border;
  const Pixel fill = page.at(column, border - 3);
  int divider = border - 3;
  while (divider > 0 && page.at(column, divider) == fill) --divider;
  return testing::rows_of_shot(page, divider, border - divider + 1);
}

TEST_F(ScrollAreas, TheSettingsPageScrollsToItsSetupRowAndTheSearchsRunSetupShowsThatRow) {
  write_history({});
  testing::TalvoProcess app({}, env(), std::nullopt, testing::talvo_test_program());
  const xcb_window_t window = main_window_of(app);
  ASSERT_NE(window, XCB_NONE);
  Screen screen(*input_, window);
  ASSERT_TRUE(eventually([&] { return screen.rail_shows(0); }, 60s)) << "the window opens at Dictation";
  screen.move_to(700, 400);
  ASSERT_TRUE(screen.go_to_page(3));
  const Shot top = screen.settled(kSettingsPage);

  // One notch of the wheel over the page moves it up by its 40 points.
  screen.wheel(700, 400, 1);
  const Shot one = screen.settled(kSettingsPage);
  EXPECT_EQ(moved_up_by(top, one), 40);
  // More notches take it to its end, where it stays.
  screen.wheel(700, 400, 5);
  const Shot end = screen.settled(kSettingsPage);
  const std::optional<int> room = moved_up_by(top, end);
  ASSERT_TRUE(room.has_value());
  EXPECT_GT(*room, 40);
  screen.wheel(700, 400, 1);
  EXPECT_TRUE(looks_same(screen.settled(kSettingsPage), end)) << "the page stops at its end";

  // The row the end brought into view, the setup row, is not in view at the top.
  const Shot setup_row = last_card_row(end, 460);
  ASSERT_GT(setup_row.area.height, 30) << "the General card ends with its Setup row";
  EXPECT_FALSE(testing::found_at(top, setup_row).has_value());

  // The keys go to the start and the end, and by pages, with the pointer over the page.
  const struct {
    std::uint32_t key;
    const Shot& shows;
  } keys[] = {{kHome, top}, {kEnd, end}, {kPageUp, top}, {kPageDown, end}};
  for (const auto& k : keys) {
    screen.tap(k.key);
    EXPECT_TRUE(looks_same(screen.settled(kSettingsPage), k.shows)) << "key " << k.key;
  }

  // From the Dictation page, the search's "Run setup" opens Settings with that row in view.
  ASSERT_TRUE(screen.go_to_page(0));
  screen.primary('k');
  screen.type("setup");
  screen.tap(kReturn);
  const Shot revealed = screen.settled(kSettingsPage);
  const std::optional<int> at = testing::found_at(revealed, setup_row);
  ASSERT_TRUE(at.has_value()) << "the Setup row is in view";
  EXPECT_GE(*at, 0);
  EXPECT_LE(*at + setup_row.area.height, kSettingsPage.height);

  app.signal(SIGTERM);
  const auto ended = app.finish(30s);
  EXPECT_EQ(ended.status, 0) << ended.err;
}

history::HistoryEntry said(std::string id, std::string text, std::int64_t at) {
  history::HistoryEntry e;
  e.id = std::move(id);
  e.text = std::move(text);
  e.timestamp_ms = at;
  e.duration_ms = 4200;
  return e;
}

std::int64_t now_ms() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
      .count();
}

// Thirteen spellings of the account, each with an "s".
constexpr const char* kThirteenWords =
    R"({"state": {"dictionary": {"revision": 1, "words": ["Anselm", "Bisque", "Cassia", "Dusseldorf", "Esmeralda",)"
    R"( "Fuchsia", "Gossamer", "Hyssop", "Isthmus", "Jasmine", "Kvass", "Lassen", "Mississauga"]}}})";

// Where the search palette lies over the 1180 x 800 window: its card, 640
// wide and centred, 110 from the top; the results under the 56-point header
// and its divider, at most 420 high; the footer under the second divider.
constexpr Area kResults{271, 167, 638, 420}, kPaletteFooter{271, 588, 638, 39}, kBelowPalette{220, 640, 960, 160};

// The rows of the results whose fill differs from the card's at `column`:
// the highlighted result. Each run as (first row, rows), in window rows.
std::vector<std::pair<int, int>> filled_runs(const Shot& results, int column, const Pixel& card) {
  std::vector<std::pair<int, int>> runs;
  for (int y = 0; y < results.area.height; ++y) {
    if (results.at(column, y) == card) continue;
    if (!runs.empty() && runs.back().first + runs.back().second == results.area.y + y) {
      ++runs.back().second;
    } else {
      runs.emplace_back(results.area.y + y, 1);
    }
  }
  return runs;
}

TEST_F(ScrollAreas, ThePalettesArrowsKeepTheHighlightedResultInViewAndNoResultDrawsOverItsFooter) {
  transcription::testing::stand_in_service().control(kThirteenWords);
  std::vector<history::HistoryEntry> entries;
  for (int i = 0; i < 8; ++i) {
    entries.push_back(said("t" + std::to_string(i), "Send the slides to Sam before the session, number " + std::to_string(i),
                           now_ms() - i * 3'600'000));
  }
  write_history(entries);
  testing::TalvoProcess app({}, env(), std::nullopt, testing::talvo_test_program());
  const xcb_window_t window = main_window_of(app);
  ASSERT_NE(window, XCB_NONE);
  Screen screen(*input_, window);
  ASSERT_TRUE(eventually([&] { return screen.rail_shows(0); }, 60s)) << "the window opens at Dictation";
  // The Words page loads the spellings, so that the search finds them too.
  screen.move_to(700, 700);
  ASSERT_TRUE(screen.go_to_page(2));
  (void)screen.settled({240, 0, 920, 700});
  screen.primary('k');
  // "s" finds six transcripts, six spellings and six settings: 18 results.
  screen.type("s");
  constexpr int kColumn = 283 - kResults.x;  // inside a result row, left of its icon
  // The palette lists them with the first highlighted once the program has
  // answered the keys, which a loaded machine does late: that is waited for
  // before the pictures the arrows are compared with are taken.
  ASSERT_TRUE(eventually([&] {
    const auto runs = filled_runs(screen.settled(kResults), kColumn, screen.pixel(283, 120));
    return runs.size() == 1 && runs[0].second >= 28;
  }, 60s)) << "the palette lists its results";
  const Shot first = screen.settled(kResults);
  const Shot footer = screen.settled(kPaletteFooter), below = screen.settled(kBelowPalette);
  const Pixel card = screen.pixel(283, 120);
  const auto highlight_in_view = [&](const Shot& results, const std::string& when) {
    const auto runs = filled_runs(results, kColumn, card);
    ASSERT_EQ(runs.size(), 1u) << when << ": one result is highlighted";
    EXPECT_GE(runs[0].first, kResults.y) << when;
    EXPECT_LE(runs[0].first + runs[0].second, kResults.bottom()) << when;
    EXPECT_GE(runs[0].second, 28) << when << ": the highlight shows whole";
  };
  highlight_in_view(first, "at the first result");
  // Each arrow moves the highlight: the list's next picture is waited for.
  Shot shown = first;
  for (int i = 1; i < 18; ++i) {
    screen.tap(kDown);
    shown = screen.settled_change(shown);
    highlight_in_view(shown, "down to result " + std::to_string(i));
    EXPECT_TRUE(looks_same(screen.now(kPaletteFooter), footer)) << "no result draws over the footer";
    EXPECT_TRUE(looks_same(screen.now(kBelowPalette), below)) << "nor below the card";
  }
  for (int i = 16; i >= 0; --i) {
    screen.tap(kUp);
    shown = screen.settled_change(shown);
    highlight_in_view(shown, "up to result " + std::to_string(i));
  }
  // At the first result the list is back at its start, section header and all.
  EXPECT_TRUE(looks_same(screen.settled(kResults), first));

  // The wheel over the results moves them, within the card.
  screen.wheel(590, 400, 2);
  EXPECT_EQ(moved_up_by(first, screen.settled_change(first)), 80);
  EXPECT_TRUE(looks_same(screen.settled(kPaletteFooter), footer));

  app.signal(SIGTERM);
  const auto ended = app.finish(30s);
  EXPECT_EQ(ended.status, 0) << ended.err;
}

// The Words page: its content right of the rail; in it, the inside of the
// list's card (320 high with its border, 880 wide) and what lies around it.
constexpr Area kWordsPage{240, 0, 920, 800}, kListInside{262, 302, 876, 316}, kAboveList{240, 0, 920, 295},
    kBelowList{240, 622, 920, 178};

TEST_F(ScrollAreas, ThirteenWordsScrollInsideTheirCardAboveTheFooterAndTheShortWindowScrollsThePage) {
  transcription::testing::stand_in_service().control(kThirteenWords);
  write_history({});
  testing::TalvoProcess app({}, env(), std::nullopt, testing::talvo_test_program());
  const xcb_window_t window = main_window_of(app);
  ASSERT_NE(window, XCB_NONE);
  Screen screen(*input_, window);
  ASSERT_TRUE(eventually([&] { return screen.rail_shows(0); }, 60s)) << "the window opens at Dictation";
  constexpr int kAside = 700, kHeader = 40;  // a point over the page's header, off the list
  screen.move_to(kAside, kHeader);
  ASSERT_TRUE(screen.go_to_page(2));
  // The list has loaded once its card shows the dividers between its rows.
  ASSERT_TRUE(eventually([&] {
    const Shot now = screen.settled(kListInside);
    const auto runs = filled_runs(now, 450, now.at(450, 2));
    return std::ranges::count_if(runs, [](const auto& r) { return r.second == 1; }) >= 5;
  })) << "the thirteen words show";
  const Shot inside = screen.settled(kListInside), above = screen.settled(kAboveList),
             below = screen.settled(kBelowList);
  const auto around_unchanged = [&](const std::string& when) {
    EXPECT_TRUE(looks_same(screen.settled(kAboveList), above)) << when << ": nothing changed above the list";
    EXPECT_TRUE(looks_same(screen.settled(kBelowList), below)) << when << ": nor below it, where its footer is";
  };

  // The wheel over the list moves its rows inside the card, and nothing around it.
  screen.wheel(700, 450, 2);
  screen.move_to(kAside, kHeader);
  EXPECT_EQ(moved_up_by(inside, screen.settled(kListInside)), 80);
  around_unchanged("the wheel");
  screen.wheel(700, 450, 20);
  screen.move_to(kAside, kHeader);
  const Shot end = screen.settled(kListInside);
  const std::optional<int> room = moved_up_by(inside, end);
  ASSERT_TRUE(room.has_value());
  EXPECT_GT(*room, 80);
  around_unchanged("the wheel to the end");
  // Page keys over the list.
  const struct {
    std::uint32_t key;
    const Shot& shows;
  } keys[] = {{kPageUp, inside}, {kPageDown, end}};
  for (const auto& k : keys) {
    screen.move_to(700, 450);
    screen.tap(k.key);
    screen.move_to(kAside, kHeader);
    EXPECT_TRUE(looks_same(screen.settled(kListInside), k.shows)) << "key " << k.key;
  }

  // The list's own keys keep the selected word in view: End selects the last,
  // Home the first; each shows its row's selection fill whole inside the card.
  constexpr int kFillColumn = 1000 - kListInside.x;  // right of the words, left of the row's actions
  const Pixel card = inside.at(kFillColumn, 2);
  for (const std::uint32_t key : {kEnd, kHome}) {
    screen.tap(key);
    const Shot now = screen.settled(kListInside);
    const auto runs = filled_runs(now, kFillColumn, card);
    std::vector<std::pair<int, int>> rows;
    for (const auto& r : runs) {
      if (r.second > 20) rows.push_back(r);
    }
    ASSERT_EQ(rows.size(), 1u) << "key " << key << ": one word is selected";
    EXPECT_GE(rows[0].first, kListInside.y) << "key " << key;
    EXPECT_LE(rows[0].first + rows[0].second, kListInside.bottom()) << "key " << key;
    // The last word shows at the card's lower edge, the first at its upper edge.
    if (key == kEnd) {
      EXPECT_GE(rows[0].first + rows[0].second, kListInside.bottom() - 2);
    } else {
      EXPECT_LE(rows[0].first, kListInside.y + 2);
    }
    around_unchanged("key " + std::to_string(key));
  }

  // A window made shorter no longer holds the whole page: the page itself
  // scrolls, by the wheel and by a page key.
  ASSERT_TRUE(screen.resize_to_height(640)) << "the window is " << screen.height() << " high";
  constexpr Area kShortPage{240, 0, 920, 640};
  screen.move_to(kAside, kHeader);
  const Shot page_top = screen.settled(kShortPage);
  screen.wheel(kAside, kHeader, 3);
  const Shot page_end = screen.settled(kShortPage);
  const std::optional<int> page_room = moved_up_by(page_top, page_end);
  ASSERT_TRUE(page_room.has_value());
  EXPECT_GT(*page_room, 0);
  screen.tap(kPageUp);
  EXPECT_TRUE(looks_same(screen.settled(kShortPage), page_top));
  screen.tap(kPageDown);
  EXPECT_TRUE(looks_same(screen.settled(kShortPage), page_end));

  app.signal(SIGTERM);
  const auto ended = app.finish(30s);
  EXPECT_EQ(ended.status, 0) << ended.err;
}

// The report dialog once its body is at its largest, 440 high: 560 wide and
// centred over the Transcripts page (the rail stays uncovered), its header
// above the body and its actions below.
constexpr Area kReportHeader{420, 114, 560, 76}, kReportBody{436, 192, 528, 436}, kReportActions{420, 630, 560, 56};

TEST_F(ScrollAreas, TheReportDialogsBodyScrollsBetweenItsHeaderAndItsActions) {
  std::string text;
  for (int i = 0; i < 110; ++i) text += (i ? " " : "") + std::string(i % 3 == 0 ? "send" : i % 3 == 1 ? "the" : "slides") + std::to_string(i);
  write_history({said("r1", text, now_ms())});
  testing::TalvoProcess app({}, env(), std::nullopt, testing::talvo_test_program());
  const xcb_window_t window = main_window_of(app);
  ASSERT_NE(window, XCB_NONE);
  Screen screen(*input_, window);
  ASSERT_TRUE(eventually([&] { return screen.rail_shows(0); }, 60s)) << "the window opens at Dictation";
  // The feed's notice that no tray icon could be added goes after a while; the row moves up then.
  ASSERT_TRUE(eventually([&] { const Pixel p = screen.pixel(700, 119); return p.luma() > 0 && p.r < p.g + 10; }, 60s));
  // The row's flag opens the dialog; a click in its text box and a typed
  // letter change the text, so that the word change shows under it.
  screen.move_to(700, 335);
  ASSERT_TRUE(eventually([&] {
    const Shot flag = screen.settled({1053, 327, 16, 16});
    return std::ranges::any_of(flag.pixels, [](const Pixel& p) { return p.luma() < 150; });
  })) << "the row shows its actions";
  screen.click(1061, 335);
  (void)screen.settled({0, 0, 1180, 800});
  screen.click(610, 290);
  ASSERT_TRUE(eventually([&] { const Pixel p = screen.pixel(436, 350); return p.b > p.r + 40; })) << "the text box has the keyboard";
  screen.type("x");
  // The change shows under the text box, the body grows to its largest and
  // the dialog, centred, grows with it on a spring. The pictures the
  // scrolling is compared with are taken once its edges stand at their
  // places, the panel's fill reaching rows 114 and 685 exactly: a spring's
  // slow end on a loaded machine can keep a picture unchanged for a quarter
  // second while the dialog still moves by a fraction of a pixel.
  const auto stands = [&] {
    const Pixel fill = screen.pixel(700, 120);
    return screen.pixel(700, 114) == fill && screen.pixel(700, 113) != fill && screen.pixel(700, 685) == fill &&
           screen.pixel(700, 686) != fill;
  };
  ASSERT_TRUE(eventually(stands, 60s)) << "the dialog grows to its largest";
  const Shot header = screen.settled(kReportHeader), actions = screen.settled(kReportActions);
  const auto around_unchanged = [&](const std::string& when) {
    EXPECT_TRUE(looks_same(screen.settled(kReportHeader), header)) << when << ": nothing drew over the dialog's header";
    EXPECT_TRUE(looks_same(screen.settled(kReportActions), actions)) << when << ": nor over its actions";
  };
  const Shot top = screen.settled(kReportBody);

  // Two notches of the wheel over the word change move the body by 80 points.
  screen.wheel(700, 560, 2);
  const Shot wheeled = screen.settled_change(top);
  EXPECT_EQ(moved_up_by(top, wheeled), 80);
  around_unchanged("the wheel");

  // Tab takes the keyboard to the first reason, in view; the page keys then scroll the body.
  screen.tap(kTab);
  const Shot reason = screen.settled_change(wheeled);
  screen.tap(kPageUp);
  const Shot start = screen.settled_change(reason);
  const std::optional<int> back = moved_up_by(reason, start);
  ASSERT_TRUE(back.has_value());
  EXPECT_LT(*back, 0) << "PageUp went back towards the start";
  around_unchanged("PageUp");
  screen.tap(kPageDown);
  const std::optional<int> down = moved_up_by(start, screen.settled_change(start));
  ASSERT_TRUE(down.has_value());
  EXPECT_GT(*down, 80) << "PageDown went to the end";
  around_unchanged("PageDown");

  app.signal(SIGTERM);
  const auto ended = app.finish(30s);
  EXPECT_EQ(ended.status, 0) << ended.err;
}

// The setup view in the 1180 x 800 window: the stepper bar above its body,
// the footer with the buttons below; the body's column of steps at its left.
constexpr Area kStepper{0, 0, 1180, 56}, kSetupBody{24, 58, 560, 680}, kSetupFooter{0, 741, 1180, 59};
constexpr int kNextX = 1130, kFooterY = 770;  // the footer's forward button

TEST_F(ScrollAreas, TheSetupBodyScrollsALongPracticeTextBetweenTheStepperAndTheFooter) {
  testing::PacedMicrophone mic(dir_.path());
  ASSERT_TRUE(mic.ready()) << "the paced microphone's pipe could not be made";
  // What the service writes for the practice: a long paragraph, which the practice box wraps.
  std::string paragraph;
  for (int i = 0; i < 60; ++i) paragraph += "This is sentence number " + std::to_string(i) + " of the practice. ";
  transcription::testing::stand_in_service().script(
      "POST /v1/transcriptions",
      R"({"body": "{\"text\": \")" + paragraph + R"(\", \"heard\": \"raw\"}", "headers": [["talvo-provider", "stand-in"], ["talvo-model", "echo-1"]]})");
  write_history({});
  auto environment = env();
  environment["ALSA_CONFIG_PATH"] = mic.config().string();
  testing::TalvoProcess app({}, environment, std::nullopt, testing::talvo_test_program());
  const xcb_window_t window = main_window_of(app);
  ASSERT_NE(window, XCB_NONE);
  Screen screen(*input_, window);
  ASSERT_TRUE(eventually([&] { return screen.rail_shows(0); }, 60s)) << "the window opens at Dictation";

  // Settings' "Run setup", then on through the steps to the TryIt step.
  screen.move_to(700, 400);
  ASSERT_TRUE(screen.go_to_page(3));
  screen.tap(kEnd);
  (void)screen.settled(kSettingsPage);
  screen.click(1079, 735);
  for (int step = 0; step < 3; ++step) {
    (void)screen.settled({0, 0, 1180, 800});
    screen.click(kNextX, kFooterY);
  }
  const Shot try_it = screen.settled(kSetupBody);

  // The shortcut held over the window while the microphone plays a tone.
  std::vector<std::int16_t> tone(testing::PacedMicrophone::kRate * 2);
  for (std::size_t i = 0; i < tone.size(); ++i) {
    tone[i] = static_cast<std::int16_t>(12000 * std::sin(2 * std::numbers::pi * 440.0 * double(i) / 48000.0));
  }
  bool written = false;
  for (int attempt = 0; attempt < 3 && !written; ++attempt) {
    screen.move_to(900, 400);
    input_->key(kControl, true);
    input_->key(0xffe1, true);
    input_->key(0x20, true);
    input_->sync();
    mic.play(tone);
    std::this_thread::sleep_for(2300ms);
    input_->key(0x20, false);
    input_->key(0xffe1, false);
    input_->key(kControl, false);
    input_->sync();
    // The footer's forward button turns to a primary "Finish" once the text arrived.
    written = eventually([&] { return screen.pixel(kNextX, 759).luma() < 120; }, 20s);
  }
  ASSERT_TRUE(written) << "the practice box received the text";
  const Shot stepper = screen.settled(kStepper), footer = screen.settled(kSetupFooter);
  const Shot top = screen.settled(kSetupBody);
  EXPECT_FALSE(looks_same(top, try_it)) << "the practice box shows the text";
  const auto around_unchanged = [&](const std::string& when) {
    EXPECT_TRUE(looks_same(screen.settled(kStepper), stepper)) << when << ": nothing drew over the stepper";
    EXPECT_TRUE(looks_same(screen.settled(kSetupFooter), footer)) << when << ": nor over the footer";
  };

  screen.wheel(300, 400, 2);
  EXPECT_EQ(moved_up_by(top, screen.settled(kSetupBody)), 80);
  around_unchanged("the wheel");
  screen.tap(kEnd);
  const Shot end = screen.settled(kSetupBody);
  const std::optional<int> room = moved_up_by(top, end);
  ASSERT_TRUE(room.has_value());
  EXPECT_GT(*room, 80) << "End shows the end of the step";
  around_unchanged("End");
  screen.tap(kHome);
  EXPECT_TRUE(looks_same(screen.settled(kSetupBody), top)) << "Home";
  screen.tap(kPageDown);
  EXPECT_EQ(moved_up_by(top, screen.settled(kSetupBody)), std::min(*room, 612)) << "PageDown: 0.9 of the body's 680";

  app.signal(SIGTERM);
  const auto ended = app.finish(30s);
  EXPECT_EQ(ended.status, 0) << ended.err;
}

// The feed of the Dictation page, right of the rail.
constexpr Area kFeed{240, 0, 920, 800};

TEST_F(ScrollAreas, ASearchResultHeldByUnsavedSpellingsIsShownWholeAfterDiscard) {
  transcription::testing::stand_in_service().control(kThirteenWords);
  std::vector<history::HistoryEntry> entries;
  for (int i = 0; i < 30; ++i) {
    entries.push_back(said("t" + std::to_string(i),
                           i == 29 ? "The quarterly invoice for the harbour office" : "Notes of the day, number " + std::to_string(i),
                           now_ms() - i * 3'600'000));
  }
  write_history(entries);
  testing::TalvoProcess app({}, env(), std::nullopt, testing::talvo_test_program());
  const xcb_window_t window = main_window_of(app);
  ASSERT_NE(window, XCB_NONE);
  Screen screen(*input_, window);
  ASSERT_TRUE(eventually([&] { return screen.rail_shows(0); }, 60s)) << "the window opens at Dictation";
  ASSERT_TRUE(eventually([&] { const Pixel p = screen.pixel(700, 119); return p.luma() > 0 && p.r < p.g + 10; }, 60s));
  constexpr int kRailX = 150, kRailY = 500;  // the pointer rests on the rail's empty part
  screen.move_to(kRailX, kRailY);
  // The oldest transcript, the harbour one, is the feed's last: End selects it and brings it into view.
  screen.tap(kEnd);
  const Shot harbour_shown = screen.settled(kFeed);
  screen.tap(kHome);
  const Shot feed_top = screen.settled(kFeed);
  ASSERT_FALSE(looks_same(harbour_shown, feed_top));

  // Unsaved text in the Words page's add field.
  ASSERT_TRUE(screen.go_to_page(2));
  (void)screen.settled(kWordsPage);
  screen.click(600, 274);
  ASSERT_TRUE(eventually([&] {
    const Shot field = screen.settled({256, 256, 828, 36});
    return std::ranges::any_of(field.pixels, [](const Pixel& p) { return p.b > p.r + 60; });
  })) << "the add field has the keyboard";
  screen.type("zanzibar");
  screen.move_to(kRailX, kRailY);
  // The search's harbour transcript is held by the page's guard...
  screen.primary('k');
  screen.type("harbour");
  (void)screen.settled(kResults);
  screen.tap(kReturn);
  ASSERT_TRUE(eventually([&] { const Pixel p = screen.pixel(600, 169); return p.r > p.b + 15; })) << "the guard shows";
  EXPECT_TRUE(screen.rail_shows(2));
  // ...and Discard carries the whole choice out: the Dictation page with the
  // harbour transcript selected and in view, as End shows it.
  screen.click(1027, 169);
  screen.move_to(kRailX, kRailY);
  ASSERT_TRUE(eventually([&] { return screen.rail_shows(0); })) << "Discard went on to the Dictation page";
  EXPECT_TRUE(looks_same(screen.settled(kFeed), harbour_shown)) << "the chosen transcript is selected and in view";

  app.signal(SIGTERM);
  const auto ended = app.finish(30s);
  EXPECT_EQ(ended.status, 0) << ended.err;
}

}  // namespace
}  // namespace talvo::main::scroll_areas

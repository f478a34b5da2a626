/*
 * Drives an application's window by polling screen reader readings until a condition holds, then
 * sending pointer input to the desk. A click or a scroll runs through point_at and reachable to
 * until, which takes a new reading about every 100 ms and puts a Sight to it. A Sight is a closure
 * that answers with what is missing, and an empty answer means satisfied. Accessibles are placed
 * relative to their window, so on_screen adds the window's own place before the pointer moves. The
 * reason for a failure ends up in trouble_, which a later wait overwrites.
 */
#include "main/journeys/testing/user.h"

#include <algorithm>
#include <thread>

namespace talvo::journeys::testing {
namespace {

// How often the user looks again while waiting for the window.
constexpr std::chrono::milliseconds kLookAgain{100};

// An accessible's window is the entry at depth 0 with the same window id; null when the reading
// holds no such root.
const Accessible* window_of(const Screenful& screen, const Accessible& a) {
  for (const Accessible& w : screen.all()) {
    if (w.window == a.window && w.depth == 0) return &w;
  }
  return nullptr;
}

std::string in_quotes(std::string_view text) { return "\"" + std::string(text) + "\""; }

}  // namespace

bool in_view(const Screenful& screen, const Accessible& a) {
  const Accessible* w = window_of(screen, a);
  if (w == nullptr || !a.has("showing") || a.extents.empty()) return false;
  // Extents count from the window's own corner, so the bounds start at 0,0 and take only the
  // root's size.
  const Extents bounds{.width = w->extents.width, .height = w->extents.height};
  return bounds.holds(a.extents);
}

// The desk and the reader are kept by reference and must outlive the user.
User::User(Desk& desk, ScreenReader& reader, std::string window_title)
    : desk_(desk), reader_(reader), title_(std::move(window_title)) {}

// Leaves trouble_ alone when the reading fails, so a caller cannot tell an unreadable window from
// an empty one here.
Screenful User::look() {
  std::optional<Screenful> read = reader_.read();
  return read ? std::move(*read) : Screenful();
}

// Looks at least once, even with a patience of zero, since the deadline is tested only after a
// look. A failed reading ends the wait at once instead of being tried again. Success leaves
// `missing` empty, which also clears an older trouble when trouble_ is passed in.
std::optional<Screenful> User::until(const Sight& sight, std::string& missing, std::chrono::seconds patience) {
  const auto deadline = std::chrono::steady_clock::now() + patience;
  for (;;) {
    std::optional<Screenful> read = reader_.read();
    if (!read) {
      missing = "the screen reader could not read the window: " + reader_.failure();
      return std::nullopt;
    }
    missing = sight(*read);
    if (missing.empty()) return read;
    if (std::chrono::steady_clock::now() >= deadline) return std::nullopt;
    std::this_thread::sleep_for(kLookAgain);
  }
}

// Asked anew on each call, so a window that has moved is found at its new place.
std::optional<Extents> User::window() { return desk_.window_titled(title_); }

// An accessible keyed "indicator" in the same window marks that window as the overlay; the title
// is then not used, and without a locator the answer is none. For a window at 100,50, a control at
// 20,30 inside it comes out at 120,80 with its size unchanged.
std::optional<Extents> User::on_screen(const Screenful& screen, const Accessible& a) {
  std::optional<Extents> w;
  const Accessible* indicator = nullptr;
  for (const Accessible& other : screen.all()) {
    if (other.window == a.window && other.key == "indicator") indicator = &other;
  }
  if (indicator != nullptr) {
    if (overlay_) w = overlay_(indicator->extents);
  } else {
    w = window();
  }
  if (!w) return std::nullopt;
  return Extents{.x = w->x + a.extents.x, .y = w->y + a.extents.y, .width = a.extents.width, .height = a.extents.height};
}

std::optional<Shot> User::pixels_of(const Screenful& screen, const Accessible& a) {
  const std::optional<Extents> e = on_screen(screen, a);
  if (!e) return std::nullopt;
  return desk_.grab(*e);
}

std::optional<Extents> User::reachable(const std::function<const Accessible*(const Screenful&)>& find,
                                       const std::string& what) {
  // A hand aims at a control that has stopped moving: the same place in two
  // looks one after the other (a page that is still filling in moves it).
  std::optional<Extents> last;
  // `last` lives outside the closure to carry the place from one look to the next. It starts
  // empty, so the first look never counts as settled: a control seen at y 300, 280 and 280 is
  // ready on the third look.
  const Sight ready = [&](const Screenful& screen) -> std::string {
    const Accessible* c = find(screen);
    if (c == nullptr) return what + " is not in the window";
    if (!in_view(screen, *c)) return what + " is outside the window's view";
    if (!c->enabled()) return what + " is disabled";
    const bool settled = last == c->extents;
    last = c->extents;
    return settled ? "" : what + " is still moving";
  };
  std::optional<Screenful> screen = until(ready, trouble_);
  if (!screen) return std::nullopt;
  // `find` gave a control on this very reading, so its result is used without a null test; `find`
  // has to answer the same when asked twice about one reading.
  const std::optional<Extents> place = on_screen(*screen, *find(*screen));
  // The wait that succeeded left trouble_ empty, so the reason has to be set here.
  if (!place) trouble_ = what + " is in a window that is not on the screen";
  return place;
}

bool User::point_at(std::string_view label) {
  const std::optional<Extents> place =
      reachable([label](const Screenful& s) { return s.control(label); }, in_quotes(label));
  if (!place) return false;
  desk_.move_to(place->centre_x(), place->centre_y());
  return true;
}

bool User::click_near(std::string_view context, std::string_view label) {
  // The pointer rests on the text first, which shows the actions around it;
  // then the user sees the control drawn, and moves onto it.
  const std::optional<Extents> text =
      reachable([&](const Screenful& s) { return s.showing(context); }, in_quotes(context));
  if (!text) return false;
  desk_.move_to(text->x + 4, text->centre_y());
  const std::string what = in_quotes(label) + " by " + in_quotes(context);
  // Looked up only after the pointer has moved, because the control may not be there, or may still
  // shift, until the row reacts.
  const std::optional<Extents> place =
      reachable([&](const Screenful& s) { return s.control_near(context, label); }, what);
  if (!place) return false;
  // Drawn once something in it stands apart from its background.
  const Sight drawn = [&](const Screenful&) -> std::string {
    const std::optional<Shot> shot = desk_.grab(*place);
    if (!shot) return "the screen could not be read";
    std::vector<int> lumas;
    for (int y = place->y; y < place->y + place->height; ++y) {
      for (int x = place->x; x < place->x + place->width; ++x) lumas.push_back(shot->at(x, y).luma());
    }
    std::ranges::sort(lumas);
    // The median stands for the background, as long as the drawing covers less than half of the
    // area. With 80 pixels of luma 240 and 20 of luma 40, the median is 240 and the distance 200,
    // so it is drawn; a flat area gives 0. Testing both ends covers dark on light and light on
    // dark. in_view refused empty extents, so there is a pixel to index.
    const int median = lumas[lumas.size() / 2];
    return std::max(median - lumas.front(), lumas.back() - median) > 60 ? "" : what + " is not drawn under the pointer";
  };
  if (!until(drawn, trouble_)) return false;
  desk_.move_to(place->centre_x(), place->centre_y());
  desk_.button(1, true);
  desk_.button(1, false);
  return true;
}

// False can also follow a click that was made, when the focus did not come in time.
bool User::click_into(std::string_view label) {
  if (!click(label)) return false;
  return until(sight::focused(std::string(label)), trouble_).has_value();
}

// Returns once press and release are sent; whether the window has reacted is for the caller to
// wait for.
bool User::click(std::string_view label, int button) {
  if (!point_at(label)) return false;
  desk_.button(button, true);
  desk_.button(button, false);
  return true;
}

bool User::scroll_over(std::string_view label, int steps) {
  if (!point_at(label)) return false;
  desk_.wheel(steps);
  return true;
}

namespace sight {

Sight shows(std::string text) {
  return [text](const Screenful& screen) -> std::string {
    for (const Accessible& a : screen.all()) {
      // The whole name or the whole text has to match, so "Save" is not found in "Save as". One
      // match in view is enough when several accessibles carry the same text.
      if ((a.name == text || a.text == text) && in_view(screen, a)) return "";
    }
    return in_quotes(text) + (screen.shows(text) ? " is outside the window's view" : " is not shown");
  };
}

// The first text missing, in the order given, is the one reported; an empty list holds at once.
Sight shows_all(std::vector<std::string> texts) {
  std::vector<Sight> each;
  for (std::string& t : texts) each.push_back(shows(std::move(t)));
  return all(std::move(each));
}

Sight hides(std::string text) {
  return [text](const Screenful& screen) -> std::string {
    return screen.shows(text) ? in_quotes(text) + " is still shown" : "";
  };
}

// Weaker than hides: a text that is still in the window but scrolled out passes. An empty reading
// passes too, as nothing in it can be in view.
Sight out_of_view(std::string text) {
  return [text](const Screenful& screen) -> std::string {
    for (const Accessible& a : screen.all()) {
      if ((a.name == text || a.text == text) && in_view(screen, a)) return in_quotes(text) + " is still in view";
    }
    return "";
  };
}

Sight enabled(std::string label) {
  return [label](const Screenful& screen) -> std::string {
    const Accessible* c = screen.control(label);
    if (c == nullptr) return in_quotes(label) + " is not in the window";
    // An accessible whose key is the label passes whatever its role; one found otherwise has to be
    // a control. disabled() makes no such exception.
    if (!Screenful::is_control(*c) && c->key != label) return in_quotes(label) + " is no control";
    return c->enabled() ? "" : in_quotes(label) + " is disabled";
  };
}

Sight disabled(std::string label) {
  return [label](const Screenful& screen) -> std::string {
    const Accessible* c = screen.control(label);
    if (c == nullptr) return in_quotes(label) + " is not in the window";
    // Still the control a user knows, only marked as taking no press now.
    if (!Screenful::is_control(*c)) return in_quotes(label) + " is no control (" + c->role + ")";
    return c->enabled() ? in_quotes(label) + " takes presses" : "";
  };
}

Sight reads(std::string key, std::string text) {
  return [key, text](const Screenful& screen) -> std::string {
    const Accessible* a = screen.keyed(key);
    if (a == nullptr) return in_quotes(key) + " is not in the window";
    // A control without a text of its own reads as the texts inside it.
    std::string read = a->shown();
    // Inner texts are joined by single spaces, so "3" and "files" read as "3 files"; the
    // comparison is then exact.
    if (read.empty()) {
      for (const std::string& t : screen.texts_below(*a)) read += (read.empty() ? "" : " ") + t;
    }
    return read == text ? "" : in_quotes(key) + " reads " + in_quotes(read) + ", not " + in_quotes(text);
  };
}

Sight focused(std::string label) {
  return [label](const Screenful& screen) -> std::string {
    const Accessible* c = screen.control(label);
    if (c == nullptr) return in_quotes(label) + " is not in the window";
    if (c->has("focused")) return "";
    // The focus may sit on an entry nested in the labelled control, so what lies below it counts
    // as well.
    for (const Accessible* a : screen.below(*c)) {
      if (a->has("focused")) return "";
    }
    return in_quotes(label) + " does not have the keyboard focus";
  };
}

Sight field(std::string key, std::string text) {
  return [key, text](const Screenful& screen) -> std::string {
    const Accessible* box = screen.keyed(key);
    if (box == nullptr) return in_quotes(key) + " is not in the window";
    // A text that is present but empty still makes the box itself the field; only a box without a
    // text is searched for an entry.
    const Accessible* entry = box->text ? box : nullptr;
    for (const Accessible* a : screen.below(*box)) {
      if (entry == nullptr && a->role == "entry") entry = a;
    }
    if (entry == nullptr || !entry->text) return in_quotes(key) + " holds no text field";
    return *entry->text == text ? "" : in_quotes(key) + " holds " + in_quotes(*entry->text) + ", not " + in_quotes(text);
  };
}

// A control that is not found fails the sight for either value of `set`, so an absent box does not
// pass as unchecked.
Sight state(std::string label, std::string state, bool set) {
  return [label, state, set](const Screenful& screen) -> std::string {
    const Accessible* c = screen.control(label);
    if (c == nullptr) return in_quotes(label) + " is not in the window";
    if (c->has(state) == set) return "";
    return in_quotes(label) + (set ? " is not " : " is still ") + state;
  };
}

// Stops at the first sight that misses something, so the order decides which reason is reported.
Sight all(std::vector<Sight> sights) {
  return [sights](const Screenful& screen) -> std::string {
    for (const Sight& s : sights) {
      if (std::string missing = s(screen); !missing.empty()) return missing;
    }
    return "";
  };
}

}  // namespace sight

}  // namespace talvo::journeys::testing

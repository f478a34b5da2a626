/*
 * Runs Talvo on a real desk and drives it as a user would. SetUp builds the surroundings,
 * start_talvo launches the program and waits for a window that can be read, walk takes the steps
 * one after another, and TearDown ends it all. A step acts through the User and then waits on a
 * Sight, a function that returns an empty string when satisfied and otherwise says what is
 * missing. What the sights judge comes from the accessibles, from the screen's pixels or from the
 * history file.
 */
#include "main/journeys/testing/journey.h"

#include <signal.h>

#include <cmath>
#include <fstream>
#include <numbers>
#include <sstream>
#include <thread>

#include "auth/testing/sign_in_fixture.h"
#include "dbus_layer/testing/tray_reader.h"
#include "latency/account_scope.h"
#include "main/testing/file_bytes.h"
#include "main/testing/run_talvo.h"

namespace talvo::journeys::testing {
namespace {

using namespace std::chrono_literals;

// The window's title, and the application's name on the accessibility bus.
constexpr const char* kTitle = "Talvo";
// How long the user speaks in a dictation, holding the shortcut Talvo starts with.
constexpr auto kSpeech = 2000ms;
// Modifiers come first: the keys go down in this order and up in the reverse one, so space is
// pressed and released while both modifiers are held.
const std::vector<std::uint32_t> kShortcut{keys::control, keys::shift, keys::space};

// The screen's pictures at failures, kept beside the test program's run,
// named by the test; a test's pictures of an earlier run go as it starts.
std::string picture_prefix() {
  // There is a current test only while one runs, so this must be called from within a test, its
  // SetUp or its TearDown.
  const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
  std::string name = std::string(test->test_suite_name()) + "." + test->name() + "-step";
  // Names of parameterised tests hold slashes, which a path would take for folders:
  // "Desks/Journey.Copies/1" becomes "Desks_Journey.Copies_1-step". The "-step" ending also keeps
  // test 1 from matching the pictures of test 10.
  for (char& ch : name) {
    if (ch == '/') ch = '_';
  }
  return name;
}

std::filesystem::path pictures_folder() { return std::filesystem::current_path() / "journey-failures"; }

// The folder is made here, at a failure, so that a run without one does not create it.
std::filesystem::path failure_picture(int step) {
  std::filesystem::create_directories(pictures_folder());
  return pictures_folder() / (picture_prefix() + std::to_string(step) + ".png");
}

void forget_earlier_pictures() {
  std::error_code ec;
  // The paths are gathered first and removed afterwards, because changing a folder while iterating
  // over it leaves open what the iterator sees. With the error code, a folder that does not exist
  // yet simply yields no entries.
  std::vector<std::filesystem::path> earlier;
  for (const auto& entry : std::filesystem::directory_iterator(pictures_folder(), ec)) {
    if (entry.path().filename().string().starts_with(picture_prefix())) earlier.push_back(entry.path());
  }
  for (const auto& path : earlier) std::filesystem::remove(path, ec);
}

}  // namespace

namespace act {

// The label is captured by value, as the closure runs after this call has returned.
std::function<bool(User&)> click(std::string label, int button) {
  return [label, button](User& u) { return u.click(label, button); };
}

std::function<bool(User&)> click_near(std::string context, std::string label) {
  return [context, label](User& u) { return u.click_near(context, label); };
}

std::function<bool(User&)> type_into(std::string label, std::string text) {
  return [label, text](User& u) {
    if (!u.click_into(label)) return false;
    u.type(text);
    return true;
  };
}

std::function<bool(User&)> type(std::string text) {
  return [text](User& u) {
    u.type(text);
    return true;
  };
}

std::function<bool(User&)> press(std::vector<std::uint32_t> chord) {
  return [chord](User& u) {
    u.press(chord);
    return true;
  };
}

std::function<bool(User&)> scroll_over(std::string label, int steps) {
  return [label, steps](User& u) { return u.scroll_over(label, steps); };
}

// Does nothing and succeeds, for a step that only waits for its sight.
std::function<bool(User&)> look() {
  return [](User&) { return true; };
}

}  // namespace act

void Journey::SetUp() {
  forget_earlier_pictures();
  ServiceTest::SetUp();
  // A fatal failure in the base SetUp returns from that function alone, so it has to be checked
  // before going on here.
  if (HasFatalFailure()) return;
  // The program and the account scope read the service's configuration from
  // the environment.
  ::setenv("TALVO_API_URL", config_.api_origin.c_str(), 1);
  ::setenv("TALVO_CLERK_ISSUER", config_.issuer.c_str(), 1);
  ::setenv("TALVO_CLERK_CLIENT_ID", config_.client_id.c_str(), 1);
  data_dir_ = home_.data_dir();
  std::string failure;
  desk_ = Desk::start(GetParam(), dir_.path(), failure);
  ASSERT_EQ(failure, "") << "the " << desk_name(GetParam()) << " desk did not start";
  // The accessibility services sit on the session bus that holds the secret
  // store, as on a desktop, with a screen reader on.
  access_.emplace(std::string(std::getenv("DBUS_SESSION_BUS_ADDRESS")));
  ASSERT_EQ(access_->failure(), "");
  access_->turn_screen_reader_on();
  tray_.emplace(dbus_layer::fixtures::StandInWatcher::Host::registered);
  mic_.emplace(dir_.path());
  ASSERT_TRUE(mic_->ready()) << "the microphone's pipe could not be made";
  // The temporary stream closes at the end of the statement, so the file is complete before
  // start_talvo hands its path to the program.
  std::ofstream(dir_.path() / "ca.pem") << auth::testing::provider().ca_pem;
}

void Journey::TearDown() {
  // Talvo ends first, while its display, bus and microphone still stand. The resets then run in
  // the reverse order of creation, so that what was built on another part goes before it. After a
  // failed SetUp, talvo_ is empty and there is nothing to end.
  if (talvo_) end_talvo();
  user_.reset();
  reader_.reset();
  talvo_.reset();
  mic_.reset();
  tray_.reset();
  access_.reset();
  desk_.reset();
  ServiceTest::TearDown();
}

// The label is looked up and the pixels are taken anew at each evaluation, so waiting on this
// sight follows a changing window.
Sight Journey::pixels(std::string label, std::function<std::string(const Shot&)> judge) {
  return [this, label, judge](const Screenful& screen) -> std::string {
    const Accessible* a = screen.control(label);
    if (a == nullptr) return "\"" + label + "\" is not in the window";
    const std::optional<Shot> shot = user_->pixels_of(screen, *a);
    if (!shot) return "the screen could not be read";
    return judge(*shot);
  };
}

// Checks that a text the accessibles report is really painted, by the spread of brightness over
// its area. Text of luma 40 on a ground of 255 spreads 215 and passes; an evenly filled area
// spreads 0 and fails.
Sight Journey::drawn(std::string text) {
  return [this, text](const Screenful& screen) -> std::string {
    for (const Accessible& a : screen.all()) {
      // Matches out of view are passed over, and the first one in view decides; later ones are not
      // looked at.
      if ((a.name != text && a.text != text) || !in_view(screen, a)) continue;
      const std::optional<Shot> shot = user_->pixels_of(screen, a);
      if (!shot) return "the screen could not be read";
      // The bounds start at opposite ends so that the first pixel sets both. A shot without pixels
      // leaves -255, which fails.
      int low = 255, high = 0;
      for (int y = shot->area.y; y < shot->area.y + shot->area.height; ++y) {
        for (int x = shot->area.x; x < shot->area.x + shot->area.width; ++x) {
          low = std::min(low, shot->at(x, y).luma());
          high = std::max(high, shot->at(x, y).luma());
        }
      }
      return high - low > 60 ? "" : "\"" + text + "\" is not drawn where the window shows it";
    }
    return "\"" + text + "\" is not shown";
  };
}

// Depends on the environment SetUp fills in; an account scope that cannot be had reads as empty.
std::string Journey::scope() const {
  return latency::account_scope(std::string(auth::testing::kSubject)).value_or("");
}

history::Saved Journey::finished_setup(const std::vector<Dictated>& dictated) const {
  history::Saved saved = history::Saved::new_installation();
  saved.setup.status = history::SetupStatus::complete;
  // The clock is read once, so entries made 60 and 30 seconds ago lie exactly 30000 ms apart.
  const auto now = std::chrono::system_clock::now();
  for (const Dictated& d : dictated) {
    history::HistoryEntry e;
    e.id = d.id;
    e.text = d.text;
    e.scope = scope();
    e.duration_ms = 3200;
    e.timestamp_ms = std::chrono::duration_cast<std::chrono::milliseconds>((now - d.ago).time_since_epoch()).count();
    saved.entries.push_back(std::move(e));
  }
  return saved;
}

void Journey::start_talvo(const std::optional<history::Saved>& saved) {
  // The history has to be in place before the program starts. Without `saved` nothing is written
  // or removed, so a file already there stays.
  if (saved) {
    std::filesystem::create_directories(data_dir_);
    std::ofstream(data_dir_ / "history.json") << saved->to_json();
  }
  std::map<std::string, std::optional<std::string>> env = desk_->program_env();
  const std::filesystem::path runtime = dir_.path() / "runtime";
  std::filesystem::create_directories(runtime);
  // The runtime folder has to be its owner's alone, and these permissions replace whatever the
  // umask left.
  std::filesystem::permissions(runtime, std::filesystem::perms::owner_all);
  // insert leaves existing keys alone, so a variable the desk has set, such as its runtime folder,
  // wins over the value given here.
  env.insert({{"TALVO_TEST_ROOTS", (dir_.path() / "ca.pem").string()},
              {"ALSA_CONFIG_PATH", mic_->config().string()},
              {"TALVO_TEST_WINDOWS", "1"},
              // The paste target shares a loaded machine with the program: the
              // paste waits for its read, not for a second.
              {"TALVO_TEST_PASTE_READ_WAIT_MS", "600000"},
              {"XDG_CONFIG_HOME", (dir_.path() / "config").string()},
              {"XDG_CACHE_HOME", (dir_.path() / "cache").string()},
              {"XDG_RUNTIME_DIR", runtime.string()}});
  talvo_.emplace(main::testing::talvo_test_program(), env, dir_.path());
  ASSERT_TRUE(talvo_->started()) << "could not start " << main::testing::talvo_test_program();
  reader_.emplace(kTitle, access_->session_address(), dir_.path());
  user_.emplace(*desk_, *reader_, kTitle);
  // The pill's window lies where its capsule shows, less the capsule's place in it.
  user_->locate_overlay([this](const Extents& indicator) -> std::optional<Extents> {
    const std::optional<PillLook> look = pill();
    if (!look) return std::nullopt;
    // Accessibles carry extents within their window, so the window's place has to come from the
    // pixels. A capsule seen at 900,1000 whose indicator lies at 20,10 puts the window at 880,990.
    return Extents{.x = look->capsule.x - indicator.x, .y = look->capsule.y - indicator.y};
  });
  // A first start, or setup still to do, opens the window by itself; with
  // setup done Talvo starts in the tray, and the user opens it from there.
  const bool in_tray = saved && saved->setup.status == history::SetupStatus::complete;
  const auto deadline = std::chrono::steady_clock::now() + 2 * kPatience;
  bool asked = false;
  // Both are needed: the window can be on the screen before the screen reader has anything from
  // it.
  while (!user_->window() || user_->look().empty()) {
    // A program that has ended fails the start at once, rather than after the whole wait.
    if (!talvo_->running() || std::chrono::steady_clock::now() > deadline) {
      FAIL() << "the window never showed; " << talvo_said() << "\nthe screen reader: " << reader_->failure();
    }
    // `asked` stays false until a tray item is there to activate, so the request is repeated until
    // it gets through and then not sent again.
    if (in_tray && !asked) asked = tray_activate();
    std::this_thread::sleep_for(100ms);
  }
  // What Talvo says as it starts (on the headless sway: that the desktop
  // gives it no shortcut) shows for a few seconds in the pill and above the
  // page, moving the page down meanwhile; the user starts once it is gone.
  std::string missing;
  const Sight quiet = [](const Screenful& screen) -> std::string {
    return screen.keyed("notice") == nullptr ? "" : "Talvo still shows a notice";
  };
  ASSERT_TRUE(user_->until(quiet, missing)) << missing << "\n" << user_->look().summary();
}

std::string Journey::talvo_said() {
  const bool runs = talvo_->running();
  return (runs ? std::string("talvo runs") : "talvo ended with status " + std::to_string(talvo_->status().value_or(-1))) +
         "; it said:\n" + talvo_->err();
}

// Stops at the first step that fails, since later steps build on the state it should have left. An
// act that returns false is reported with the user's trouble, an unmet sight with what it missed
// and a picture.
void Journey::walk(const std::vector<Step>& steps) {
  ASSERT_TRUE(user_) << "talvo was not started";
  for (std::size_t i = 0; i < steps.size(); ++i) {
    const Step& step = steps[i];
    const std::string where = "step " + std::to_string(i + 1) + " (" + step.does + ")";
    // A step may come without an act; its sight is then awaited straight away.
    if (step.act && !step.act(*user_)) {
      const std::string trouble = user_->trouble();
      ADD_FAILURE() << where << " could not be done: " << trouble << "\nthe window showed:\n"
                    << user_->look().summary() << talvo_said();
      return;
    }
    std::string missing;
    if (!user_->until(step.sees, missing)) {
      const std::filesystem::path picture = failure_picture(static_cast<int>(i + 1));
      if (const auto shot = desk_->grab(desk_->screen())) shot->save_png(picture);
      ADD_FAILURE() << where << ": " << missing << "\nthe screen is in " << picture << "; the window showed:\n"
                    << user_->look().summary() << talvo_said();
      return;
    }
  }
}

// Reads the file afresh, and a file that cannot be read counts as empty, so a sight waiting on it
// is merely not satisfied yet.
std::string Journey::history() const {
  return main::testing::read_whole_file(data_dir_ / "history.json").value_or("");
}

// Searches the raw JSON, so `text` must be given as the file spells it, with quotes and line
// breaks escaped.
Sight Journey::history_holds(std::string text) const {
  return [this, text](const Screenful&) -> std::string {
    return history().find(text) != std::string::npos ? "" : "history.json does not hold " + text;
  };
}

std::vector<std::int16_t> Journey::tone(std::chrono::milliseconds length) {
  // Multiplying before dividing keeps parts of a second: at a rate of 48000, 300 ms gives 14400
  // samples, where 300 / 1000 alone would give 0.
  std::vector<std::int16_t> samples(static_cast<std::size_t>(main::testing::PacedMicrophone::kRate * length.count() / 1000));
  for (std::size_t i = 0; i < samples.size(); ++i) {
    // The peak of 12000 stays well inside the 16-bit range. The pitch is 440 Hz when 48000 samples
    // are played a second, about 109 samples a wave.
    samples[i] = static_cast<std::int16_t>(12000 * std::sin(2 * std::numbers::pi * 440.0 * double(i) / 48000.0));
  }
  return samples;
}

void Journey::service_writes(const std::string& text, std::chrono::seconds delay) const {
  for (int i = 0; i < 8; ++i) {
    // The body is JSON inside a JSON string, hence the backslashes. `text` goes in as it is, so it
    // must hold no quote, backslash or line break. "Hello" with a delay of 2 gives {"status": 200,
    // "delay": 2, "body": "{\"text\": \"Hello\", \"heard\": \"raw\"}"}.
    transcription::testing::stand_in_service().script(
        "POST /v1/transcriptions", R"({"status": 200, "delay": )" + std::to_string(delay.count()) +
                                       R"(, "body": "{\"text\": \")" + text + R"(\", \"heard\": \"raw\"}"})");
  }
}

// On X11 the shortcut is still held when this returns, so stop_dictating has to follow to release
// it. On sway one click starts the recording and another stops it.
std::function<bool(User&)> Journey::start_dictating() {
  return [this](User& u) {
    if (desk_->kind() == DeskKind::x11) {
      // The shortcut goes to whichever window is in front.
      desk_->keys_down(kShortcut);
    } else {
      // The user finds the pill on the screen first.
      if (!u.until(pill_shows([](const std::optional<PillLook>& p) { return p ? "" : "no pill on the screen"; }))) {
        return false;
      }
      const std::optional<PillLook> resting = pill();
      // This is a second look at the screen, and the pill may have gone since the first.
      if (!resting) return false;
      desk_->move_to(resting->capsule.centre_x(), resting->capsule.centre_y());
      desk_->button(1, true);
      desk_->button(1, false);
    }
    // The user speaks once the pill shows its level bars: the recording runs.
    const Sight recording = [](const Screenful& screen) -> std::string {
      return screen.keyed("wave") != nullptr ? "" : "the pill shows no recording";
    };
    // Speech played before the recording runs would be lost, so the tone waits for the level bars.
    if (!u.until(recording)) return false;
    mic_->play(tone(kSpeech));
    return true;
  };
}

std::function<bool(User&)> Journey::stop_dictating() {
  return [this](User& u) {
    if (desk_->kind() == DeskKind::x11) {
      desk_->keys_up(kShortcut);
      return true;
    }
    // The pill is located again rather than remembered, as its capsule may have changed since the
    // recording began.
    const std::optional<PillLook> recording = pill();
    if (!recording) {
      // walk prints this note as the reason the step could not be done.
      u.note_trouble("no pill on the screen");
      return false;
    }
    desk_->move_to(recording->capsule.centre_x(), recording->capsule.centre_y());
    desk_->button(1, true);
    desk_->button(1, false);
    return true;
  };
}

std::function<bool(User&)> Journey::dictate() {
  return [this](User& u) {
    if (!start_dictating()(u)) return false;
    // Waits out the 2000 ms of speech and 300 ms more, so that the recording is not stopped before
    // the tone's end.
    std::this_thread::sleep_for(kSpeech + 300ms);
    return stop_dictating()(u);
  };
}

std::optional<PillLook> Journey::pill() {
  const Extents screen = desk_->screen();
  const std::optional<Extents> window = user_->window();
  // Searches a band at the foot of the screen, at most 160 pixels high and starting below Talvo's
  // window, so that the window's own pixels are not taken for the pill. On a screen 1080 high, a
  // window ending at 900 gives 920 as the top; one ending at 1000 gives 1000 and leaves 80 rows.
  const int top = std::max(window ? window->y + window->height : 0, screen.height - 160);
  const std::optional<Shot> band = desk_->grab({.x = 0, .y = top, .width = screen.width, .height = screen.height - top});
  return band ? find_pill(*band) : std::nullopt;
}

// `expect` is also called when no pill is found, so it must cope with an empty optional.
Sight Journey::pill_shows(std::function<std::string(const std::optional<PillLook>&)> expect) {
  return [this, expect](const Screenful&) { return expect(pill()); };
}

// Returns false while the tray has no items, which start_talvo takes as a sign to ask again. Of
// several items the last one listed is used.
bool Journey::tray_activate() {
  const std::vector<std::string> items = tray_->items();
  if (items.empty()) return false;
  dbus_layer::fixtures::TrayReader(items.back()).activate();
  return true;
}

bool Journey::tray_choose(const std::string& entry) {
  const std::vector<std::string> items = tray_->items();
  if (items.empty()) return false;
  dbus_layer::fixtures::TrayReader tray(items.back());
  for (const auto& e : tray.menu()) {
    // The label must match exactly, and a disabled entry is passed over, so false can mean that
    // the entry is there but cannot be chosen.
    if (e.label == entry && e.enabled) {
      tray.click(e.number);
      return true;
    }
  }
  return false;
}

void Journey::end_talvo() {
  // A test may end Talvo itself before TearDown calls this again; the flag keeps the signal and
  // the checks from running twice.
  if (!talvo_ || ended_) return;
  ended_ = true;
  talvo_->end(SIGTERM, std::chrono::seconds(60));
  const std::string err = talvo_->err();
  EXPECT_EQ(talvo_->status(), 0) << "talvo did not end cleanly (" << talvo_->how() << "); it said:\n" << err;
  // The exit status alone is not enough: the undefined behaviour sanitizer by default prints
  // "runtime error" and lets the program go on, so its reports are looked for in the error output.
  EXPECT_EQ(err.find("Sanitizer"), std::string::npos) << err;
  EXPECT_EQ(err.find("runtime error"), std::string::npos) << err;
}

}  // namespace talvo::journeys::testing

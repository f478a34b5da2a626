// The Settings page's actions and texts, over a stand-in controller link.
#include <gtest/gtest.h>

#include "main_window/look.h"
#include "main_window/main_window.h"
#include "main_window/settings_page_view.h"

namespace talvo::main_window {
namespace {

// A signed-in account with a loaded store and setup complete, so that the loading guards let
// actions through and each test changes only the facts it is about.
std::shared_ptr<HeldLink> settings_link() {
  auto link = std::make_shared<HeldLink>();
  link->facts.auth = Auth::SignedIn;
  link->records.revision = 1;
  link->records.loading = false;
  link->records.scope = "acct";
  link->records.setup_status = "complete";
  link->records.progress.status = history::SetupStatus::complete;
  return link;
}

// Whether any text of the tree reads `text`.
bool shows(const El& el, std::string_view text) {
  // The element's own text is compared whole, not searched for a part, and the children follow
  // depth first.
  if (el.text_body() && el.text_body()->text == text) return true;
  for (const El& c : el.children()) {
    if (shows(c, text)) return true;
  }
  return false;
}

// Picks the requests of one type in the order they were sent, so a test can check counts and order
// without minding requests of other types.
template <typename R>
std::vector<R> sent_of(const HeldLink& link) {
  std::vector<R> out;
  for (const PageRequest& r : link.requests) {
    if (const auto* x = std::get_if<R>(&r)) out.push_back(*x);
  }
  return out;
}

TEST(SettingsPage, AMissingMicrophoneIsNamedOnceTheListIsLoaded) {
  auto link = settings_link();
  link->records.saved.microphone = audio::InputDevice{"usb-1", "Desk Mic"};
  MainWindow w(link);
  EXPECT_FALSE(missing_microphone_note(w)) << "nothing is known before the list";
  const auto listed = sent_of<request::ListMicrophones>(*link);
  // No refresh has been called yet, so this one request comes from building the window.
  ASSERT_EQ(listed.size(), 1u);
  // The answer must carry the generation of the request, or `sync` would not take the list.
  link->facts.answers.mic_generation = listed[0].generation;
  link->facts.answers.microphones = MicList{.state = MicList::State::Loaded, .devices = {{"hda-0", "Built-in"}}};
  EXPECT_TRUE(w.sync());
  EXPECT_EQ(missing_microphone_note(w), "Desk Mic is not connected. Connect it, or choose another microphone.");
  // The device is now in the link's answer, but that answer still has the first generation while
  // the refresh below moves the window on to the next one.
  link->facts.answers.microphones.devices.push_back({"usb-1", "Desk Mic"});
  w.refresh_microphones();  // a newer request: the old answer is not taken
  w.sync();
  EXPECT_TRUE(w.settings.mic_loading);
  // With the generations equal again the list is taken. It now holds usb-1, the chosen id, so the
  // note goes away.
  link->facts.answers.mic_generation = w.settings.mic_generation;
  w.sync();
  EXPECT_FALSE(missing_microphone_note(w));
}

TEST(SettingsPage, OnePressTurnsHistoryOffAndTheNextTurnsItOn) {
  auto link = settings_link();
  MainWindow w(link);
  w.press_save_history();
  EXPECT_EQ(sent_of<request::SetSaveHistory>(*link), (std::vector<request::SetSaveHistory>{{false}}));
  // The press negates the stored value, not the last one requested, so the test has to store the
  // result itself before the second press can ask for true.
  link->records.saved.save_history = false;
  w.press_save_history();
  EXPECT_EQ(sent_of<request::SetSaveHistory>(*link), (std::vector<request::SetSaveHistory>{{false}, {true}}));
}

TEST(SettingsPage, SwitchesFlipOneCueAndDoNothingWhileLoading) {
  auto link = settings_link();
  MainWindow w(link);
  w.flip_sound(1);
  ASSERT_EQ(sent_of<request::SetSounds>(*link).size(), 1u);
  const sounds::Settings s = sent_of<request::SetSounds>(*link)[0].sounds;
  // Only `done` was flipped. It comes out true, so it starts as false here, while the other two
  // start as true and are passed on unchanged.
  EXPECT_TRUE(s.start_end);
  EXPECT_TRUE(s.done);
  EXPECT_TRUE(s.error);
  // From here on each action should return before it sends anything, so the one sound request from
  // above stays the only one.
  link->records.loading = true;
  w.flip_sound(0);
  w.press_save_history();
  w.set_theme(1);
  EXPECT_EQ(sent_of<request::SetSounds>(*link).size(), 1u);
  EXPECT_TRUE(sent_of<request::SetSaveHistory>(*link).empty()) << "history switched while loading";
  // The theme goes out through `ask`, not `request`, so it is looked for in another list than the
  // two above.
  for (const auto& [what, value] : link->asked) EXPECT_NE(what, Ask::SetTheme) << "theme stored while loading";
}

TEST(SettingsPage, OpeningTheMicrophoneMenuEndsACaptureAndListsAgain) {
  auto link = settings_link();
  MainWindow w(link);
  w.begin_key_capture();
  // Taken after the window is built, because building it already asks for a list; only the step
  // from here counts.
  const std::uint64_t generation = w.settings.mic_generation;
  w.toggle_microphone_menu();
  EXPECT_TRUE(w.mic_menu_open);
  EXPECT_FALSE(w.capture.running());
  EXPECT_EQ(w.settings.mic_generation, generation + 1);
  // The second press takes the early return in `toggle_microphone_menu`, before the refresh, so
  // the generation stays where it was.
  w.toggle_microphone_menu();
  EXPECT_FALSE(w.mic_menu_open);
  EXPECT_EQ(w.settings.mic_generation, generation + 1) << "closing lists nothing";
}

TEST(SettingsPage, TheUpdatesRowShowsOnlyWithAChannelAndSaysWhatANightlyBuildDoes) {
  struct Case {
    const char* name;
    bool channel_set, installed_nightly, nightly;
    const char* text;  // none: no Updates row
  };
  // The first case has a nightly build installed and still expects no row: `update_channel_set`
  // alone decides whether the row shows. In the other three, only a nightly build on the stable
  // channel gets the text about staying.
  const Case cases[] = {
      {"not known yet", false, true, false, nullptr},
      {"nightly build on stable", true, true, false, "You'll stay on this nightly build until the next stable release."},
      {"nightly build on nightly", true, true, true, "Nightly builds get changes first and can be unstable."},
      {"stable build", true, false, false, "Nightly builds get changes first and can be unstable."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto link = settings_link();
    link->records.update_channel_set = c.channel_set;
    link->facts.installed_nightly = c.installed_nightly;
    link->facts.update_nightly = c.nightly;
    MainWindow w(link);
    std::vector<El> layers;
    const El page = settings_page(w, kit_theme(false), layers);
    EXPECT_EQ(shows(page, "Updates"), c.text != nullptr);
    // A null text means no row is expected, and a string view must not be made from a null
    // pointer.
    if (c.text) {
      EXPECT_TRUE(shows(page, c.text));
    }
    EXPECT_TRUE(shows(page, "Theme"));
    EXPECT_TRUE(shows(page, "Version"));
  }
}

TEST(SettingsPage, TheHistoryTextSaysPerAccountFromTheCheckingStageOn) {
  auto link = settings_link();
  link->facts.auth = Auth::Starting;
  // The text depends on the window's own account status, so each stage gets a window built after
  // the link's facts are set.
  MainWindow starting(link);
  std::vector<El> layers;
  EXPECT_TRUE(shows(settings_page(starting, kit_theme(false), layers),
                    "Newest 1,000 transcripts, on this device. No audio."));
  link->facts.auth = Auth::Checking;
  MainWindow checking(link);
  EXPECT_TRUE(shows(settings_page(checking, kit_theme(false), layers),
                    "Newest 1,000 transcripts per account, on this device. No audio."));
  // The account is still at the checking stage, which shows that loading is tested before the
  // account text is put together.
  link->records.loading = true;
  MainWindow loading(link);
  EXPECT_TRUE(shows(settings_page(loading, kit_theme(false), layers), "Loading settings\u2026"));
}

}  // namespace
}  // namespace talvo::main_window

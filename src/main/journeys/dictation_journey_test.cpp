// A dictation as a user makes one with Talvo in the background: on X11 the
// shortcut held over their editor pastes the text into it; on the headless
// sway, which has no shortcut or remote-desktop portal, the pill starts and
// ends the dictation, says the text was not pasted, and its Copy puts the
// text on the clipboard. Either way the transcript tops the Dictation page
// and history.json.
#include <xcb/xcb.h>

#include <gtest/gtest.h>

#include "history/records/output_settings.h"
#include "main/journeys/testing/journey.h"
#include "platform/testing/x_clients.h"
#include "spoken/transcript_rules.h"

namespace talvo::journeys {
namespace {

using namespace std::chrono_literals;
using namespace testing;  // NOLINT(google-build-using-namespace): the journeys' own vocabulary
namespace s = testing::sight;

constexpr const char* kSpoken = "Send the layout to Mira before the review";

class DictationJourney : public Journey {
 protected:
  void SetUp() override {
    Journey::SetUp();
    if (HasFatalFailure()) return;
    service_writes(kSpoken);
    start_talvo(finished_setup());
  }

  const std::string written_ = spoken::apply_transcript_rules(kSpoken, history::OutputSettings{}, {});
};

// Where an X window shows on the screen.
std::optional<Extents> x_window_on_screen(xcb_window_t window) {
  xcb_connection_t* c = xcb_connect(nullptr, nullptr);
  const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
  xcb_translate_coordinates_reply_t* at =
      xcb_translate_coordinates_reply(c, xcb_translate_coordinates(c, window, root, 0, 0), nullptr);
  xcb_get_geometry_reply_t* size = xcb_get_geometry_reply(c, xcb_get_geometry(c, window), nullptr);
  std::optional<Extents> out;
  if (at != nullptr && size != nullptr) out = Extents{.x = at->dst_x, .y = at->dst_y, .width = size->width, .height = size->height};
  std::free(at);
  std::free(size);
  xcb_disconnect(c);
  return out;
}

TEST_P(DictationJourney, TheTextArrivesAndTopsTheFeed) {
  const Sight in_history = history_holds(R"("text":")" + written_ + R"(")");
  if (GetParam() == DeskKind::x11) {
    fixtures::PasteTarget editor;
    const Sight pasted = [&editor, this](const Screenful&) -> std::string {
      const auto read = editor.received();
      return read == written_ ? "" : "the editor holds \"" + read.value_or("") + "\"";
    };
    walk({
        {"looks at the Dictation page", act::look(),
         s::shows_all({"No transcripts yet", "Hold Ctrl + Shift + Space in any app to dictate."})},
        {"clicks into their editor",
         [&editor](User& u) {
           const std::optional<Extents> at = x_window_on_screen(editor.window());
           if (!at) return false;
           u.desk().move_to(at->centre_x(), at->centre_y());
           u.desk().button(1, true);
           u.desk().button(1, false);
           return true;
         },
         s::shows("No transcripts yet")},
        {"holds the shortcut and speaks", dictate(), pasted},
        {"looks at the Dictation page again", act::look(),
         s::all({s::shows_all({written_, "1 transcript"}), drawn(written_), s::hides("No transcripts yet"), in_history})},
    });
    return;
  }
  // Without the desktop's remote-desktop portal nothing can be pasted: the
  // text waits for the user to copy it from the pill.
  walk({
      {"looks at the Dictation page", act::look(),
       s::shows_all({"No transcripts yet", "Hold Ctrl + Shift + Space in any app to dictate."})},
      {"presses the pill, speaks and presses it again", dictate(),
       s::all({s::shows_all({written_, "1 transcript",
                             "Not pasted: automatic paste is unavailable. Install wl-clipboard, restart Talvo, and allow "
                             "access. Click Copy on the dictation bar."}),
               in_history})},
      {"clicks Copy on the pill", act::click("action"),
       s::all({s::shows_all({"Transcript copied. Paste it manually.",
                             "Not pasted. The transcript is on the clipboard. Paste it manually."}),
               [this](const Screenful&) -> std::string {
                 const std::string held = desk().clipboard();
                 return held == written_ ? "" : "the clipboard holds \"" + held + "\"";
               }})},
  });
}

TALVO_JOURNEY_ON_EVERY_DESK(DictationJourney);

}  // namespace
}  // namespace talvo::journeys

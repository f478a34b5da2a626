#include "platform/linux_clipboard/clipboard_manager.h"

#include <gtest/gtest.h>

#include "platform/linux_clipboard/clipboard_service.h"
#include "platform/testing/x_clients.h"
#include "platform/testing/x_server_test.h"

namespace talvo::platform {
namespace {

using fixtures::ClipboardPeer;
using fixtures::PeerOptions;
using fixtures::selection_owner;
using fixtures::StandInManager;
using fixtures::xclip_read;
using namespace std::chrono_literals;

const std::string kImage("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16);

class ClipboardAtExit : public fixtures::XServerTest {
 protected:
  void TearDown() override { release_kept_clipboard_owner(); }

  // After a paste the program serves the earlier clipboard, whose owner then
  // went away (the application it came from was closed).
  void serve_restored_clipboard() {
    {
      ClipboardPeer earlier(PeerOptions{.targets = {{"UTF8_STRING", "UTF8_STRING", 8, "earlier text"},
                                                    {"image/png", "image/png", 8, kImage}}});
      auto snapshot = x11_clipboard_service("the transcript");
      ASSERT_TRUE(snapshot) << snapshot.error().full();
      ASSERT_TRUE(snapshot->restore());
    }
    ASSERT_EQ(xclip_read("UTF8_STRING").out, "earlier text");
  }
};

TEST_F(ClipboardAtExit, TheManagerTakesOverTheRestoredClipboard) {
  StandInManager manager(StandInManager::Answer::save);
  serve_restored_clipboard();
  auto handed = hand_clipboard_to_manager();
  ASSERT_TRUE(handed) << handed.error().full();
  EXPECT_EQ(*handed, ManagerHandOff::saved);
  EXPECT_EQ(manager.copied(), (std::vector<std::string>{"UTF8_STRING", "image/png"}));
  // The manager owns CLIPBOARD now, so it outlives the program.
  EXPECT_EQ(selection_owner("CLIPBOARD"), manager.window());
  EXPECT_EQ(xclip_read("UTF8_STRING").out, "earlier text");
  EXPECT_EQ(xclip_read("image/png").out, kImage);
}

TEST_F(ClipboardAtExit, WithoutASavingManagerTheProgramKeepsServing) {
  struct Case {
    const char* name;
    std::optional<StandInManager::Answer> manager;  // none: no manager runs
    ManagerHandOff outcome;
  };
  const Case cases[] = {
      {"no manager", std::nullopt, ManagerHandOff::no_manager},
      {"refusing manager", StandInManager::Answer::refuse, ManagerHandOff::refused},
      {"silent manager", StandInManager::Answer::never, ManagerHandOff::no_answer},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::optional<StandInManager> manager;
    if (c.manager) manager.emplace(*c.manager);
    serve_restored_clipboard();
    const xcb_window_t ours = selection_owner("CLIPBOARD");
    // The silent manager is the one case that waits: for the whole limit.
    auto handed = hand_clipboard_to_manager(50ms);
    ASSERT_TRUE(handed) << handed.error().full();
    EXPECT_EQ(*handed, c.outcome);
    if (manager) {
      EXPECT_EQ(manager->save_requests(), 1);
    }
    EXPECT_EQ(selection_owner("CLIPBOARD"), ours);
    EXPECT_EQ(xclip_read("UTF8_STRING").out, "earlier text");
  }
}

TEST_F(ClipboardAtExit, NothingIsHandedOverThatTheProgramDoesNotServe) {
  StandInManager manager(StandInManager::Answer::save);
  auto before_any_paste = hand_clipboard_to_manager();
  ASSERT_TRUE(before_any_paste);
  EXPECT_EQ(*before_any_paste, ManagerHandOff::not_owner);

  serve_restored_clipboard();
  ClipboardPeer newer(PeerOptions{.targets = {{"UTF8_STRING", "UTF8_STRING", 8, "copied later"}}});
  auto after_a_copy = hand_clipboard_to_manager();
  ASSERT_TRUE(after_a_copy);
  EXPECT_EQ(*after_a_copy, ManagerHandOff::not_owner);
  EXPECT_EQ(manager.save_requests(), 0);
  EXPECT_FALSE(newer.lost_ownership());
}

}  // namespace
}  // namespace talvo::platform

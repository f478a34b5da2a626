/*
 * Tests the X11 helpers: the keycode lookup on keymaps built by hand, the connection error on a
 * display that can't be reached, and the rest against the fixture's X server. The server tests
 * open a connection, change or query real server state and compare what the helpers report.
 */
#include "platform/linux/x11.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "platform/testing/x_clients.h"
#include "platform/testing/x_server_test.h"

namespace talvo::platform {
namespace {

// Seven keysyms at two per keycode make three whole rows, keycodes 8 to 10, and one keysym left
// over. The row of keycode k starts at index (k - 8) * 2, so 0x56 at index 3 belongs to keycode 9.
TEST(KeycodesForKeysyms, RowsAreKeycodesFromTheMinimum) {
  // Two keysyms per keycode from keycode 8; the last row is incomplete.
  KeyboardMap map{{0x61, 0x41, 0x76, 0x56, 0xffe3, 0, 0x61}, 2, 8};
  struct Case {
    std::vector<std::uint32_t> syms;
    std::vector<std::uint8_t> codes;
  };
  // The third case asks for the keysym of keycode 10 first and still expects 8 before 10: the
  // result follows the keycodes, not the order of the question.
  const Case cases[] = {
      {{0x61}, {8}},            // the partial row holding 0x61 is ignored
      {{0x56}, {9}},            // second column counts
      {{0xffe3, 0x41}, {8, 10}},
      {{0x1234}, {}},
      {{}, {}},
  };
  for (const Case& c : cases) EXPECT_EQ(keycodes_for_keysyms(map, c.syms), c.codes);
}

// 300 rows from keycode 8 would run to 307, which a byte can't hold. The result must stop at 255,
// giving 255 - 8 + 1 = 248 codes, instead of wrapping round to low keycodes.
TEST(KeycodesForKeysyms, NeverReturnsKeycodesAbove255) {
  KeyboardMap map{std::vector<std::uint32_t>(300, 0x20), 1, 8};
  const std::array<std::uint32_t, 1> space = {0x20};
  const auto codes = keycodes_for_keysyms(map, space);
  ASSERT_EQ(codes.size(), 248u);
  EXPECT_EQ(codes.front(), 8);
  EXPECT_EQ(codes.back(), 255);
}

TEST(OpenX11Connection, NamesTheDisplayProblem) {
  setenv("DISPLAY", ":999", 1);
  auto conn = open_x11_connection();
  ASSERT_FALSE(conn);
  EXPECT_TRUE(conn.error().message().starts_with("could not connect to DISPLAY: "));
  EXPECT_TRUE(conn.error().message().ends_with(". X11 integration requires a working X server"));
}

using X11Helpers = fixtures::XServerTest;

// A missing property and one that holds window 0 must both read as none, while a real id comes
// back unchanged.
TEST_F(X11Helpers, ActiveWindowReadsTheRootProperty) {
  auto conn = open_x11_connection();
  ASSERT_TRUE(conn) << conn.error().full();
  xcb_connection_t* c = conn->conn.get();
  const xcb_window_t root = screen_of(c, conn->screen_number)->root;
  EXPECT_EQ(active_window(c, root), std::nullopt) << "no _NET_ACTIVE_WINDOW yet";

  const xcb_atom_t active = fixtures::intern(c, "_NET_ACTIVE_WINDOW");
  for (std::uint32_t value : {0u, 0x400007u}) {
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, root, active, XCB_ATOM_WINDOW, 32, 1, &value);
    fixtures::sync(c);
    EXPECT_EQ(active_window(c, root), value == 0 ? std::nullopt : std::optional(value));
  }
}

// A request's reply, or the server's error, or the connection's failure, each under the
// caller's text.
TEST_F(X11Helpers, ReplyOfGivesTheReplyOrWhyThereIsNone) {
  auto conn = open_x11_connection();
  ASSERT_TRUE(conn) << conn.error().full();
  xcb_connection_t* c = conn->conn.get();
  // The request is made while the arguments are evaluated, so reply_of tests the connection after
  // the attempt to send.
  const auto attributes = [](xcb_connection_t* on, xcb_window_t window) {
    return reply_of(on, xcb_get_window_attributes(on, window), xcb_get_window_attributes_reply, "not sent",
                    "no reply");
  };

  const auto root = attributes(c, screen_of(c, conn->screen_number)->root);
  ASSERT_TRUE(root) << root.error().full();
  EXPECT_EQ((*root)->map_state, XCB_MAP_STATE_VIEWABLE);

  // xcb_generate_id only reserves an id on the client's side. No window is created, so the server
  // answers with an error that carries this id.
  const xcb_window_t never_made = xcb_generate_id(c);
  const auto gone = attributes(c, never_made);
  ASSERT_FALSE(gone);
  // BadWindow (3) from GetWindowAttributes (3).
  EXPECT_EQ(gone.error().full(), "no reply: X11 error 3 (request 3.0, value " + std::to_string(never_made) + ")");

  // xcb_connect returns an object even when it fails, and that object must still be passed to
  // xcb_disconnect.
  const std::unique_ptr<xcb_connection_t, decltype(&xcb_disconnect)> broken(xcb_connect(":999", nullptr),
                                                                            &xcb_disconnect);
  ASSERT_NE(xcb_connection_has_error(broken.get()), 0);
  const auto unsent = attributes(broken.get(), 1);
  ASSERT_FALSE(unsent);
  EXPECT_EQ(unsent.error().full(), "not sent: the X11 connection failed");
}

TEST_F(X11Helpers, KeysDownFollowsTheKeyboard) {
  auto conn = open_x11_connection();
  ASSERT_TRUE(conn);
  xcb_connection_t* c = conn->conn.get();
  auto map = read_keyboard_map(c);
  ASSERT_TRUE(map) << map.error().full();
  EXPECT_GT(map->keysyms_per_keycode, 0);
  const std::array<std::uint32_t, 1> shift = {0xffe1};
  const auto codes = keycodes_for_keysyms(*map, shift);
  // An empty list reads as not down, so without codes the checks before the key press would prove
  // nothing.
  ASSERT_FALSE(codes.empty());

  EXPECT_EQ(keys_down(c, {}), false);
  EXPECT_EQ(keys_down(c, codes), false);
  // The key is pressed by another program, so the change can only reach keys_down through the
  // server's keyboard state. It stays down until the keyup below.
  ASSERT_EQ(fixtures::run_program({"xdotool", "keydown", "Shift_L"}).status, 0);
  EXPECT_EQ(keys_down(c, codes), true);
  ASSERT_EQ(fixtures::run_program({"xdotool", "keyup", "Shift_L"}).status, 0);
  EXPECT_EQ(keys_down(c, codes), false);
}

}  // namespace
}  // namespace talvo::platform

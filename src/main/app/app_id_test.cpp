// The application's id as the desktop reads it from outside: the class of
// the main window and of the pill's window on an X server (what xprop shows),
// and the application id of the main window in a Wayland compositor's tree
// (what swaymsg shows).
#include <signal.h>
#include <xcb/xcb.h>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "json/reader.h"
#include "json/value.h"
#include "kelp/platform/testing/fake_input.h"
#include "main/testing/run_talvo.h"
#include "main/testing/signed_out_home.h"
#include "main/testing/window_pixels.h"
#include "platform/linux/x11.h"
#include "platform/linux_wayland/testing/headless_sway.h"
#include "platform/testing/x_clients.h"
#include "platform/testing/xvfb.h"

namespace talvo::main {
namespace {

using namespace std::chrono_literals;

constexpr const char* kWmClass = "WM_CLASS(STRING) = \"app.talvo.Talvo\", \"app.talvo.Talvo\"\n";

// The mapped override-redirect window of the pill's size (440 x 112 points at scale 1).
xcb_window_t find_pill_window(xcb_connection_t* c, xcb_window_t root) {
  const platform::ReplyPtr<xcb_query_tree_reply_t> tree(xcb_query_tree_reply(c, xcb_query_tree(c, root), nullptr));
  if (!tree) return XCB_NONE;
  const xcb_window_t* children = xcb_query_tree_children(tree.get());
  for (int i = 0; i < xcb_query_tree_children_length(tree.get()); ++i) {
    const platform::ReplyPtr<xcb_get_geometry_reply_t> geometry(
        xcb_get_geometry_reply(c, xcb_get_geometry(c, children[i]), nullptr));
    const platform::ReplyPtr<xcb_get_window_attributes_reply_t> attributes(
        xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, children[i]), nullptr));
    if (geometry && attributes && attributes->override_redirect && attributes->map_state == XCB_MAP_STATE_VIEWABLE &&
        geometry->width == 440 && geometry->height == 112) {
      return children[i];
    }
  }
  return XCB_NONE;
}

std::string xprop_class(xcb_window_t window) {
  return fixtures::run_program({"xprop", "-id", std::to_string(window), "WM_CLASS"}).out;
}

TEST(ApplicationId, TheMainWindowAndThePillCarryItAsTheirClass) {
  fixtures::Xvfb xvfb;
  ASSERT_EQ(xvfb.start("1280x1024x24"), "") << "the test needs its own X server";
  const testing::SignedOutHome home;
  testing::TalvoProcess app({}, home.env());
  kelp::platform::testing::FakeInput input;
  xcb_connection_t* c = input.connection();
  xcb_window_t main_window = XCB_NONE, pill = XCB_NONE;
  // Without a tray the application shows its main window by itself; the pill shows from the start.
  ASSERT_TRUE(testing::eventually([&] { return (main_window = testing::find_main_window(c, input.root())) != XCB_NONE; }));
  ASSERT_TRUE(testing::eventually([&] { return (pill = find_pill_window(c, input.root())) != XCB_NONE; }));
  EXPECT_EQ(xprop_class(main_window), kWmClass);
  EXPECT_EQ(xprop_class(pill), kWmClass);
  app.signal(SIGTERM);
  EXPECT_EQ(app.finish(30s).status, 0);
}

// The "app_id" of the compositor's window named "Talvo", once there is one.
std::optional<std::string> sway_app_id(const platform::fixtures::HeadlessSway& sway) {
  std::string socket;
  for (const auto& entry : std::filesystem::directory_iterator(sway.runtime_dir())) {
    if (entry.path().filename().string().starts_with("sway-ipc")) socket = entry.path().string();
  }
  if (socket.empty()) return std::nullopt;
  const std::string tree = fixtures::run_program({"swaymsg", "-s", socket, "-t", "get_tree"}).out;
  const auto parsed = json::read_document(tree, [](json::Reader& r) { return json::Value::from_json(r); });
  if (!parsed) return std::nullopt;
  // Depth first through the outputs, workspaces and containers.
  std::vector<const json::Value*> open{&*parsed};
  while (!open.empty()) {
    const json::Value::Object* node = open.back()->as_object();
    open.pop_back();
    if (node == nullptr) continue;
    const auto name = node->find("name");
    const auto app_id = node->find("app_id");
    if (name != node->end() && name->second.as_string() && *name->second.as_string() == "Talvo" &&
        app_id != node->end() && app_id->second.as_string()) {
      return *app_id->second.as_string();
    }
    for (const char* children : {"nodes", "floating_nodes"}) {
      const auto list = node->find(children);
      if (list == node->end() || list->second.as_array() == nullptr) continue;
      for (const json::Value& child : *list->second.as_array()) open.push_back(&child);
    }
  }
  return std::nullopt;
}

TEST(ApplicationId, TheCompositorKnowsTheMainWindowByIt) {
  const testing::SignedOutHome home;
  std::optional<platform::fixtures::HeadlessSway> sway(std::in_place);
  std::map<std::string, std::optional<std::string>> env = home.env();
  env.insert_or_assign("WAYLAND_DISPLAY", sway->display());
  env.insert_or_assign("XDG_RUNTIME_DIR", sway->runtime_dir());
  env.insert_or_assign("DISPLAY", std::nullopt);
  env.insert_or_assign("XDG_SESSION_TYPE", std::nullopt);
  testing::TalvoProcess app({}, env);
  std::optional<std::string> app_id;
  ASSERT_TRUE(testing::eventually([&] { return (app_id = sway_app_id(*sway)).has_value(); }, 60s))
      << "the window opened";
  EXPECT_EQ(*app_id, "app.talvo.Talvo");
  app.signal(SIGTERM);
  EXPECT_EQ(app.finish(30s).status, 0);
}

}  // namespace
}  // namespace talvo::main

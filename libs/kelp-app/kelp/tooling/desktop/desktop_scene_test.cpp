// --scene in a --desktop run: the window --window picks (the main window
// without it) starts from the named scene, and every other window from its
// initial state. Read back through the tree of the picked window and the
// scenes that ran.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/testing/temp_dir.h"
#include "json/reader.h"
#include "json/value.h"
#include "kelp/app/app.h"
#include "kelp/app/keyed_window.h"
#include "kelp/el/el.h"
#include "kelp/pixels/testing/golden_image.h"

namespace kelp::desktop {
namespace {

struct Staged {
  bool on = false;
};

// The windows whose state a scene set up, in order.
std::vector<std::string> scenes_ran;

// A window whose element key tells its state: "side-plain" from the initial state, "side-staged"
// once the scene has run. The lambdas hold `key` by value, as they are called after this function
// has returned.
app::AppSpec staged_pad(const std::string& key, float x) {
  app::AppSpec spec{.title = key,
                    .initial_state = [] { return runtime::app_state(Staged{}); },
                    .geometry = {.width = 120,
                                 .height = 80,
                                 .placement = displays::Placement{
                                     .position = displays::FrameIn{.x = x, .y = 20, .width = 120, .height = 80}}}};
  spec.view = [key](el::StateRef s) {
    return el::El().key(key + (s.as<Staged>().on ? "-staged" : "-plain")).size(120, 80).background({0.8f, 0.8f, 0.8f, 1});
  };
  spec.scenes = {{.name = "staged", .set = [key](el::StateRef s) {
                    s.as<Staged>().on = true;
                    // Records the run itself, which the tree of one window can't show for the
                    // other window.
                    scenes_ran.push_back(key);
                  }}};
  return spec;
}

// The element paths of the picked window's tree.
std::vector<std::string> tree_paths(const std::optional<std::string>& window) {
  // Holds the backdrop and the tree file; it has to live until the tree has been read back below.
  const base::testing::TempDir dir("desktop-scene");
  pixels::RgbaImage backdrop{.width = 400, .height = 200};
  backdrop.pixels.assign(std::size_t{400} * 200 * 4, 90);
  EXPECT_TRUE(pixels::testing::write_png(dir.path() / "backdrop.png", backdrop));
  app::AppSpec main = staged_pad("main", 20);
  app::WindowSpec side = app::WindowSpec::keyed("side", staged_pad("side", 200));
  // The window takes the frame its application asks for. This has to come before `side` is moved
  // from. In points, main spans x 20 to 140 and side 200 to 320, so neither covers the other.
  side.geometry = side.app.geometry;
  main.windows.push_back(std::make_unique<app::KeyedWindow>(std::move(side), true));
  tooling::ToolingArgs options;
  options.desktop = (dir.path() / "backdrop.png").string();
  options.tree = (dir.path() / "tree.json").string();
  options.scene = "staged";
  options.window = window;
  options.scale = 1;
  options.frames = 2;
  ::testing::internal::CaptureStdout();
  ::testing::internal::CaptureStderr();
  // Output is captured around the run, and both captures are ended before any check, so that a
  // failure can print what the run wrote to stderr.
  const auto ran = app::App::run(std::move(main), options);
  const std::string err = ::testing::internal::GetCapturedStderr();
  ::testing::internal::GetCapturedStdout();
  // Not an ASSERT, which needs a function returning void; a failed run goes on to the missing tree
  // and returns no paths.
  EXPECT_TRUE(ran) << err;
  std::ifstream in(dir.path() / "tree.json");
  const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  const auto tree = json::read_document(text, [](json::Reader& r) { return json::Value::from_json(r); });
  std::vector<std::string> paths;
  if (!tree) {
    ADD_FAILURE() << "no tree: " << err;
    return paths;
  }
  // The loop refers into `tree`, a named local that outlives it; the paths are copied out, so the
  // result doesn't depend on it.
  for (const json::Value& e : *tree->as_object()->at("elements").as_array())
    paths.push_back(*e.as_object()->at("path").as_string());
  return paths;
}

TEST(DesktopScene, ThePickedWindowStartsFromTheScene) {
  const struct {
    const char* name;
    std::optional<std::string> window;
    std::string staged_key;
  } cases[] = {{"no --window", std::nullopt, "main"}, {"--window side", "side", "side"}};
  for (const auto& c : cases) {
    // The list is shared by the cases: without this the second would still hold "main" from the
    // first.
    scenes_ran.clear();
    const std::vector<std::string> paths = tree_paths(c.window);
    // Comparing the whole list also catches a scene that ran twice or ran in both windows.
    EXPECT_EQ(scenes_ran, std::vector<std::string>{c.staged_key}) << c.name << ": the other window starts plain";
    bool staged = false;
    // Only the end of a path is compared, since the elements above the keyed one may come first in
    // it.
    for (const std::string& p : paths) staged = staged || p.ends_with(c.staged_key + "-staged");
    EXPECT_TRUE(staged) << c.name;
  }
}

}  // namespace
}  // namespace kelp::desktop

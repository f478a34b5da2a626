// Every fixture tree laid out by the engine must give the rectangles Chromium gave.
// Regenerate the expected files with libs/box-layout/tools/gen_fixtures.py.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "box_layout/testing/css_style.h"
#include "box_layout/node_tree.h"
#include "talvo_build_paths.h"

namespace box_layout {
namespace {

using nlohmann::json;

// One file of fixtures: the cases of one group.
struct FixtureFile {
  std::string group;
  std::filesystem::path path;
};

void PrintTo(const FixtureFile& f, std::ostream* os) { *os << f.group; }

std::vector<FixtureFile> fixture_files() {
  std::vector<FixtureFile> out;
  // The probe tool points this at a folder of freshly generated cases.
  const char* override_dir = std::getenv("BOX_LAYOUT_FIXTURES");
  std::filesystem::path dir = override_dir ? std::filesystem::path(override_dir)
                                           : std::filesystem::path(TALVO_SOURCE_DIR) / "libs/box-layout/box_layout/testing";
  for (const auto& e : std::filesystem::directory_iterator(dir))
    if (e.path().extension() == ".json") out.push_back({e.path().stem().string(), e.path()});
  std::sort(out.begin(), out.end(), [](const FixtureFile& a, const FixtureFile& b) { return a.group < b.group; });
  return out;
}

// A row of unbreakable boxes, broken greedily into lines like inline blocks.
MeasureFn words_measure(std::vector<float> words, float line_height) {
  return [words, line_height](Size<std::optional<float>> known, Size<AvailableSpace> avail) {
    float limit;
    if (known.width) limit = *known.width;
    else if (avail.width.kind == AvailableSpace::Kind::MinContent) limit = 0;
    else if (avail.width.kind == AvailableSpace::Kind::MaxContent) limit = INFINITY;
    else limit = avail.width.value;
    float widest = 0, line = 0;
    int lines = words.empty() ? 0 : 1;
    bool first = true;
    for (float w : words) {
      if (!first && line + w > limit + 1e-3f) {
        widest = std::max(widest, line);
        line = 0;
        ++lines;
      }
      line += w;
      first = false;
    }
    widest = std::max(widest, line);
    return Size<float>{widest, static_cast<float>(lines) * line_height};
  };
}

NodeId build(NodeTree& tree, const json& node, std::vector<NodeId>& order, std::vector<NodeId>& parents, NodeId parent) {
  Style style;
  bool has_display = false;
  for (auto& [k, v] : node["style"].items()) {
    if (k.starts_with("x-")) continue;
    testing::apply(style, k, v.get<std::string>());
    has_display |= k == "display";
  }
  MeasureFn measure;
  if (node.contains("words")) {
    if (!has_display) style.display = Display::Block;
    measure = words_measure(node["words"].get<std::vector<float>>(), node.value("word_height", 10.0f));
  }
  std::size_t slot = order.size();
  order.push_back(0);
  parents.push_back(parent);
  std::vector<NodeId> children;
  if (node.contains("children")) {
    for (const json& c : node["children"]) children.push_back(build(tree, c, order, parents, static_cast<NodeId>(slot)));
  }
  NodeId id = tree.add(style, children, measure);
  order[slot] = id;
  return id;
}

// The browser keeps positions and sizes in whole 1/64 px units, cutting off the rest;
// sums of such cut values may then differ from ours by one unit.
float browser_round(float v) { return std::floor(v * 64.0f + 1e-3f) / 64.0f; }
constexpr float kTolerance = 1.0f / 64.0f + 1e-4f;

void check_case(const json& c) {
  NodeTree tree;
  std::vector<NodeId> order, parents;
  NodeId root = build(tree, c["tree"], order, parents, 0);
  float vw = c["viewport"][0].get<float>(), vh = c["viewport"][1].get<float>();
  compute_root_layout(tree, root, {AvailableSpace::definite(vw), AvailableSpace::definite(vh)});
  const json& expected = c["expected"];
  ASSERT_EQ(expected.size(), order.size());
  // One failure per case, naming every node that differs.
  std::string diff;
  for (std::size_t i = 0; i < order.size(); ++i) {
    const Layout& l = tree.layout(order[i]);
    const json& e = expected[i];
    float got[4] = {l.location.x, l.location.y, l.size.width, l.size.height};
    bool same = true;
    for (int k = 0; k < 4; ++k) same &= std::fabs(browser_round(got[k]) - e[k].get<float>()) <= kTolerance;
    if (!same) {
      diff += "  node " + std::to_string(i) + ": got [" + std::to_string(got[0]) + ", " + std::to_string(got[1]) + ", " +
              std::to_string(got[2]) + ", " + std::to_string(got[3]) + "], browser " + e.dump() + "\n";
    }
  }
  if (!diff.empty()) ADD_FAILURE() << "MISMATCH " << c["name"].get<std::string>() << " " << c["tree"].dump() << "\n" << diff;
}

class BrowserFixtures : public ::testing::TestWithParam<FixtureFile> {};

// Every case of the group, each a small tree showing one behaviour.
TEST_P(BrowserFixtures, MatchChromium) {
  std::ifstream in(GetParam().path);
  json cases = json::parse(in);
  ASSERT_FALSE(cases.empty());
  for (const json& c : cases) check_case(c);
}

INSTANTIATE_TEST_SUITE_P(Chromium, BrowserFixtures, ::testing::ValuesIn(fixture_files()),
                         [](const ::testing::TestParamInfo<FixtureFile>& info) { return info.param.group; });

}  // namespace
}  // namespace box_layout

#include "kelp/gpu/shaders/spirv.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace kelp::gpu::shaders {
namespace {

// The names of a module's entry points.
std::vector<std::string> entry_names(std::span<const std::uint32_t> words) {
  std::vector<std::string> out;
  for (std::size_t i = 5; i < words.size();) {
    const std::uint32_t count = words[i] >> 16;
    if ((words[i] & 0xFFFF) == 15) out.emplace_back(reinterpret_cast<const char*>(&words[i + 3]));
    i += count;
  }
  return out;
}

TEST(Spirv, StagesAreModulesWithTheirEntryNames) {
  const auto vs = uber_vertex_spirv();
  const auto fs = uber_fragment_spirv();
  for (auto words : {vs, fs}) {
    ASSERT_GT(words.size(), 5u);
    EXPECT_EQ(words[0], 0x07230203u);  // the SPIR-V magic number
  }
  EXPECT_EQ(entry_names(vs), std::vector<std::string>{"vs"});
  EXPECT_EQ(entry_names(fs), std::vector<std::string>{"fs"});
}

TEST(Spirv, RenamingKeepsEveryOtherWord) {
  // Header, then OpEntryPoint Vertex %4 "main" %7 %8, then OpCapability Shader.
  std::vector<std::uint32_t> words = {0x07230203, 0x10000, 0, 9, 0, 7u << 16 | 15, 0, 4, 0, 0, 7, 8, 2u << 16 | 17, 1};
  std::memcpy(&words[8], "main", 4);
  const auto renamed = with_entry_name(words, "a_longer_name");
  EXPECT_EQ(entry_names(renamed), std::vector<std::string>{"a_longer_name"});
  EXPECT_EQ(renamed[5] >> 16, 3u + 4u + 2u);  // four words of name, the two interface ids
  EXPECT_EQ(std::vector<std::uint32_t>(renamed.end() - 4, renamed.end()),
            (std::vector<std::uint32_t>{7, 8, 2u << 16 | 17, 1}));
  EXPECT_EQ(with_entry_name(with_entry_name(words, "a_longer_name"), "main"), words);
}

// Each kind with a pipeline of its own has both stages compiled for it, named like the
// every-kind module's and without the other kinds' code; the kinds that draw nothing in
// the uber pass, gradients (drawn by the rects' pipeline), and any other value have none.
TEST(Spirv, EachDrawingKindHasItsOwnSmallerStages) {
  for (int kind = -1; kind <= 14; ++kind) {
    const auto vs = uber_kind_vertex_spirv(kind);
    const auto fs = uber_kind_fragment_spirv(kind);
    const bool own = kind >= 0 && kind <= 11 && kind != 9 && kind != 4;
    ASSERT_EQ(vs.empty(), !own) << "kind " << kind;
    ASSERT_EQ(fs.empty(), !own) << "kind " << kind;
    if (!own) continue;
    EXPECT_EQ(vs[0], 0x07230203u) << "kind " << kind;
    EXPECT_EQ(entry_names(vs), std::vector<std::string>{"vs"}) << "kind " << kind;
    EXPECT_EQ(entry_names(fs), std::vector<std::string>{"fs"}) << "kind " << kind;
    EXPECT_LT(fs.size(), uber_fragment_spirv().size()) << "kind " << kind;
  }
}

}  // namespace
}  // namespace kelp::gpu::shaders

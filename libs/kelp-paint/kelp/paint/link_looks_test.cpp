#include "kelp/paint/link_looks.h"

#include <gtest/gtest.h>

namespace kelp::paint {
namespace {

const el::Color kRed{1, 0, 0, 1};
const el::Color kBlue{0, 0, 1, 1};
const el::Color kInk{0, 0, 0, 1};

TEST(LinkLooks, StateChoosesTheLook) {
  const LinkStyle hover{.background = kRed};
  const LinkStyle press{.background = kBlue};
  const std::vector<el::TextLink> links = {{.hover = hover, .press = press, .range = {0, 4}},
                                           {.hover = hover, .range = {5, 9}},
                                           {.hover = hover, .focus = LinkStyle{}, .range = {10, 14}}};
  const std::vector<text::TextSpan> spans = {{.color = kBlue, .start = 8, .end = 12}};
  struct Case {
    const char* name;
    LinkPaintState state;
    std::vector<std::pair<std::uint32_t, std::optional<el::Color>>> want;  // start, background
  };
  const std::vector<Case> cases = {
      {"none", {}, {}},
      {"hovered", {.hovered = 0}, {{0, kRed}}},
      {"pressed with a press look", {.hovered = 0, .pressed = true}, {{0, kBlue}}},
      {"pressed without one shows hover", {.hovered = 1, .pressed = true}, {{5, kRed}}},
      {"focused", {.focused = 2}, {{10, std::nullopt}}},
  };
  for (const auto& c : cases) {
    const auto looks = link_looks(links, c.state, spans, kInk, false, std::nullopt);
    ASSERT_EQ(looks.size(), c.want.size()) << c.name;
    for (std::size_t i = 0; i < looks.size(); ++i) {
      EXPECT_EQ(looks[i].start, c.want[i].first) << c.name;
      EXPECT_EQ(looks[i].look.background, c.want[i].second) << c.name;
    }
  }
  // A focus look that sets nothing underlines in the colour of the span under the link's start.
  const auto focused = link_looks(links, {.focused = 2}, spans, kInk, true, std::nullopt);
  EXPECT_EQ(focused[0].look.underline, kBlue);
  EXPECT_TRUE(focused[0].merge);
  EXPECT_EQ(focused[0].padding, 2.0f);
}

TEST(Elision, DisplayedRanges) {
  const Elision e{10, 20};  // ten bytes become three
  struct Case {
    const char* name;
    std::pair<std::uint32_t, std::uint32_t> in, link, selection;
  };
  const std::vector<Case> cases = {
      {"before", {2, 8}, {2, 8}, {2, 8}},
      {"after", {22, 25}, {15, 18}, {15, 18}},
      {"inside", {12, 15}, {13, 13}, {10, 13}},
      {"across", {5, 25}, {5, 18}, {5, 18}},
      {"ending inside", {5, 15}, {5, 10}, {5, 13}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(displayed_link_range(c.in.first, c.in.second, e), c.link) << c.name;
    EXPECT_EQ(displayed_selection_range(c.in.first, c.in.second, e), c.selection) << c.name;
  }
  EXPECT_EQ(displayed_link_range(12, 15, std::nullopt), (std::pair{12u, 15u}));
}

}  // namespace
}  // namespace kelp::paint

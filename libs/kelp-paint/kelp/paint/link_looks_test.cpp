/*
 * Checks which look each link state yields and how offsets map onto a text with an elided part.
 * The first link test uses fixed cases, and the second compares link_looks with every_link_looks,
 * which gathers the same result one link at a time. The last test covers the displayed ranges of
 * links and selections.
 */
#include "kelp/paint/link_looks.h"

#include <gtest/gtest.h>

namespace kelp::paint {
namespace {

const el::Color kRed{1, 0, 0, 1};
const el::Color kBlue{0, 0, 1, 1};
const el::Color kInk{0, 0, 0, 1};

TEST(LinkLooks, StateChoosesTheLook) {
  // Hover is red and press is blue, so the background alone tells which look was chosen.
  const LinkStyle hover{.background = kRed};
  const LinkStyle press{.background = kBlue};
  const std::vector<el::TextLink> links = {
      {.details = el::LinkDetails{.hover = hover, .press = press}, .range = {0, 4}},
      {.details = el::LinkDetails{.hover = hover}, .range = {5, 9}},
      {.details = el::LinkDetails{.hover = hover, .focus = LinkStyle{}}, .range = {10, 14}}};
  // This span covers byte 10, where the third link starts, but not byte 5, where the second one
  // does.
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
    // The sizes must agree before the loop below indexes the wanted values with the same counter.
    ASSERT_EQ(looks.size(), c.want.size()) << c.name;
    for (std::size_t i = 0; i < looks.size(); ++i) {
      EXPECT_EQ(looks[i].start, c.want[i].first) << c.name;
      EXPECT_EQ(looks[i].look.background, c.want[i].second) << c.name;
    }
  }
  // A focus look that sets nothing underlines in the colour of the span under the link's start.
  const auto focused = link_looks(links, {.focused = 2}, spans, kInk, true, std::nullopt);
  // Byte 10 lies in the span from 8 to 12, so its blue wins over the ink of the text.
  EXPECT_EQ(focused[0].look.underline, kBlue);
  EXPECT_TRUE(focused[0].merge);
  // The span sets no padding, so the fallback of 2 applies.
  EXPECT_EQ(focused[0].padding, 2.0f);
}

// Each link asked in turn, as a text of few links could afford: the looks of the hovered
// and the focused link must come out the same, in the same order.
std::vector<LinkLook> every_link_looks(std::span<const el::TextLink> links, const LinkPaintState& state,
                                       std::span<const text::TextSpan> spans, bool boxes) {
  std::vector<LinkLook> out;
  for (std::size_t i = 0; i < links.size(); ++i) {
    // The state is cut down to link i, so each call has at most one candidate and neither the
    // ordering nor the duplicate check in link_looks can affect the result. The pressed flag
    // passes unchanged, since it matters to a hovered link alone.
    const LinkPaintState alone{.hovered = state.hovered == i ? state.hovered : std::nullopt,
                               .pressed = state.pressed,
                               .focused = state.focused == i ? state.focused : std::nullopt};
    // One link of its own, at its place in a list of otherwise idle links.
    std::vector<el::TextLink> one(links.begin(), links.end());
    for (std::size_t j = 0; j < one.size(); ++j) {
      // The other links keep their place and range but lose their details, so a look can come from
      // link i alone.
      if (j != i) one[j] = el::TextLink{.range = one[j].range};
    }
    // Appending in index order gives the link order that the real call must reproduce.
    for (LinkLook& l : link_looks(one, alone, spans, kInk, boxes, std::nullopt)) out.push_back(l);
  }
  return out;
}

TEST(LinkLooks, HoveredAndFocusedLinksAloneAreAsked) {
  const LinkStyle hover{.background = kRed};
  const LinkStyle press{.background = kBlue, .underline = kRed};
  std::vector<el::TextLink> links;
  // Odd links have a press look, and links whose index is no multiple of three have an empty focus
  // look. The two patterns mix the fallbacks: link 3 has a press look but takes its hover look on
  // focus, while link 5 has both.
  for (std::uint32_t i = 0; i < 12; ++i) {
    links.push_back({.details = el::LinkDetails{.hover = hover,
                                                .press = i % 2 ? std::optional(press) : std::nullopt,
                                                .focus = i % 3 ? std::optional(LinkStyle{}) : std::nullopt},
                     .range = {i * 10, i * 10 + 6}});
  }
  // The span matches the range of link 3 exactly, so that link gets padding 4 and the others the
  // fallback of 2.
  const std::vector<text::TextSpan> spans = {{.color = kBlue, .start = 30, .end = 36, .background_padding = 4}};
  // The states cover one link in both roles, both orders of two links, and indexes past the end,
  // where 12 is the first invalid one.
  const std::vector<LinkPaintState> states = {
      {},
      {.hovered = 0},
      {.hovered = 11, .pressed = true},
      {.focused = 3},
      {.hovered = 5, .focused = 5},
      {.hovered = 5, .pressed = true, .focused = 5},
      {.hovered = 7, .focused = 3},  // focused before hovered
      {.hovered = 2, .focused = 9},
      {.hovered = 40, .focused = 1},  // past the links
      {.hovered = 4, .focused = 12},
  };
  for (std::size_t k = 0; k < states.size(); ++k) {
    // The flag should reach the merge field unchanged, so both values are run.
    for (const bool boxes : {false, true}) {
      const auto got = link_looks(links, states[k], spans, kInk, boxes, std::nullopt);
      const auto want = every_link_looks(links, states[k], spans, boxes);
      // A differing count stops the test here, before got and want are read side by side.
      ASSERT_EQ(got.size(), want.size()) << k;
      for (std::size_t i = 0; i < got.size(); ++i) {
        EXPECT_EQ(got[i].start, want[i].start) << k;
        EXPECT_EQ(got[i].end, want[i].end) << k;
        EXPECT_EQ(got[i].look.background, want[i].look.background) << k;
        EXPECT_EQ(got[i].look.underline, want[i].look.underline) << k;
        EXPECT_EQ(got[i].padding, want[i].padding) << k;
        EXPECT_EQ(got[i].merge, want[i].merge) << k;
      }
    }
  }
}

TEST(Elision, DisplayedRanges) {
  // Offsets behind the elided part move back by 10 - 3 = 7, so 22 to 25 is displayed at 15 to 18.
  const Elision e{10, 20};  // ten bytes become three
  struct Case {
    const char* name;
    std::pair<std::uint32_t, std::uint32_t> in, link, selection;
  };
  // Links and selections part ways inside the elided bytes. A link wholly inside shrinks to the
  // empty range at 13, while a selection there covers the three replacement bytes from 10 to 13. A
  // link ending inside stops at 10, before the replacement, and a selection runs on to 13.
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
  // Without an elision the offsets pass through unchanged.
  EXPECT_EQ(displayed_link_range(12, 15, std::nullopt), (std::pair{12u, 15u}));
}

}  // namespace
}  // namespace kelp::paint

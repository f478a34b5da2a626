// A text element's new spans keep the colours its links carry of their own.
#include <gtest/gtest.h>

#include "kelp/el/el.h"
#include "kelp/el/text_body.h"

namespace kelp::el {
namespace {

TEST(LinkColorRuns, LinksWithTheirOwnColourAddAColourSpanAfterTheSpans) {
  TextSpan bold;
  bold.start = 0;
  bold.end = 4;
  bold.weight = 700.0f;
  const Color red{1, 0, 0, 1}, blue{0, 0, 1, 1};
  const std::vector<TextLink> plain{TextLink{.target = "/a", .range = {0, 2}}};
  // Both sides go through the same normalising, so this holds whatever normalize_spans does to a
  // single span.
  EXPECT_EQ(runs_with_link_colors(std::vector{bold}, plain), normalize_spans(std::vector{bold}))
      << "links without a colour add nothing";

  std::vector<TextLink> coloured{TextLink{.target = "/a", .color = red, .range = {2, 6}},
                                 TextLink{.target = "/b", .color = blue, .range = {8, 10}}};
  const std::vector<TextSpan> runs = runs_with_link_colors(std::vector{bold}, coloured);
  // Bold covers 0 to 4, red 2 to 6 and blue 8 to 10, so the cuts give bold, bold with red, red
  // alone, and blue alone. Nothing covers 6 to 8, and no run is expected there. The assertion
  // stops the test before the indexing below could pass the end.
  ASSERT_EQ(runs.size(), 4u);
  EXPECT_EQ(runs[0].start, 0u);
  EXPECT_EQ(runs[0].color, std::nullopt);
  EXPECT_EQ(runs[1].start, 2u);
  EXPECT_EQ(runs[1].weight, 700.0f);
  EXPECT_EQ(runs[1].color, red) << "the link's colour over the bold text it shares";
  EXPECT_EQ(runs[2].color, red);
  EXPECT_EQ(runs[3].color, blue);
  EXPECT_EQ(runs[3].weight, std::nullopt);

  El el = El::text("abcdefghij");
  el.text_mut().links = coloured;
  El styled = std::move(el).spans({bold});
  EXPECT_EQ(styled.text_body()->spans, runs) << "an element's new spans are built the same way";
}

}  // namespace
}  // namespace kelp::el

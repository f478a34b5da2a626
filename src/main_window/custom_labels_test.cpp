// The custom button labels: the stop square keeps its own colour, the texts
// and the plus icon take the one the button passes.
#include <gtest/gtest.h>

#include "main_window/custom_labels.h"
#include "kelp/el/paint.h"
#include "kelp/el/text_body.h"
#include "main_window/blocks.h"
#include "main_window/look.h"

namespace talvo::main_window {
namespace {

El built(kelp_kit::ButtonContent content, kelp_kit::Color label) {
  auto* custom = std::get_if<kelp_kit::button_content::Custom>(&content);
  if (custom == nullptr) return El();
  return custom->build(kelp_kit::TextStyle{}, label);
}

TEST(CustomLabels, TheStopSquareKeepsItsColourAndTheRestTakesTheButtons) {
  const kelp_kit::Color red{0.8f, 0.1f, 0.1f, 1}, label{0.2f, 0.3f, 0.4f, 1};
  const El stop = built(stop_check_label(red), label);
  ASSERT_EQ(stop.children().size(), 2u);
  EXPECT_EQ(stop.children()[0].paint().background, red);
  ASSERT_NE(stop.children()[1].text_body(), nullptr);
  EXPECT_EQ(stop.children()[1].text_body()->text, "Stop check");
  EXPECT_EQ(stop.children()[1].text_body()->color, label);

  const El add = built(add_snippet_label(), label);
  ASSERT_EQ(add.children().size(), 2u);
  ASSERT_TRUE(add.children()[0].paint().decoration);
  EXPECT_EQ(add.children()[0].paint().decoration->icon_tint, label);
  EXPECT_EQ(add.children()[1].text_body()->text, "Add snippet");
  EXPECT_EQ(add.children()[1].text_body()->color, label);
}

}  // namespace
}  // namespace talvo::main_window

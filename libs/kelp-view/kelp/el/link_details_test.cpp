// A link's details read as their defaults until given, and a change made through one
// copy of a link is never seen by another: the details are copied on write.
#include "kelp/el/link_details.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace kelp::el {
namespace {

const Color kRed{1, 0, 0, 1};

TEST(LinkDetails, AbsentDetailsReadAsTheDefaults) {
  const SharedLinkDetails none;
  EXPECT_FALSE(none.given());
  EXPECT_FALSE(none->title.has_value());
  EXPECT_FALSE(none->tooltip.has_value());
  EXPECT_FALSE(none->hover.text_color || none->hover.background || none->hover.border || none->hover.underline);
  EXPECT_FALSE(none->press.has_value());
  EXPECT_FALSE(none->focus.has_value());
  const SharedLinkDetails given = LinkDetails{.tooltip = "help", .hover = {.background = kRed}};
  EXPECT_TRUE(given.given());
  EXPECT_EQ(given->tooltip, "help");
  EXPECT_EQ(given->hover.background, kRed);
  EXPECT_FALSE(given->title.has_value()) << "what was not given keeps its default";
}

TEST(LinkDetails, AChangeThroughOneCopyLeavesTheOthers) {
  struct Case {
    const char* name;
    SharedLinkDetails start;
  };
  const Case cases[] = {
      {"no details yet", SharedLinkDetails()},
      {"details given", LinkDetails{.title = "a title long enough to sit on the heap", .press = LinkStyle{}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SharedLinkDetails link = c.start;
    const SharedLinkDetails copy = link;
    const std::optional<std::string> title = copy->title;
    const bool pressed = copy->press.has_value();
    link.mut().tooltip = "changed";
    EXPECT_EQ(link->tooltip, "changed");
    EXPECT_EQ(link->title, title) << "the rest is copied over";
    EXPECT_EQ(link->press.has_value(), pressed);
    EXPECT_FALSE(copy->tooltip.has_value()) << "the copy keeps what it held";
    EXPECT_EQ(copy->title, title);
    EXPECT_FALSE(link.same(copy));
    // Its only holder now, the link is changed in place.
    const LinkDetails* held = &*link;
    link.mut().title = "again";
    EXPECT_EQ(&*link, held);
    EXPECT_EQ(link->title, "again");
  }
}

}  // namespace
}  // namespace kelp::el

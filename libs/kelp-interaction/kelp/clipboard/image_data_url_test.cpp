#include <gtest/gtest.h>

#include "kelp/clipboard/html_sanitize.h"

namespace kelp::clipboard::html {
namespace {

TEST(ImageDataUrl, OnlyTheListedPictureTypesFollowedByTheirSeparator) {
  struct Case {
    const char* url;
    bool image;
  } cases[] = {
      {"data:image/png;base64,iVBORw0KGgo", true},
      {"data:image/jpg,xx", true},
      {"data:image/webp;", true},
      {"data:image/png", false},  // the prefix with nothing after it
      {"data:image/svg+xml,<svg/>", false},
      {"DATA:IMAGE/PNG;base64,AA", false},  // case matters
      {"data:image/pngx;base64,AA", false},
  };
  for (const Case& c : cases) EXPECT_EQ(is_image_data_url(c.url), c.image) << c.url;
  // The sanitiser keeps a picture's data URL and drops another kind.
  EXPECT_EQ(sanitize("<img src=\"data:image/gif;base64,R0lG\">"), "<img src=\"data:image/gif;base64,R0lG\">");
  EXPECT_EQ(sanitize("<img src=\"data:image/bmp;base64,Qk0\">"), "<img>");
}

}  // namespace
}  // namespace kelp::clipboard::html

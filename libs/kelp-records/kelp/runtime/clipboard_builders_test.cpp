#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <memory>
#include <new>
#include <optional>
#include <string>
#include <vector>

#include "kelp/runtime/clipboard_content.h"

namespace kelp::runtime {
namespace {

const ClipboardImage kPicture{.png = std::make_shared<const std::vector<std::uint8_t>>(24, 0), .width = 1, .height = 1};

TEST(ClipboardBuilders, TextOnlyContentForAPaste) {
  const ClipboardImage& picture = kPicture;
  struct Case {
    const char* name;
    ClipboardContent content;
    std::optional<std::string> text;  // none: nothing to paste
  } cases[] = {
      {"only a picture", {.image = picture}, std::nullopt},
      {"only files", {.files = {"/tmp/a"}}, std::nullopt},
      {"a letter and a picture", {.text = "a", .image = picture}, "a"},
      {"HTML and files", {.files = {"/tmp/a"}, .html = "<b>x</b>"}, ""},
      {"empty", {}, ""},
  };
  for (const Case& c : cases) {
    const std::optional<ClipboardContent> out = c.content.without_image_and_files();
    ASSERT_EQ(out.has_value(), c.text.has_value()) << c.name;
    if (!out) continue;
    EXPECT_EQ(out->text, *c.text) << c.name;
    EXPECT_FALSE(out->image) << c.name;
    EXPECT_TRUE(out->files.empty()) << c.name;
    EXPECT_EQ(out->html, c.content.html) << c.name;
  }
}

TEST(ClipboardBuilders, SettersReplaceAndAppend) {
  ClipboardContent c{.files = {"/a"}, .rtf = "{old}"};
  std::string kept = "{\\rtf1 new}";
  c.with_files({"/b", "/c"}).with_html("<p>one</p>").with_html("<p>two</p>").with_rtf(kept);
  EXPECT_EQ(c.files, (std::vector<std::string>{"/a", "/b", "/c"}));
  EXPECT_EQ(c.html, "<p>two</p>");
  EXPECT_EQ(c.rtf, "{\\rtf1 new}");
  EXPECT_EQ(kept, "{\\rtf1 new}") << "the caller keeps its text";
}

// The replaced texts are short enough to live inside the content, where what
// is left of them can be looked at after the setter moved to a longer text.
TEST(ClipboardBuilders, AReplacedTextIsZeroFilledFirst) {
  alignas(ClipboardContent) std::array<unsigned char, sizeof(ClipboardContent)> storage{};
  auto* content = new (storage.data()) ClipboardContent{.html = "<i>h</i>", .rtf = "{old}"};
  const auto holds = [&](const char* secret) {
    return std::search(storage.begin(), storage.end(), secret, secret + std::strlen(secret)) != storage.end();
  };
  ASSERT_TRUE(holds("<i>h</i>") && holds("{old}"));
  content->with_rtf("{\\rtf1 a text longer than the inline buffer}");
  content->with_html("<p>a text longer than the inline buffer</p>");
  EXPECT_FALSE(holds("{old}"));
  EXPECT_FALSE(holds("<i>h</i>"));
  content->~ClipboardContent();
}

}  // namespace
}  // namespace kelp::runtime

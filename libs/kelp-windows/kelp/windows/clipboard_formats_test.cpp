// The forms a copy goes out in and what a read's gathered forms give.
#include "kelp/windows/clipboard_formats.h"

#include <gtest/gtest.h>
#include <png.h>

namespace kelp::windows::clipboard {
namespace {

// A real PNG file of a small picture.
std::vector<std::uint8_t> encoded_png(std::uint32_t width, std::uint32_t height) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  image.width = width;
  image.height = height;
  image.format = PNG_FORMAT_RGBA;
  const std::vector<std::uint8_t> pixels(std::size_t{width} * height * 4, 0x80);
  png_alloc_size_t size = 0;
  // With no buffer the call only reports the size needed; the second call writes into a buffer of
  // that size.
  EXPECT_NE(png_image_write_to_memory(&image, nullptr, &size, 0, pixels.data(), 0, nullptr), 0);
  std::vector<std::uint8_t> out(size);
  EXPECT_NE(png_image_write_to_memory(&image, out.data(), &size, 0, pixels.data(), 0, nullptr), 0);
  out.resize(size);
  return out;
}

// Sets the fields directly instead of calling from_png, so even a truncated PNG makes a picture
// that offered has to judge. The size is fixed to match encoded_png(2, 2).
std::optional<runtime::ClipboardImage> picture(std::vector<std::uint8_t> png) {
  return runtime::ClipboardImage{.png = std::make_shared<const std::vector<std::uint8_t>>(std::move(png)),
                                 .width = 2,
                                 .height = 2};
}

// Most cases fill more fields than they expect to see offered, so each shows which rule wins. With
// files, text and HTML all set, for instance, only the file list goes out.
TEST(ClipboardForms, ACopyGoesOutInTheFormsOfTheFirstRuleThatApplies) {
  std::vector<std::uint8_t> broken = encoded_png(2, 2);
  // Half of the file keeps the PNG signature but loses the end of the data, so image is set and
  // yet the decode fails. offered must then go on to the HTML rule instead of stopping with no
  // form.
  broken.resize(broken.size() / 2);  // cut off: the pixels do not decode
  const struct Case {
    const char* name;
    runtime::ClipboardContent content;
    std::vector<Format> want;
  } cases[] = {
      {"files win over HTML", {.text = "t", .files = {"/a"}, .html = "<b>t</b>"}, {Format::uri_list}},
      {"a picture that decodes alone", {.text = "t", .html = "<b>t</b>", .image = picture(encoded_png(2, 2))}, {Format::png}},
      {"a picture that does not decode is passed over", {.text = "t", .html = "<b>t</b>", .image = picture(broken)},
       {Format::text, Format::html}},
      {"HTML with its text", {.text = "t", .html = "<b>t</b>"}, {Format::text, Format::html}},
      {"RTF is never offered", {.text = "t", .rtf = "{\\rtf1 t}"}, {Format::text}},
      {"empty text", {}, {Format::text}},
      {"a secret write's text carries the history hint", {.text = "pw", .expires_after = std::chrono::seconds(30)},
       {Format::text, Format::secret_hint}},
  };
  for (const Case& c : cases) EXPECT_EQ(offered(c.content), c.want) << c.name;
}

// Each case gives the raw forms, the mode and what should come out. `content` says whether there
// is any result, and the later fields matter only when there is one.
TEST(ClipboardForms, AReadGivesWhatItsModeAsksForWithinTheLimits) {
  // The 3 by 1 size makes the width check below meaningful: a width of 3 has to come from the PNG
  // bytes.
  const std::vector<std::uint8_t> png = encoded_png(3, 1);
  const std::string png_bytes(png.begin(), png.end());
  // Exactly 4194304 bytes, the largest HTML kept; the case that appends one more \"h\" crosses the
  // limit and keeps only its text.
  const std::string html_at_limit(kLargestHtml, 'h');
  const struct Case {
    const char* name;
    Gathered gathered;
    ReadMode mode;
    bool content;
    std::string text;
    std::optional<std::size_t> html_size;
    bool image;
    std::vector<std::string> files;
  } cases[] = {
      {"nothing read", {}, ReadMode::full, false, "", std::nullopt, false, {}},
      {"plain text", {.text = "t"}, ReadMode::text, true, "t", std::nullopt, false, {}},
      {"a text read ignores HTML", {.html = "<b>x</b>"}, ReadMode::text, false, "", std::nullopt, false, {}},
      {"HTML without text", {.html = "<b>x</b>"}, ReadMode::rich, true, "", 8, false, {}},
      {"HTML at 4 MiB", {.text = "t", .html = html_at_limit}, ReadMode::rich, true, "t", kLargestHtml, false, {}},
      {"HTML over 4 MiB arrives as text only", {.text = "t", .html = html_at_limit + "h"}, ReadMode::rich, true, "t",
       std::nullopt, false, {}},
      {"empty HTML alone is nothing", {.html = ""}, ReadMode::rich, false, "", std::nullopt, false, {}},
      {"a rich read ignores pictures", {.png = png_bytes}, ReadMode::rich, false, "", std::nullopt, false, {}},
      {"picture and files", {.png = png_bytes, .uri_list = "file:///a%20b\r\nhttp://x/y\r\n"}, ReadMode::full, true, "",
       std::nullopt, true, {"/a b"}},
      {"bytes that are not a PNG", {.png = "GIF89a"}, ReadMode::full, false, "", std::nullopt, false, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The cases are const, so assemble works on a copy and its moves and wipes leave the table as
    // it was.
    const std::optional<runtime::ClipboardContent> got = assemble(c.gathered, c.mode);
    ASSERT_EQ(got.has_value(), c.content);
    // The assertion above has already shown that an empty result was expected, so there is nothing
    // more to compare.
    if (!got) continue;
    EXPECT_EQ(got->text, c.text);
    // Comparing optional sizes tells missing HTML (nullopt) from HTML that is present, and
    // \"<b>x</b>\" counts as 8 bytes.
    EXPECT_EQ(got->html ? std::optional(got->html->size()) : std::nullopt, c.html_size);
    EXPECT_EQ(got->image.has_value(), c.image);
    if (got->image) {
      EXPECT_EQ(got->image->width, 3u);
    }
    EXPECT_EQ(got->files, c.files);
  }
}

// While the process holds the clipboard, a read finds what another program would.
TEST(ClipboardForms, ReadingBackOwnContentFindsItsOfferedForms) {
  // The content has text too, but files win in offered, so \"a.txt\" never goes out. A text read
  // therefore finds nothing, and a full read finds the path with empty text.
  const runtime::ClipboardContent files{.text = "a.txt", .files = {"/tmp/a.txt"}};
  EXPECT_EQ(read_back(files, ReadMode::text), std::nullopt) << "a file list offers no text";
  const std::optional<runtime::ClipboardContent> full = read_back(files, ReadMode::full);
  ASSERT_TRUE(full.has_value());
  EXPECT_EQ(full->files, std::vector<std::string>{"/tmp/a.txt"});
  EXPECT_EQ(full->text, "");

  // Both forms are offered here, so the mode alone decides whether the HTML comes back.
  const runtime::ClipboardContent rich{.text = "bold", .html = "<b>bold</b>"};
  const std::optional<runtime::ClipboardContent> text = read_back(rich, ReadMode::text);
  ASSERT_TRUE(text.has_value());
  EXPECT_EQ(text->text, "bold");
  EXPECT_EQ(text->html, std::nullopt);
  EXPECT_EQ(read_back(rich, ReadMode::rich)->html, "<b>bold</b>");
}

}  // namespace
}  // namespace kelp::windows::clipboard

// Shaping secret texts: kelp's own character map agrees with HarfBuzz's, and a secret
// shaping buffer holds nothing of the text once it is wiped, and never borrows the thread's
// buffer. Fonts from Debian packages.
#include "kelp/text/shaping.h"

#include <gtest/gtest.h>
#include <hb.h>

#include <string>
#include <vector>

#include "kelp/text/collection.h"
#include "kelp/text/span.h"

namespace kelp::text {
namespace {

struct FontCase {
  const char* path;
  std::uint32_t index;
  std::u32string probes;
};

const FontCase fonts[] = {
    {"/usr/share/fonts/opentype/inter/Inter-Regular.otf", 0, U"Aa\u00E9\u20AC\u2192\u05E9\U0001F600"},
    {"/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", 0, U"Zz\u0436\u2202\uFB01\u4F60\U0001D400"},
    {"/usr/share/fonts/truetype/noto/NotoSansHebrew-Regular.ttf", 0, U"\u05E9\u05DC\uFB2A a?"},
    {"/usr/share/fonts/truetype/noto/NotoSansArabic-Regular.ttf", 0, U"\u0645\u0627\uFEFB\u06F1x"},
    {"/usr/share/fonts/truetype/noto/NotoColorEmoji.ttf", 0, U"\U0001F600\u2764#A\U0001FAE0"},
    {"/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc", 2, U"\u4F60\u597D\u3042A\U00020000"},
};

std::unique_ptr<Face> open_face(const FontCase& f) {
  auto blob = map_file(f.path);
  if (!blob) return nullptr;
  auto face = std::make_unique<Face>(*blob, f.index);
  return face->valid() ? std::move(face) : nullptr;
}

TEST(SecretShaping, OwnCharacterMapAgreesWithHarfBuzz) {
  for (const auto& f : fonts) {
    auto face = open_face(f);
    ASSERT_TRUE(face) << f.path << " is missing (fonts-inter, fonts-dejavu-core, fonts-noto-*)";
    bool some_found = false;
    for (char32_t c : f.probes) {
      hb_codepoint_t expected = 0;
      bool has = hb_font_get_nominal_glyph(face->hb(), c, &expected);
      auto own = face->glyph_uncached(c);
      EXPECT_EQ(own.has_value(), has) << f.path << " U+" << std::hex << static_cast<std::uint32_t>(c);
      for (char32_t selector : {U'\uFE0E', U'\uFE0F'}) {
        hb_codepoint_t vg = 0;
        bool vhas = hb_font_get_variation_glyph(face->hb(), c, selector, &vg);
        auto vown = face->variation_glyph_uncached(c, selector);
        EXPECT_EQ(vown.has_value(), vhas) << f.path << " U+" << std::hex << static_cast<std::uint32_t>(c);
        if (vown && vhas) {
          EXPECT_EQ(*vown, vg);
        }
      }
      if (own && has) {
        EXPECT_EQ(*own, expected) << f.path << " U+" << std::hex << static_cast<std::uint32_t>(c);
      }
      some_found = some_found || has;
    }
    EXPECT_TRUE(some_found) << f.path;
  }
}

std::vector<hb_glyph_info_t> shape(hb_buffer_t* buf, hb_font_t* font, const std::string& text) {
  hb_buffer_add_utf8(buf, text.data(), static_cast<int>(text.size()), 0, -1);
  hb_buffer_guess_segment_properties(buf);
  hb_shape(font, buf, nullptr, 0);
  unsigned n = 0;
  hb_glyph_info_t* info = hb_buffer_get_glyph_infos(buf, &n);
  return {info, info + n};
}

TEST(SecretShaping, BufferHoldsNothingOnceWiped) {
  struct Case {
    std::size_t font;
    std::string text;
  } cases[] = {
      {0, "hunter2 correct horse"},
      {0, "e\u0301\u00E9 \u2192 caf\u00E9"},  // decomposed and composed forms
      {2, "\u05E9\u05DC\u05D5\u05DD \u05E2\u05D5\u05DC\u05DD"},
      {3, "\u0644\u0627 \u0645\u0631\u062D\u0628\u0627"},      // the lam-alef ligature
      {4, "\U0001F600\u2764\uFE0F"},
  };
  for (const auto& c : cases) {
    auto face = open_face(fonts[c.font]);
    ASSERT_TRUE(face) << fonts[c.font].path;
    ShapeBuffer secret(true, c.text.size());
    ASSERT_GE(secret.capacity(), 8 * c.text.size());
    SecretFont font(*face);
    auto shaped = shape(secret.get(), font.get(), c.text);
    // The secret font shapes exactly like the face's own font.
    hb_buffer_t* plain = hb_buffer_create();
    auto expected = shape(plain, face->hb(), c.text);
    hb_buffer_destroy(plain);
    ASSERT_EQ(shaped.size(), expected.size()) << c.text;
    for (std::size_t i = 0; i < shaped.size(); ++i) {
      EXPECT_EQ(shaped[i].codepoint, expected[i].codepoint);
      EXPECT_EQ(shaped[i].cluster, expected[i].cluster);
    }
    // Every slot the buffer owns is zero after the wipe, and shaping never moved it.
    auto* raw = reinterpret_cast<const unsigned char*>(hb_buffer_get_glyph_infos(secret.get(), nullptr));
    auto* raw_pos = reinterpret_cast<const unsigned char*>(hb_buffer_get_glyph_positions(secret.get(), nullptr));
    auto dirty = [&] {
      std::size_t n = 0;
      for (std::size_t i = 0; i < secret.capacity() * sizeof(hb_glyph_info_t); ++i) n += raw[i] != 0;
      for (std::size_t i = 0; i < secret.capacity() * sizeof(hb_glyph_position_t); ++i) n += raw_pos[i] != 0;
      return n;
    };
    EXPECT_GT(dirty(), 0u) << "the shaped glyphs are in the buffer before the wipe";
    secret.wipe();
    EXPECT_FALSE(secret.moved()) << c.text;
    EXPECT_EQ(hb_buffer_get_length(secret.get()), 0u);
    EXPECT_EQ(dirty(), 0u) << c.text;
  }
}

// The thread's buffer keeps what it shaped in its arrays and context, so a
// secret text never borrows it; nor does a long text, whose arrays it would
// keep, nor a second build while it is lent.
TEST(ShapeBufferLending, OnlyShortTextsThatAreNotSecretBorrowTheThreadsBuffer) {
  hb_buffer_t* lent = nullptr;
  {
    ShapeBuffer first(false, 16);
    lent = first.get();
    ShapeBuffer while_lent(false, 16);
    EXPECT_NE(while_lent.get(), lent);
  }
  {
    ShapeBuffer again(false, 16);
    EXPECT_EQ(again.get(), lent);
    EXPECT_EQ(hb_buffer_get_length(again.get()), 0u);
  }
  ShapeBuffer secret(true, 16);
  EXPECT_NE(secret.get(), lent);
  ShapeBuffer long_text(false, 64 * 1024);
  EXPECT_NE(long_text.get(), lent);
}

}  // namespace
}  // namespace kelp::text

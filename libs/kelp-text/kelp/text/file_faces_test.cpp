// Faces of font files: one mapping of a file in the process, and faces that let their
// data go once registered and open it again when a glyph is asked for.
#include <gtest/gtest.h>
#include <hb.h>

#include <filesystem>
#include <string>
#include <vector>

#include "kelp/text/collection.h"
#include "kelp/text/layout.h"
#include "kelp/text/text_cx.h"

namespace kelp::text {
namespace {

namespace fs = std::filesystem;

// Fixed system paths, so these tests need the font packages installed. Of the four, the .ttc is a
// collection file that can hold several faces, which exercises face indices above 0.
const char* const kInter = "/usr/share/fonts/opentype/inter/Inter-Regular.otf";
const char* const kDejaVu = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
const char* const kCjk = "/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc";
const char* const kEmoji = "/usr/share/fonts/truetype/noto/NotoColorEmoji.ttf";

// Every face the collection's matching gives: each family at a spread of weights, both slants.
std::vector<const Face*> matched_faces(const FontCollection& c) {
  // Four weights times two slants give eight entries a family, in the order of the family ids. One
  // face may appear several times, and an entry may be null. Two collections with the same ids
  // give lists that can be compared position by position.
  std::vector<const Face*> out;
  for (const FamilyId id : c.family_ids()) {
    for (const float weight : {100.0f, 400.0f, 700.0f, 900.0f}) {
      for (const bool italic : {false, true}) out.push_back(c.best_face(id, weight, italic));
    }
  }
  return out;
}

std::optional<std::uint32_t> hb_glyph(const Face& f, char32_t c) {
  hb_codepoint_t g = 0;
  // Asks HarfBuzz directly, past the face's own lookups, so the test can tell that the font object
  // agrees with them.
  if (!hb_font_get_nominal_glyph(f.hb(), c, &g)) return std::nullopt;
  return g;
}

// A scratch folder for each test, removed in TearDown even when an assertion failed. The process
// id in its name keeps test programs running at the same time apart.
class TempFolder : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("kelp-file-faces-" + std::to_string(::getpid()));
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }
  fs::path dir_;
};

TEST(FileFaces, MatchAndAnswerAsFacesThatKeepTheirData) {
  // One character from each of several scripts, an arrow and an emoji, so each font has some and
  // lacks others. The last probe, 0x10FFFF, is a noncharacter, there for the answer "no glyph".
  const char32_t probes[] = {U'A',      U'\u00E9',     U'\u4E2D', U'\u3042', U'\uAC00',
                             U'\u2192', U'\U0001F600', U'\u05D0', U'\u0E01', 0x10FFFF};
  for (const char* path : {kInter, kDejaVu, kCjk, kEmoji}) {
    SCOPED_TRACE(path);
    // The same file goes into both: `closed` registers the path, `kept` registers a mapping that
    // the test holds in `blob`.
    FontCollection closed, kept;
    const std::vector<FamilyId> closed_ids = closed.register_file(path);
    const std::optional<FontBlob> blob = map_file(path);
    ASSERT_TRUE(blob) << "the font packages are needed";
    // Equal ids show that both ways of registering find the same families in the same order, which
    // the pairing by index further down relies on.
    EXPECT_EQ(closed_ids, kept.register_blob(*blob));
    ASSERT_EQ(closed.family_count(), kept.family_count());
    for (const FamilyId id : closed.family_ids()) EXPECT_EQ(closed.family_name(id), kept.family_name(id));
    const std::vector<const Face*> a = matched_faces(closed), b = matched_faces(kept);
    ASSERT_EQ(a.size(), b.size());
    // Matching reads what registration kept: no face opened its file for it.
    for (const Face* f : a) EXPECT_FALSE(f->is_open()) << f->family();
    for (std::size_t i = 0; i < a.size(); ++i) {
      ASSERT_TRUE(a[i] && b[i]);
      const Face& x = *a[i];
      const Face& y = *b[i];
      EXPECT_EQ(x.index(), y.index());
      EXPECT_EQ(x.family(), y.family());
      EXPECT_EQ(x.weight(), y.weight());
      EXPECT_EQ(x.italic(), y.italic());
      EXPECT_EQ(x.weight_min(), y.weight_min());
      EXPECT_EQ(x.weight_max(), y.weight_max());
      EXPECT_EQ(x.has_color(), y.has_color());
      EXPECT_TRUE(x.valid());
      const FontMetrics &m = x.metrics(), &n = y.metrics();
      EXPECT_EQ(std::tuple(m.ascent, m.descent, m.line_gap, m.units_per_em, m.cap_height),
                std::tuple(n.ascent, n.descent, n.line_gap, n.units_per_em, n.cap_height));
      EXPECT_EQ(std::tuple(m.underline_offset, m.underline_size, m.strike_offset, m.strike_size),
                std::tuple(n.underline_offset, n.underline_size, n.strike_offset, n.strike_size));
      // Comes after the comparison of names, weights and metrics because these questions are what
      // makes a face of `closed` open its file.
      for (const char32_t c : probes) {
        EXPECT_EQ(x.has_glyph(c), y.has_glyph(c)) << std::hex << std::uint32_t(c);
        EXPECT_EQ(x.glyph_uncached(c), y.glyph_uncached(c)) << std::hex << std::uint32_t(c);
        EXPECT_EQ(hb_glyph(x, c), hb_glyph(y, c)) << std::hex << std::uint32_t(c);
      }
      // Open now, after the glyph questions, and on the same amount of data as the face that never
      // let go.
      EXPECT_TRUE(x.is_open());
      EXPECT_EQ(x.blob().size, y.blob().size);
    }
  }
}

TEST_F(TempFolder, AFileHasOneMappingAndKeepsItsNumberWhileUnchanged) {
  const fs::path path = dir_ / "face.ttf";
  fs::copy_file(kDejaVu, path);
  std::uint64_t key = 0;
  {
    // Both are held at once, so the second call must hand out the first one's mapping: same
    // address, same number.
    const std::optional<FontBlob> a = shared_file(path), b = shared_file(path);
    ASSERT_TRUE(a && b);
    EXPECT_EQ(a->data, b->data);
    EXPECT_EQ(a->key, b->key);
    // Copied out because `a` and `b` are released at the end of this scope; the next call then has
    // no live mapping to share.
    key = a->key;
    // map_file stands apart from the sharing: a second mapping at another address, with a number
    // of its own.
    const std::optional<FontBlob> own = map_file(path);
    ASSERT_TRUE(own);
    EXPECT_NE(own->data, a->data);
    EXPECT_NE(own->key, key);
  }
  // Mapped anew once nobody held it: the unchanged file keeps its number.
  std::optional<FontBlob> again = shared_file(path);
  ASSERT_TRUE(again);
  EXPECT_EQ(again->key, key);
  // Let go before the file is overwritten, so that the test holds no mapping of the old contents
  // while they change.
  again.reset();
  // Another file at the path is another font.
  fs::copy_file(kInter, path, fs::copy_options::overwrite_existing);
  const std::optional<FontBlob> changed = shared_file(path);
  ASSERT_TRUE(changed);
  EXPECT_NE(changed->key, key);
  // The size ties the new mapping to the Inter file rather than to the earlier contents of the
  // path.
  EXPECT_EQ(changed->size, fs::file_size(kInter));
  EXPECT_FALSE(shared_file(dir_ / "none.ttf"));
}

TEST_F(TempFolder, AFaceWhoseFileIsGoneHasNoGlyphs) {
  const fs::path path = dir_ / "gone.ttf";
  fs::copy_file(kDejaVu, path);
  FontCollection c;
  const std::vector<FamilyId> ids = c.register_file(path);
  ASSERT_EQ(ids.size(), 1u);
  const Face* f = c.best_face(ids[0], 400, false);
  ASSERT_TRUE(f);
  // Removed before any glyph question, while the face has not yet had a reason to open the file.
  // What registration kept, such as the family name, still answers; whatever needs the data
  // answers "none".
  fs::remove(path);
  EXPECT_TRUE(f->valid());
  EXPECT_EQ(f->family(), "DejaVu Sans");
  EXPECT_FALSE(f->has_glyph(U'A'));
  EXPECT_FALSE(f->glyph_uncached(U'A'));
  // Callers get a font object even without data, so they need no null check for a vanished file.
  EXPECT_NE(f->hb(), nullptr);
}

// The families of a layout's runs, in logical order.
std::vector<std::string> run_families(const TextLayout& l) {
  std::vector<std::string> out;
  for (std::size_t r = 0; r < l.run_count(); ++r) {
    const Face* face = l.run(r).font.face;
    // A run without a face still adds an entry, so position r of the result is run r.
    out.push_back(face ? face->family() : "");
  }
  return out;
}

TEST(FileFaces, AContextOpensOnlyTheFallbackFacesItsTextsReach) {
  TextCx cx({}, "Inter", "monospace");
  std::vector<const Face*> cjk;
  for (const FamilyId id : cx.collection.family_ids()) {
    if (cx.collection.family_name(id).find("CJK") != std::string::npos) {
      cjk.push_back(cx.collection.best_face(id, 400, false));
    }
  }
  ASSERT_FALSE(cjk.empty()) << "fonts-noto-cjk is needed";
  const TextStyle style;
  // The Latin text goes first: laying out the Han text opens a CJK face, after which the check on
  // closed faces would fail.
  const base::Rc<TextLayout> latin = layout_plain(cx, "Dictation ready", {}, style, 0, 1, unbounded);
  for (const Face* f : cjk) EXPECT_FALSE(f->is_open()) << f->family();
  const base::Rc<TextLayout> han = layout_plain(cx, "\u6F22\u5B57", {}, style, 0, 1, unbounded);
  ASSERT_EQ(han->run_count(), 1u);
  const Face* chosen = han->run(0).font.face;
  ASSERT_TRUE(chosen);
  EXPECT_NE(chosen->family().find("CJK"), std::string::npos) << chosen->family();
  EXPECT_TRUE(chosen->is_open());
  // A context whose every face holds its data chooses the same faces for the same texts.
  TextCx open({}, "Inter", "monospace");
  for (const Face* f : matched_faces(open.collection)) {
    // Called only for its effect of opening the face; the font it returns is not used.
    if (f) static_cast<void>(f->hb());
  }
  const char* const texts[] = {"Dictation ready",
                               "\u6F22\u5B57\u304B\u306A",
                               "\uD55C\uAD6D\uC5B4",
                               "\u2192 \u2713 \u00D7 \u2318",
                               "\U0001F600 ok",
                               "\u05E9\u05DC\u05D5\u05DD",
                               "mixed \u4E2D\u6587 text \u0E44\u0E17\u0E22",
                               "\u222B\u2211 \u2602"};
  for (const char* text : texts) {
    SCOPED_TRACE(text);
    // Compares the choice of faces, not positions or glyphs: `cx` opens faces as texts reach them,
    // `open` had those matched above opened beforehand.
    EXPECT_EQ(run_families(*layout_plain(cx, text, {}, style, 0, 1, unbounded)),
              run_families(*layout_plain(open, text, {}, style, 0, 1, unbounded)));
  }
}

}  // namespace
}  // namespace kelp::text

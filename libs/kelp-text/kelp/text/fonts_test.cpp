// Font discovery, match keys, pattern lookup, helper programs and fallback ordering.
#include "kelp/text/fonts.h"

#include <fontconfig/fontconfig.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>

#include "base/run_program.h"
#include "kelp/text/language.h"

namespace kelp::text {
namespace {

namespace fs = std::filesystem;

TEST(FontDiscovery, Roots) {
  using V = std::vector<std::string>;
  // With no list of data directories, /usr/local/share and /usr/share stand in for it. The user's
  // roots come first: the data home, then .fonts in the home directory.
  EXPECT_EQ(fonts::discovery_roots("/h", "/x", nullptr),
            (V{"/x/fonts", "/h/.fonts", "/usr/local/share/fonts", "/usr/share/fonts"}));
  // An empty data home counts as unset and gives way to .local/share under the home. Empty entries
  // in the colon-separated list are skipped, so ":/a::/b:" yields just /a and /b.
  EXPECT_EQ(fonts::discovery_roots("/h", "", ":/a::/b:"),
            (V{"/h/.local/share/fonts", "/h/.fonts", "/a/fonts", "/b/fonts"}));
  // Without a home or a data home there are no user roots at all, not roots built on an empty
  // path.
  EXPECT_EQ(fonts::discovery_roots(nullptr, nullptr, "/a"), (V{"/a/fonts"}));
  // The byte 0xff cannot occur in UTF-8; such a list is dropped whole and the default directories
  // are used.
  EXPECT_EQ(fonts::discovery_roots(nullptr, nullptr, "\xff"),
            (V{"/usr/local/share/fonts", "/usr/share/fonts"}));
}

// The discovery begun ahead on its own thread is the one every lookup gets: a
// lookup made while it runs waits for it and sees the machine's fonts as a
// discovery of its own would (the folder walk, then what fc-list adds).
TEST(FontDiscovery, AheadIsTheProcesssDiscovery) {
  const auto listed = base::run_program({.argv = {"fc-list", "--format=%{file}\n"}});
  ASSERT_TRUE(listed);
  // The expected list comes from the same environment variables and the same fc-list output,
  // through the function that keeps no result for the process.
  const std::vector<fonts::FontFile> own = fonts::discover_in(
      fonts::discovery_roots(std::getenv("HOME"), std::getenv("XDG_DATA_HOME"), std::getenv("XDG_DATA_DIRS")),
      listed->out);
  ASSERT_FALSE(own.empty()) << "the machine has no fonts to find";
  const fonts::DiscoveryAhead ahead;
  const std::vector<fonts::FontFile>& found = fonts::discover();
  EXPECT_EQ(found, own);
  // Comparing addresses shows that a second call returns the very same stored vector, not an equal
  // copy.
  EXPECT_EQ(&fonts::discover(), &found);
}

// A family's files as a font configuration loaded afresh lists them: what a lookup that
// keeps nothing from one call to the next finds.
std::vector<std::string> listed_afresh(const char* family) {
  // This configuration belongs to the call alone and is destroyed below, so nothing cached by the
  // process's own configuration can colour the expected answer.
  FcConfig* config = FcInitLoadConfigAndFonts();
  std::vector<std::string> out;
  FcPattern* pattern = FcPatternCreate();
  FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family));
  // The object set limits each returned pattern to its file property; the null ends the variadic
  // list.
  FcObjectSet* os = FcObjectSetBuild(FC_FILE, nullptr);
  if (FcFontSet* set = FcFontList(config, pattern, os)) {
    for (int i = 0; i < set->nfont; ++i) {
      FcChar8* file = nullptr;
      // The string belongs to the pattern, so it is copied out before the font set is destroyed.
      if (FcPatternGetString(set->fonts[i], FC_FILE, 0, &file) == FcResultMatch)
        out.emplace_back(reinterpret_cast<const char*>(file));
    }
    FcFontSetDestroy(set);
  }
  FcObjectSetDestroy(os);
  FcPatternDestroy(pattern);
  FcConfigDestroy(config);
  // A font file with several faces or named instances is listed once for each, so paths are sorted
  // and made unique. The lookup under test must return the same sorted, unique form to compare
  // equal.
  std::sort(out.begin(), out.end());
  out.erase(std::unique(out.begin(), out.end()), out.end());
  return out;
}

// The process's one font configuration answers every thread, several asking at once
// (UI threads making their first text contexts), as a configuration of their own would.
TEST(FontDiscovery, FamilyFilesAreTheSameOnEveryThread) {
  const struct {
    const char* family;
    bool installed;
  } cases[] = {{"DejaVu Sans", true}, {"DejaVu Sans Mono", true}, {"No Such Family Anywhere", false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.family);
    const std::vector<std::string> expected = listed_afresh(c.family);
    EXPECT_EQ(expected.empty(), !c.installed) << "the machine's fonts";
    // One slot per thread, all allocated before the threads start: each thread writes its own
    // element, and the captured references stay valid because the outer vector does not grow.
    std::vector<std::vector<std::string>> seen(4);
    {
      // The threads are declared after the discovery, so at the end of the block they are joined
      // first, while it is still alive. The results are read only after that join.
      const fonts::DiscoveryAhead ahead;
      std::vector<std::jthread> threads;
      for (auto& s : seen) threads.emplace_back([&s, &c] { s = fonts::system_family_files(c.family); });
    }
    for (const auto& s : seen) EXPECT_EQ(s, expected);
  }
}

TEST(FontDiscovery, MatchKeys) {
  // A key is the file name without its folder, in lower case, with dots and spaces taken out and
  // the extension kept: "My Font.Bold.otf" becomes "myfontboldotf", while hyphens stay. The last
  // extension decides whether a name is a font, so "font.ttf.bak" has no key, and a bare "ttf" has
  // no extension at all.
  struct Case {
    const char* path;
    const char* key;  // null: not a font
  } cases[] = {{"/f/DejaVuSansMono.ttf", "dejavusansmonottf"},
               {"NotoSansCJK-Regular.TTC", "notosanscjk-regularttc"},
               {"/f/Font.TTF", "fontttf"},
               {"font.otc", "fontotc"},
               {"/f/.ttf", "ttf"},
               {"My Font.Bold.otf", "myfontboldotf"},
               {"font.woff2", nullptr},
               {"font.ttf.bak", nullptr},
               {"font.woff", nullptr},
               {"ttf", nullptr},
               {"/f/..", nullptr}};
  for (const auto& c : cases) {
    auto key = fonts::font_key(c.path);
    if (c.key) {
      EXPECT_EQ(key, std::optional<std::string>(c.key)) << c.path;
    } else {
      EXPECT_FALSE(key) << c.path;
    }
  }
}

// The folder name joins the process id and the test name, so test processes running side by side
// do not share a tree.
class TempTree : public ::testing::Test {
 protected:
  void SetUp() override {
    root = fs::temp_directory_path() / ("kelp-fonts-" + std::to_string(getpid()) + "-" +
                                        ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // A run that died before TearDown may have left a folder of the same name; its files would be
    // found by the walk.
    fs::remove_all(root);
    fs::create_directories(root);
  }
  void TearDown() override { fs::remove_all(root); }
  // The content is a single letter, not font data, so tests built on this rely on discovery
  // judging files by name.
  void touch(const fs::path& p) {
    fs::create_directories(p.parent_path());
    std::ofstream(p) << "x";
  }
  fs::path root;
};

TEST_F(TempTree, WalkOrderLoopsAndListedFiles) {
  touch(root / "a/fonts/one.ttf");
  touch(root / "b/fonts/sub/two.otf");
  touch(root / "b/fonts/readme.txt");
  // The link points back to a folder above itself; a walk that followed it without remembering
  // where it had been would not end.
  fs::create_directory_symlink(root / "b/fonts", root / "b/fonts/sub/loop");
  std::string a = (root / "a/fonts").string(), b = (root / "b/fonts").string();
  // The first line repeats a file the walk finds and ends in a carriage return, which must be
  // stripped for the two paths to match. The second lies outside both roots and must be added; the
  // third is not a font.
  std::string listed = b + "/sub/two.otf\r\n/elsewhere/three.ttc\n/elsewhere/not-a-font.txt\n";
  auto files = fonts::discover_in({a, b}, listed);
  // The last root is walked first; the listed copy of a walked file is not repeated.
  ASSERT_GE(files.size(), 3u);
  EXPECT_EQ(files[0].path, b + "/sub/two.otf");
  EXPECT_EQ(files.back().path, "/elsewhere/three.ttc");
  EXPECT_EQ(files.back().key, "threettc");
  std::size_t ones = 0;
  for (const auto& f : files) ones += f.key == "onettf";
  EXPECT_EQ(ones, 1u);
}

// The order follows the patterns, not the input: DejaVu, then Liberation, then Noto, with the
// regular DejaVu file before the bold one although the bold one is given first. Inter matches no
// monospace pattern and is left out.
TEST(FontDiscovery, PatternOrder) {
  std::vector<fonts::FontFile> files = {
      {"notosansmono-regularttf", "/z/NotoSansMono-Regular.ttf"},
      {"liberationmonottf", "/b/LiberationMono.ttf"},
      {"dejavusansmono-boldttf", "/y/DejaVuSansMono-Bold.ttf"},
      {"dejavusansmonottf", "/x/sub/DejaVuSansMono.ttf"},
      {"interttf", "/a/Inter.ttf"},
  };
  EXPECT_EQ(fonts::files_matching_in(files, fonts::monospace_patterns),
            (std::vector<std::string>{"/x/sub/DejaVuSansMono.ttf", "/y/DejaVuSansMono-Bold.ttf",
                                      "/b/LiberationMono.ttf", "/z/NotoSansMono-Regular.ttf"}));
}

// The answer is a family line followed by a file line, with blanks around the file trimmed. It is
// refused whole when the file is missing or blank, the family is empty, or the text is not UTF-8.
TEST(FontDiscovery, MonospaceAnswer) {
  auto a = fonts::parse_monospace_answer("DejaVu Sans Mono\n  /usr/share/fonts/x.ttf \n");
  ASSERT_TRUE(a);
  EXPECT_EQ(a->family, "DejaVu Sans Mono");
  EXPECT_EQ(a->file, "/usr/share/fonts/x.ttf");
  EXPECT_FALSE(fonts::parse_monospace_answer("DejaVu Sans Mono"));
  EXPECT_FALSE(fonts::parse_monospace_answer("\n/x.ttf"));
  EXPECT_FALSE(fonts::parse_monospace_answer("Mono\n   "));
  EXPECT_FALSE(fonts::parse_monospace_answer("Mono\xff\n/x.ttf"));
}

TEST(Fallbacks, PreferenceOrder) {
  std::vector<language::Candidate> c = {{0, "Noto Sans CJK JP"}, {1, "Hiragino Sans GB"}, {2, "Yu Gothic"}};
  EXPECT_EQ(language::order_candidates(c, language::japanese()), (std::vector<FamilyId>{2, 0, 1}));
  EXPECT_EQ(language::order_candidates(c, language::simplified_chinese()), (std::vector<FamilyId>{1, 0, 2}));
  // A candidate without a name is kept but goes last, and the named ones are ranked by the
  // language's preferences whatever their ids.
  std::vector<language::Candidate> k = {{5, "Source Han Sans KR"}, {6, std::nullopt}, {7, "Noto Sans KR"}, {8, "Noto Sans CJK KR"}};
  EXPECT_EQ(language::order_candidates(k, language::korean()), (std::vector<FamilyId>{8, 7, 5, 6}));
  // Neither name is preferred over the other here, so the order given must survive the sort.
  std::vector<language::Candidate> same = {{1, "A CJK TC"}, {2, "B CJK TC"}};
  EXPECT_EQ(language::order_candidates(same, language::hong_kong()), (std::vector<FamilyId>{1, 2}));
}

TEST(Fallbacks, RegisterFilesOncePerPath) {
  FontCollection collection;
  fonts::LoadedFiles loaded;
  auto dejavu = fonts::files_matching({"dejavusansmono"});
  ASSERT_FALSE(dejavu.empty()) << "fonts-dejavu-core is needed";
  auto first = fonts::register_files(collection, loaded, dejavu);
  // Several DejaVu Sans Mono files may match, but they all join one family, and each family is
  // returned once.
  ASSERT_EQ(first.size(), 1u);
  EXPECT_EQ(collection.family_name(first[0]), "DejaVu Sans Mono");
  std::size_t families = collection.family_count();
  EXPECT_EQ(fonts::register_files(collection, loaded, dejavu), first);
  EXPECT_EQ(collection.family_count(), families);
  auto names = fonts::monospace_families(collection, loaded);
  ASSERT_FALSE(names.empty());
  EXPECT_EQ(std::count(names.begin(), names.end(), "DejaVu Sans Mono"), 1);
  // Hebrew fallback from the discovered Noto files.
  const auto& hebrew = script_fallbacks()[0];
  script_fallback(collection, loaded, hebrew);
  const auto* list = collection.fallbacks("Hebr", std::nullopt);
  ASSERT_TRUE(list);
  EXPECT_NE(collection.family_name(list->front()).find("Hebrew"), std::string::npos);
  // The set of tried names is carried through all three calls; the last two differ only in case,
  // and both must report that nothing was registered.
  std::set<std::string> tried;
  EXPECT_TRUE(fonts::register_named_families(collection, loaded, tried, "DejaVu Serif"));
  EXPECT_FALSE(fonts::register_named_families(collection, loaded, tried, "No Such Family Anywhere"));
  EXPECT_FALSE(fonts::register_named_families(collection, loaded, tried, "no such family anywhere"));
  EXPECT_TRUE(collection.find_family("DejaVu Serif"));
}

}  // namespace
}  // namespace kelp::text

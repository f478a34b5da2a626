/*
 * Decides which installed fonts stand in for CJK text and for a few other scripts. Constant tables
 * hold file name patterns, code point ranges and, for each language, family name fragments in
 * order of preference. Installing the CJK fallbacks gathers one list of families, then sorts that
 * same list anew for each script and language pair. The other scripts take a shorter path:
 * register the matching files and hand their families to the collection as they come.
 */
#include "kelp/text/language.h"

#include <algorithm>

namespace kelp::text {

// The Japanese names stand twice because one kana has two spellings: U+30AE alone, or U+30AD
// followed by the combining mark U+3099. They read the same but differ in bytes.
const std::vector<std::string> cjk_patterns = {
    "notosanscjk", "notosanssc", "notosansjp", "notosanstc", "notosanshk", "notosanskr",
    "sourcehansans", "notoserifcjk", "sourcehanserif", "pingfang", "hiragino",
    "\u30D2\u30E9\u30AE\u30CE\u89D2\u30B4\u30B7\u30C3\u30AFw3",
    "\u30D2\u30E9\u30AD\u3099\u30CE\u89D2\u30B3\u3099\u30B7\u30C3\u30AFw3",
    "\u30D2\u30E9\u30AE\u30CE\u89D2\u30B4\u30B7\u30C3\u30AFw6",
    "\u30D2\u30E9\u30AD\u3099\u30CE\u89D2\u30B3\u3099\u30B7\u30C3\u30AFw6",
    "applesdgothicneo", "msyh", "yugoth", "meiryo", "malgun", "msjh", "wqy", "wenquanyi",
    "droidsansfallback", "sarasa", "lxgw", "ukai", "uming", "simsun", "applegothic"};

// The patterns find the files to register, and the families are then looked up by name in list
// order to form the symbol stack. A font added to the patterns alone would be registered but never
// enter that stack.
const std::vector<std::string> math_patterns = {"notosansmath", "stixtwomath", "notomusic", "symbola"};
const std::vector<std::string> math_families = {"Noto Sans Math", "STIX Two Math", "Noto Music", "Symbola"};
const std::vector<std::string> symbol_patterns = {"dejavusans", "notosanssymbols", "notocoloremoji"};
const std::vector<std::string> symbol_families = {"DejaVu Sans", "Noto Sans Symbols2", "Noto Sans Symbols",
                                                  "DejaVu Sans Mono", "Noto Color Emoji"};

// Each flag is a bit of its own in the context's mask of registered scripts, and ranges include
// both ends. The text scan skips code points below 0x0590 before reading this table, so a script
// with lower ranges needs that bound lowered too.
const std::vector<ScriptFallback>& script_fallbacks() {
  static const std::vector<ScriptFallback> table = {
      {1, "Hebr", {{0x0590, 0x05FF}, {0xFB1D, 0xFB4F}}, {"notosanshebrew", "freesans"}},
      {2, "Arab", {{0x0600, 0x06FF}, {0x0750, 0x077F}, {0x0870, 0x08FF}, {0xFB50, 0xFDFF}, {0xFE70, 0xFEFF}},
       {"notosansarabic", "notonaskharabic", "freesans"}},
      {4, "Deva", {{0x0900, 0x097F}, {0xA8E0, 0xA8FF}}, {"notosansdevanagari", "lohitdevanagari", "freesans"}},
      {8, "Beng", {{0x0980, 0x09FF}}, {"notosansbengali", "lohitbengali", "freesans"}},
      {16, "Thai", {{0x0E00, 0x0E7F}}, {"notosansthai", "tlwg", "freesans"}},
  };
  return table;
}

namespace language {

const CjkPreference& simplified_chinese() {
  static const CjkPreference p{{"PingFang SC", "Microsoft YaHei", "CJK SC", "Noto Sans SC", "Source Han Sans SC", "Hiragino Sans GB"}, {}};
  return p;
}
const CjkPreference& japanese() {
  // "Hiragino Sans GB" contains the first preferred fragment, so without the exclusion it would
  // lead the Japanese order.
  static const CjkPreference p{{"Hiragino Sans", "Hiragino Kaku Gothic", "\u30D2\u30E9\u30AE\u30CE\u89D2\u30B4", "Yu Gothic", "Meiryo", "CJK JP", "Noto Sans JP", "Source Han Sans JP"}, {" GB"}};
  return p;
}
const CjkPreference& korean() {
  static const CjkPreference p{{"SD Gothic", "Malgun", "CJK KR", "Noto Sans KR", " KR", "AppleGothic", "Nanum"}, {}};
  return p;
}
const CjkPreference& traditional_chinese() {
  static const CjkPreference p{{"PingFang TC", "Microsoft JhengHei", "CJK TC", "Noto Sans TC", "Source Han Sans TC"}, {}};
  return p;
}
const CjkPreference& hong_kong() {
  static const CjkPreference p{{"PingFang HK", "CJK HK", "Noto Sans HK", "Source Han Sans HC", "PingFang TC", "Microsoft JhengHei", "CJK TC", "Noto Sans TC"}, {}};
  return p;
}

// The result holds each candidate once: exclusion only costs a family its preference. With the
// Japanese order, "Hiragino Sans GB", "Noto Sans CJK JP", "Yu Gothic" become Yu Gothic (fragment
// 3), Noto Sans CJK JP (fragment 5), then the excluded one.
std::vector<FamilyId> order_candidates(const std::vector<Candidate>& candidates, const CjkPreference& pref) {
  std::vector<std::pair<std::size_t, std::size_t>> matched;  // (substring index, candidate index)
  std::vector<bool> taken(candidates.size(), false);
  for (std::size_t i = 0; i < candidates.size(); ++i) {
    const auto& name = candidates[i].name;
    if (!name) continue;
    bool excluded = std::any_of(pref.exclude.begin(), pref.exclude.end(),
                                [&](const std::string& s) { return name->find(s) != std::string::npos; });
    if (excluded) continue;
    for (std::size_t s = 0; s < pref.prefer.size(); ++s) {
      if (name->find(pref.prefer[s]) != std::string::npos) {
        matched.emplace_back(s, i);
        // Stopping at the best fragment keeps a family from being listed twice: "Noto Sans CJK KR"
        // contains both "CJK KR" and " KR".
        break;
      }
    }
  }
  // Pairs compare by fragment first, then by candidate index, so ties keep their incoming order.
  std::sort(matched.begin(), matched.end());
  std::vector<FamilyId> out;
  for (auto [s, i] : matched) {
    out.push_back(candidates[i].id);
    taken[i] = true;
  }
  for (std::size_t i = 0; i < candidates.size(); ++i) {
    if (!taken[i]) out.push_back(candidates[i].id);
  }
  return out;
}

bool set_fallbacks(FontCollection& collection, const std::vector<Candidate>& candidates,
                   std::string_view script, std::optional<std::string_view> lang,
                   const CjkPreference& pref) {
  return collection.set_fallbacks(script, lang, order_candidates(candidates, pref));
}

void install_cjk_fallbacks(FontCollection& collection, fonts::LoadedFiles& loaded,
                           const std::vector<FamilyId>& own, const std::string& first_name,
                           const std::string& second_name) {
  std::vector<FamilyId> primary;
  for (const auto& n : {first_name, second_name}) {
    if (auto id = collection.find_family(n)) primary.push_back(*id);
  }
  std::vector<FamilyId> list;
  auto add = [&](FamilyId id) {
    // The two families named by the caller are not repeated as fallbacks.
    if (std::find(primary.begin(), primary.end(), id) != primary.end()) return;
    if (std::find(list.begin(), list.end(), id) != list.end()) return;
    list.push_back(id);
  };
  for (FamilyId id : own) add(id);
  for (FamilyId id : fonts::register_files(collection, loaded, fonts::files_matching(cjk_patterns))) add(id);
  // With nothing found, the collection's fallbacks stay as they were.
  if (list.empty()) return;
  std::vector<Candidate> candidates;
  for (FamilyId id : list) {
    const std::string& name = collection.family_name(id);
    candidates.push_back({id, name.empty() ? std::nullopt : std::optional<std::string>(name)});
  }
  struct Row {
    const char* script;
    const char* lang;
    const CjkPreference& pref;
  };
  const Row rows[] = {
      {"Hani", nullptr, simplified_chinese()}, {"Hani", "ja", japanese()},
      {"Hani", "ko", korean()},                {"Hani", "zh-TW", traditional_chinese()},
      {"Hani", "zh-HK", hong_kong()},          {"Hani", "zh-MO", hong_kong()},
      {"Hira", nullptr, japanese()},           {"Kana", nullptr, japanese()},
      {"Hang", nullptr, korean()},             {"Bopo", nullptr, traditional_chinese()},
  };
  for (const Row& r : rows) {
    set_fallbacks(collection, candidates, r.script,
                  r.lang ? std::optional<std::string_view>(r.lang) : std::nullopt, r.pref);
  }
}

}  // namespace language

void script_fallback(FontCollection& collection, fonts::LoadedFiles& loaded, const ScriptFallback& script) {
  auto ids = fonts::register_files(collection, loaded, fonts::files_matching(script.patterns));
  // The caller has already marked the script as registered, so one without matching files is not
  // searched for again.
  if (ids.empty()) return;
  collection.set_fallbacks(script.script, std::nullopt, std::move(ids));
}

}  // namespace kelp::text

#pragma once
// Fallback fonts by script and language: CJK preference orders and per-script fallbacks.

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "kelp/text/fonts.h"

namespace kelp::text {

struct CjkPreference {
  std::vector<std::string> prefer;
  std::vector<std::string> exclude;
};

struct ScriptFallback {
  std::uint32_t flag = 0;
  std::string script;
  std::vector<std::pair<char32_t, char32_t>> ranges;
  std::vector<std::string> patterns;
};

// Hebrew, Arabic, Devanagari, Bengali and Thai with their mask flags 1, 2, 4, 8, 16.
const std::vector<ScriptFallback>& script_fallbacks();

extern const std::vector<std::string> cjk_patterns;
extern const std::vector<std::string> math_patterns;
extern const std::vector<std::string> math_families;
extern const std::vector<std::string> symbol_patterns;
extern const std::vector<std::string> symbol_families;

namespace language {

const CjkPreference& simplified_chinese();
const CjkPreference& japanese();
const CjkPreference& korean();
const CjkPreference& traditional_chinese();
const CjkPreference& hong_kong();

struct Candidate {
  FamilyId id = 0;
  std::optional<std::string> name;
};

// The candidates in preference order: preferred ones by substring then list order, then the rest.
std::vector<FamilyId> order_candidates(const std::vector<Candidate>& candidates, const CjkPreference& pref);

bool set_fallbacks(FontCollection& collection, const std::vector<Candidate>& candidates,
                   std::string_view script, std::optional<std::string_view> lang,
                   const CjkPreference& pref);

void install_cjk_fallbacks(FontCollection& collection, fonts::LoadedFiles& loaded,
                           const std::vector<FamilyId>& own, const std::string& first_name,
                           const std::string& second_name);

}  // namespace language

void script_fallback(FontCollection& collection, fonts::LoadedFiles& loaded, const ScriptFallback& script);

}  // namespace kelp::text

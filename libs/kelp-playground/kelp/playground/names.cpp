/*
 * Splits story names at '/' and finds stories by name in three passes, from exact to loose. The
 * path helpers return views into the text they are given, so that text must outlive the result.
 * Lookup walks a list of story indices supplied by the caller, and the order of that list decides
 * which of several matches wins. Scene lookup is the same search over the scene indices alone.
 */
#include "kelp/playground/names.h"

#include <unicode/uchar.h>

#include <numeric>

#include "base/utf8.h"
#include "kelp/el/case_transform.h"
#include "kelp/playground/live_session.h"

namespace kelp::playground {
namespace tree {

// The path is cut at its last '/' each round until none is left, so a name without one gives just
// itself.
std::vector<std::string_view> ancestors(std::string_view path) {
  std::vector<std::string_view> out{path};
  for (std::size_t slash = path.rfind('/'); slash != std::string_view::npos; slash = path.rfind('/')) {
    path = path.substr(0, slash);
    out.push_back(path);
  }
  return out;
}

std::vector<std::string_view> path_prefixes(std::string_view path) {
  std::vector<std::string_view> out;
  // The search resumes one past the slash just found; starting at the slash itself would never
  // advance.
  for (std::size_t at = path.find('/'); at != std::string_view::npos; at = path.find('/', at + 1)) {
    out.push_back(path.substr(0, at));
  }
  out.push_back(path);
  return out;
}

std::optional<std::string_view> parent_path(std::string_view name) {
  const std::size_t slash = name.rfind('/');
  if (slash == std::string_view::npos) return std::nullopt;
  return name.substr(0, slash);
}

// A name that ends in '/' has an empty label.
std::string_view leaf_label(std::string_view name) {
  const std::size_t slash = name.rfind('/');
  return slash == std::string_view::npos ? name : name.substr(slash + 1);
}

}  // namespace tree

namespace live {
namespace {

// Below 170 the ASCII test is enough, as no code point from 128 to 169 is a letter or digit. Above
// that, number categories are tested separately because the alphabetic property leaves out decimal
// digits.
bool folds_as_word(char32_t c) {
  if (c < 170) return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
  const auto type = u_charType(static_cast<UChar32>(c));
  const bool numeric = type == U_DECIMAL_DIGIT_NUMBER || type == U_LETTER_NUMBER || type == U_OTHER_NUMBER;
  return numeric || u_hasBinaryProperty(static_cast<UChar32>(c), UCHAR_ALPHABETIC);
}

// Bytes outside ASCII must match exactly, so "Ü" and "ü" differ here and can meet only through
// folding.
bool ascii_case_equal(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    if (lower(a[i]) != lower(b[i])) return false;
  }
  return true;
}

// Whole name and leaf are tested together at each index, so an earlier story's leaf beats a later
// story's whole name.
template <class Same>
std::optional<std::size_t> first_where(const LiveSession& s, const std::vector<std::size_t>& indices, Same same) {
  for (const std::size_t i : indices) {
    const std::string& name = s.name_of(i);
    if (same(name) || same(tree::leaf_label(name))) return i;
  }
  return std::nullopt;
}

}  // namespace

// The view points into the story's name or a constant, so it must not outlive the session's names.
std::string_view group_of(const LiveSession& s, std::size_t index) {
  if (const std::optional<std::string_view> parent = tree::parent_path(s.name_of(index))) return *parent;
  return s.is_scene(index) ? kScenesGroup : kPagesGroup;
}

std::string fold(std::string_view text) {
  std::string out;
  while (!text.empty()) {
    const std::optional<base::Utf8Char> c = base::decode_utf8_char(text);
    // A byte that does not decode counts as one separator, which keeps the loop moving through
    // malformed text.
    const std::size_t size = c ? c->size : 1;
    if (c && folds_as_word(c->value)) {
      std::string one;
      base::append_utf8(one, c->value);
      out += el::text_case::case_transform(el::TextCase::Lower, std::move(one)).shown;
    } else if (!out.empty() && out.back() != '-') {
      out.push_back('-');
    }
    text.remove_prefix(size);
  }
  // At most one '-' can be left at the end: "Primary  Button!" reaches "primary-button-" and loses
  // its last character here.
  if (!out.empty() && out.back() == '-') out.pop_back();
  return out;
}

// Each pass covers the whole list before a looser one starts, so an exact match late in the list
// beats a caseless one early in it. The last pass folds whole names only, and not the text asked
// for: "primary-button" does not find "X/Primary Button", whose folded name is "x-primary-button".
std::optional<std::size_t> find_story(const LiveSession& s, std::string_view name, const std::vector<std::size_t>& indices) {
  if (auto exact = first_where(s, indices, [&](std::string_view n) { return n == name; })) return exact;
  if (auto caseless = first_where(s, indices, [&](std::string_view n) { return ascii_case_equal(n, name); })) {
    return caseless;
  }
  for (const std::size_t i : indices) {
    if (fold(s.name_of(i)) == name) return i;
  }
  return std::nullopt;
}

std::vector<std::string> story_names(const LiveSession& s, const std::vector<std::size_t>& indices) {
  std::vector<std::string> names;
  names.reserve(indices.size());
  for (const std::size_t i : indices) names.push_back(s.name_of(i));
  return names;
}

// Matches on the index stored when the session was made, and keeps the order of declaration.
std::vector<std::string> scene_variant_names(const LiveSession& s, std::size_t scene) {
  std::vector<std::string> names;
  for (const SceneVariant& v : s.scene_variants) {
    if (v.at == scene) names.push_back(v.name);
  }
  return names;
}

}  // namespace live

// Builds its own list of indices, 0 up to the scene count, because it is called while a session is
// being made, before the display order exists. A registered story of the same name is never
// returned.
std::optional<std::size_t> scene_index(const LiveSession& s, std::string_view name) {
  std::vector<std::size_t> scenes(s.scenes.size());
  std::iota(scenes.begin(), scenes.end(), std::size_t{0});
  return live::find_story(s, name, scenes);
}

}  // namespace kelp::playground

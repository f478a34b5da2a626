/*
 * Builds the text of single CSS values from floats, lengths and colours. Rounding happens in
 * number, which px, length and percent_of use, while shortest does the final printing. Callers
 * compare the results as text, above all with "0", so the exact spelling of a value decides
 * whether a declaration is written.
 */
#include "kelp/export/css_values.h"

#include <charconv>
#include <cmath>

namespace kelp::export_::css {

std::string shortest(float v) {
  // Catches minus zero too, which compares equal to zero and would otherwise print as "-0".
  if (v == 0.0f) return "0";
  // Large enough for any finite float in fixed form: the greatest has 39 integer digits, the
  // smallest ones need fewer than 50 characters.
  char buf[64];
  const auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed);
  return std::string(buf, r.ptr);
}

std::string number(float v) { return shortest(std::round(v * 100.0f) / 100.0f); }

// The test is on the unrounded value: 0.004 gives "0px", not "0", and so does not count as zero in
// edge_shorthand.
std::string px(float v) { return v == 0.0f ? "0" : number(v) + "px"; }

std::optional<std::string> length(const box_layout::Length& l) {
  switch (l.unit) {
    case box_layout::Unit::Points:
      return px(l.value);
    case box_layout::Unit::Auto:
      return "auto";
    case box_layout::Unit::Percent:
      return number(l.value * 100.0f) + "%";
    default:
      return std::nullopt;
  }
}

std::string percent_of(float value, float reference) {
  return reference > 0.0f ? number(value / reference * 100.0f) + "%" : px(value);
}

std::string hex_color(const el::Color& c) {
  static constexpr char kDigits[] = "0123456789abcdef";
  const auto bytes = el::to_srgb8(c);
  std::string out = "#";
  // Alpha 255 drops the fourth byte. Each byte becomes two digits, high half first: 188 is 11 and
  // 12, "bc".
  const std::size_t count = bytes[3] == 255 ? 3 : 4;
  for (std::size_t i = 0; i < count; ++i) {
    out.push_back(kDigits[bytes[i] >> 4]);
    out.push_back(kDigits[bytes[i] & 15]);
  }
  return out;
}

std::string kebab_case(std::string_view name) {
  std::string out;
  for (std::size_t i = 0; i < name.size(); ++i) {
    const char c = name[i];
    const bool capital = c >= 'A' && c <= 'Z';
    // Every capital after the first character gets its own hyphen, so a run such as "ABc" gives
    // "a-bc".
    if (capital && i > 0) out.push_back('-');
    out.push_back(capital ? static_cast<char>(c + 32) : c);
  }
  return out;
}

std::optional<std::string> edge_shorthand(const box_layout::Length& top, const box_layout::Length& right,
                                          const box_layout::Length& bottom, const box_layout::Length& left) {
  const std::string t = length(top).value_or("0"), r = length(right).value_or("0"),
                    b = length(bottom).value_or("0"), l = length(left).value_or("0");
  // Sides are compared as text, and a side without a CSS form has already become "0".
  if (t == "0" && r == "0" && b == "0" && l == "0") return std::nullopt;
  if (t == r && r == b && b == l) return t;
  if (t == b && r == l) return t + " " + r;
  return t + " " + r + " " + b + " " + l;
}

std::optional<std::string> fade_mask(std::string_view direction, float start, float end) {
  if (start == 0.0f && end == 0.0f) return std::nullopt;
  std::string out = "linear-gradient(to " + std::string(direction) + ",";
  // In the mask, black keeps the element and transparent hides it. Only the size of `start` and
  // `end` matters, not their sign.
  out += start != 0.0f ? "transparent 0,#000 " + px(std::fabs(start)) : "#000 0";
  out += end != 0.0f ? ",#000 calc(100% - " + px(std::fabs(end)) + "),transparent 100%" : ",#000 100%";
  return out + ")";
}

std::string_view default_value(std::string_view property) {
  struct Default {
    std::string_view property, value;
  };
  // These must agree with the page's reset rules and with the values the layout helpers leave out.
  static constexpr Default kDefaults[] = {
      {"display", "flex"},      {"position", "relative"},  {"flex-direction", "row"}, {"flex-wrap", "nowrap"},
      {"flex-grow", "0"},       {"flex-shrink", "1"},      {"opacity", "1"},         {"margin", "0"},
      {"padding", "0"},         {"min-width", "0"},        {"row-gap", "0"},         {"column-gap", "0"},
      {"border-width", "0"},    {"border-radius", "0"},    {"background", "none"},   {"box-shadow", "none"},
      {"filter", "none"},       {"backdrop-filter", "none"},
  };
  for (const Default& d : kDefaults)
    if (d.property == property) return d.value;
  return "unset";
}

}  // namespace kelp::export_::css

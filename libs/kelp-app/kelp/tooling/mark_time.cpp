/*
 * Turns the text of a mark time, either a mark's name or a name with an offset in seconds, into a
 * time in the script. `mark_time` tries the whole text as a name first and only then looks for an
 * offset; its errors list the marks there are.
 */
#include "kelp/tooling/mark_time.h"

#include <charconv>
#include <cmath>
#include <optional>

namespace kelp::tooling::script {
namespace {

const Mark* find_mark(const std::vector<Mark>& marks, std::string_view name) {
  for (const Mark& m : marks)
    if (m.name == name) return &m;
  return nullptr;
}

std::string mark_list(const std::vector<Mark>& marks) {
  if (marks.empty()) return "none";
  std::string out;
  for (const Mark& m : marks) out += (out.empty() ? "" : ", ") + m.name;
  return out;
}

std::string no_mark(std::string_view name, const std::vector<Mark>& marks) {
  return "no mark " + std::string(name) + " in the script (marks: " + mark_list(marks) + ")";
}

// A signed, finite decimal number filling the whole text.
std::optional<double> signed_number(std::string_view text) {
  std::string_view digits = text;
  // `from_chars` takes a leading minus but not a plus.
  if (digits.starts_with('+')) digits.remove_prefix(1);
  double value = 0;
  const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
  // Comparing `end` refuses trailing characters, so "+1.5s" is no offset.
  if (ec != std::errc() || end != digits.data() + digits.size() || digits.empty() || !std::isfinite(value))
    return std::nullopt;
  return value;
}

}  // namespace

std::expected<double, std::string> mark_time(const std::vector<Mark>& marks, std::string_view text) {
  // First, so that a mark whose own name is "a-1" is found and not read as one second before "a".
  if (const Mark* exact = find_mark(marks, text)) return exact->time;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '+' && text[i] != '-') continue;
    const std::optional<double> offset = signed_number(text.substr(i));
    // The sign may belong to the name. In "a-b+1.5" the rest from "-" is no number, so the search
    // goes on to "+1.5" and the name is "a-b".
    if (!offset) continue;
    const std::string_view name = text.substr(0, i);
    const Mark* mark = find_mark(marks, name);
    if (!mark) return std::unexpected(no_mark(name, marks));
    const double t = mark->time + *offset;
    // An offset that reaches back past the start gives zero: a mark at 1.0 with "-3" would be -2.
    return t > 0 ? t : 0.0;
  }
  if (text.find_first_of("+-") != std::string_view::npos)
    return std::unexpected("invalid mark time " + std::string(text) +
                           ": expected an exact mark name or NAME+SECONDS/NAME-SECONDS (marks: " + mark_list(marks) +
                           ")");
  return std::unexpected(no_mark(text, marks));
}

}  // namespace kelp::tooling::script

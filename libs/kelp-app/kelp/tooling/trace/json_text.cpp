/*
 * Turns doubles and JSON values into text and rounds values beforehand. write_compact and
 * write_pretty both run write_value, which walks arrays and objects recursively and hands
 * everything else to write_leaf; fractional leaves go on to write_number, which picks fixed or
 * exponent form by magnitude. No state is kept, and text is appended to the caller's string, so
 * what it already holds stays.
 */
#include "kelp/tooling/trace/json_text.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <string_view>

#include "json/writer.h"

namespace kelp::tooling::trace {
namespace {

// The view points into buf and must not outlive it; buf has to hold the whole fixed form of v.
std::string_view fixed(char* buf, std::size_t size, double v) {
  const auto [end, ec] = std::to_chars(buf, buf + size, v, std::chars_format::fixed);
  return {buf, static_cast<std::size_t>(end - buf)};
}

// Drops the plus sign and the leading zeros that to_chars puts into an exponent: 1e-07 becomes
// 1e-7, and 1.5e+300 becomes 1.5e300.
void write_exponent(std::string& out, double v) {
  char buf[64];
  const auto [end, ec] = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::scientific);
  const std::string_view text(buf, static_cast<std::size_t>(end - buf));
  const std::size_t e = text.find('e');
  out += text.substr(0, e);
  out += 'e';
  std::string_view exp = text.substr(e + 1);
  if (exp.front() == '-') {
    out += '-';
    exp.remove_prefix(1);
  } else if (exp.front() == '+') {
    exp.remove_prefix(1);
  }
  while (exp.size() > 1 && exp.front() == '0') exp.remove_prefix(1);
  out += exp;
}

void indent(std::string& out, int depth) {
  out += '\n';
  out.append(static_cast<std::size_t>(depth) * 2, ' ');
}

// The number test comes first because a string may hold a '.' or an 'e' too and must pass through
// unchanged.
void write_leaf(std::string& out, const json::Value& value) {
  std::string text;
  value.to_json(text);
  // Integers are written as they are; fractional numbers take this file's form.
  if (value.is_number() && text.find_first_of(".eE") != std::string::npos) {
    write_number(out, *value.as_f64());
    return;
  }
  out += text;
}

void write_value(std::string& out, const json::Value& value, int depth, bool pretty) {
  if (const json::Value::Array* a = value.as_array()) {
    if (a->empty()) {
      out += "[]";
      return;
    }
    out += '[';
    for (std::size_t i = 0; i < a->size(); ++i) {
      if (i > 0) out += ',';
      if (pretty) indent(out, depth + 1);
      write_value(out, (*a)[i], depth + 1, pretty);
    }
    if (pretty) indent(out, depth);
    out += ']';
    return;
  }
  if (const json::Value::Object* o = value.as_object()) {
    if (o->empty()) {
      out += "{}";
      return;
    }
    out += '{';
    bool first = true;
    for (const auto& [key, member] : *o) {
      if (!first) out += ',';
      first = false;
      if (pretty) indent(out, depth + 1);
      json::write_string(out, key);
      out += pretty ? ": " : ":";
      write_value(out, member, depth + 1, pretty);
    }
    if (pretty) indent(out, depth);
    out += '}';
    return;
  }
  write_leaf(out, value);
}

}  // namespace

void write_number(std::string& out, double v) {
  if (!std::isfinite(v)) {
    out += "null";
    return;
  }
  const double a = std::fabs(v);
  if (a != 0 && (a < 1e-5 || a >= 1e16)) return write_exponent(out, v);
  char buf[400];
  const std::string_view text = fixed(buf, sizeof buf, v);
  out += text;
  if (text.find('.') == std::string_view::npos) out += ".0";
}

std::string plain_number(double v) {
  if (!std::isfinite(v)) return "null";
  // The largest double has 309 digits and the tiniest run past 320 characters in fixed form, so
  // 400 holds either.
  char buf[400];
  return std::string(fixed(buf, sizeof buf, v));
}

void write_compact(std::string& out, const json::Value& value) { write_value(out, value, 0, false); }
void write_pretty(std::string& out, const json::Value& value) { write_value(out, value, 0, true); }

double round_to(double v, int decimals) {
  const double scale = std::pow(10.0, decimals);
  return std::round(v * scale) / scale;
}

json::Value rounded(double v, int decimals) { return finite_or_null(round_to(v, decimals)); }

json::Value finite_or_null(double v) { return std::isfinite(v) ? json::Value(v) : json::Value(nullptr); }

std::int64_t quantise(double v, double scale) {
  const double q = std::round(v * scale);
  // NaN compares false with both limits below and would otherwise reach the cast.
  if (std::isnan(q)) return 0;
  // As a double this literal is 2^63, one past the largest integer, so >= catches the first value
  // the cast could not represent.
  constexpr double kMax = 9223372036854775807.0;
  if (q >= kMax) return std::numeric_limits<std::int64_t>::max();
  if (q <= -kMax) return std::numeric_limits<std::int64_t>::min();
  return static_cast<std::int64_t>(q);
}

}  // namespace kelp::tooling::trace

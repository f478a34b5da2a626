#include "kelp/tooling/args_parse.h"

#include <array>
#include <charconv>
#include <cmath>
#include <functional>
#include <limits>
#include <optional>
#include <string_view>
#include <utility>

#include "base/white_space.h"
#include "kelp/tooling/exit_with_message.h"

namespace kelp::tooling::args {
namespace {

// A decimal floating-point literal with an optional sign, after trimming
// white space; nothing else may follow it.
template <class F>
std::optional<F> read_float(std::string_view text) {
  std::string_view t = base::trim_white_space(text);
  if (t.starts_with('+')) t.remove_prefix(1);
  F value{};
  const auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), value);
  if (ec != std::errc() || end != t.data() + t.size() || t.empty()) return std::nullopt;
  return value;
}

std::optional<float> read_positive(std::string_view text) {
  const std::optional<float> v = read_float<float>(text);
  if (!v || !std::isfinite(*v) || *v <= 0) return std::nullopt;
  return v;
}

float scale_value(std::string_view text) {
  const std::optional<float> v = read_positive(text);
  if (!v) exit_with_message("--scale is a number above 0: " + std::string(text));
  return *v;
}

Size size_value(std::string_view text) {
  const std::size_t x = text.find('x');
  const std::optional<float> w = x == std::string_view::npos ? std::nullopt : read_positive(text.substr(0, x));
  const std::optional<float> h = x == std::string_view::npos ? std::nullopt : read_positive(text.substr(x + 1));
  if (!w || !h) exit_with_message("--size is WxH, both above 0: " + std::string(text));
  return {.width = *w, .height = *h};
}

std::vector<float> widths_value(std::string_view text) {
  std::vector<float> out;
  std::size_t start = 0;
  while (true) {
    const std::size_t comma = text.find(',', start);
    const std::optional<float> w = read_positive(text.substr(start, comma - start));
    if (!w) exit_with_message("--html-widths is a list of widths above 0: " + std::string(text));
    out.push_back(*w);
    if (comma == std::string_view::npos) return out;
    start = comma + 1;
  }
}

// Truncated toward zero; negative counts give 0, counts beyond the range the largest.
std::uint64_t count_value(std::string_view text) {
  const std::optional<double> v = read_float<double>(text);
  if (!v) exit_with_message("not a number: " + std::string(text));
  if (!(*v > 0)) return 0;
  if (*v >= 18446744073709551615.0) return std::numeric_limits<std::uint64_t>::max();
  return static_cast<std::uint64_t>(*v);
}

VideoDuration duration_value(std::string_view text) {
  if (text == "auto") return {.kind = DurationKind::automatic, .seconds = 0};
  const std::optional<double> v = read_float<double>(text);
  if (!v) exit_with_message("not a number: " + std::string(text));
  return {.kind = DurationKind::seconds, .seconds = *v};
}

using ValueSetter = void (*)(ToolingArgs&, std::string_view);
using FlagSetter = void (*)(ToolingArgs&);

struct ValueOption {
  std::string_view name;
  ValueSetter set;
};

struct FlagOption {
  std::string_view name;
  FlagSetter set;
};

constexpr std::array<ValueOption, 18> kValueOptions{{
    {"--snap", [](ToolingArgs& a, std::string_view v) { a.snap = std::string(v); }},
    {"--scene", [](ToolingArgs& a, std::string_view v) { a.scene = std::string(v); }},
    {"--size", [](ToolingArgs& a, std::string_view v) { a.size = size_value(v); }},
    {"--scale", [](ToolingArgs& a, std::string_view v) { a.scale = scale_value(v); }},
    {"--theme", [](ToolingArgs& a, std::string_view v) { a.theme = std::string(v); }},
    {"--script", [](ToolingArgs& a, std::string_view v) { a.script = std::string(v); }},
    {"--frames", [](ToolingArgs& a, std::string_view v) { a.frames = count_value(v); }},
    {"--out", [](ToolingArgs& a, std::string_view v) { a.out = std::string(v); }},
    {"--video", [](ToolingArgs& a, std::string_view v) { a.video = std::string(v); }},
    {"--duration", [](ToolingArgs& a, std::string_view v) { a.duration = duration_value(v); }},
    {"--desktop", [](ToolingArgs& a, std::string_view v) { a.desktop = std::string(v); }},
    {"--strip", [](ToolingArgs& a, std::string_view v) { a.strip = std::string(v); }},
    {"--tree", [](ToolingArgs& a, std::string_view v) { a.tree = std::string(v); }},
    {"--html", [](ToolingArgs& a, std::string_view v) { a.html = std::string(v); }},
    {"--html-widths", [](ToolingArgs& a, std::string_view v) { a.html_widths = widths_value(v); }},
    {"--html-template", [](ToolingArgs& a, std::string_view v) { a.html_template = std::string(v); }},
    {"--trace", [](ToolingArgs& a, std::string_view v) { a.trace = std::string(v); }},
    {"--window", [](ToolingArgs& a, std::string_view v) { a.window = std::string(v); }},
}};

constexpr std::array<FlagOption, 4> kFlagOptions{{
    {"--list-scenes", [](ToolingArgs& a) { a.list_scenes = true; }},
    {"--native", [](ToolingArgs& a) { a.native = true; }},
    {"--first-pixels", [](ToolingArgs& a) { a.first_pixels = true; }},
    {"--list-windows", [](ToolingArgs& a) { a.list_windows = true; }},
}};

const ValueOption* value_option(std::string_view name) {
  for (const ValueOption& o : kValueOptions)
    if (o.name == name) return &o;
  return nullptr;
}

const FlagOption* flag_option(std::string_view name) {
  for (const FlagOption& o : kFlagOptions)
    if (o.name == name) return &o;
  return nullptr;
}

}  // namespace

Parsed parse(std::span<const std::string> arguments) {
  Parsed out;
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    const std::string& a = arguments[i];
    if (const FlagOption* flag = flag_option(a)) {
      flag->set(out.options);
    } else if (const ValueOption* option = value_option(a)) {
      // The next argument is the value whatever it looks like, "--" included.
      if (i + 1 == arguments.size()) exit_with_message(a + " needs a value");
      option->set(out.options, arguments[++i]);
    } else {
      out.extra.push_back(a);
    }
  }
  return out;
}

}  // namespace kelp::tooling::args

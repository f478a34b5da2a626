/*
 * Turns an argument list into tooling options and leftover arguments, in one pass from left to
 * right. parse tries the help, the refused live-editing options, the two options with an optional
 * value, the flag table and the value table in turn; what none of them takes goes to the
 * application. The index i is passed by reference to the helpers that take a value; they leave it
 * on that value, and the loop's own step then moves past it. A value function ends the process on
 * bad text, so the code after its check can use the value. Rules between options are checked once,
 * after the loop.
 */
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
#include "kelp/tooling/usage.h"

namespace kelp::tooling::args {
namespace {

// A decimal floating-point literal with an optional sign, after trimming
// white space; nothing else may follow it.
template <class F>
std::optional<F> read_float(std::string_view text) {
  std::string_view t = base::trim_white_space(text);
  // std::from_chars takes a leading minus but no plus, so "+1.5" is cut to "1.5" here.
  if (t.starts_with('+')) t.remove_prefix(1);
  F value{};
  const auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), value);
  // The end check refuses trailing text: "10px" stops at the p. A number too large for F is
  // refused too, through ec. The words inf and nan do pass, so callers that need a finite number
  // must check for it.
  if (ec != std::errc() || end != t.data() + t.size() || t.empty()) return std::nullopt;
  return value;
}

// Zero, negative numbers, inf and nan give nullopt, the same answer as unreadable text, so callers
// have one failure to report.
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

// Splits at the first lower-case x. Each half is trimmed on its own, so " 800 x 600 " gives 800 by
// 600, while "800x600x2" fails because its second half is "600x2".
Size size_value(std::string_view text) {
  const std::size_t x = text.find('x');
  const std::optional<float> w = x == std::string_view::npos ? std::nullopt : read_positive(text.substr(0, x));
  const std::optional<float> h = x == std::string_view::npos ? std::nullopt : read_positive(text.substr(x + 1));
  if (!w || !h) exit_with_message("--size is WxH, both above 0: " + std::string(text));
  return {.width = *w, .height = *h};
}

// Widths keep their order and duplicates. An empty piece is refused, so "360,,640" and a trailing
// comma both end the process.
std::vector<float> widths_value(std::string_view text) {
  std::vector<float> out;
  std::size_t start = 0;
  while (true) {
    const std::size_t comma = text.find(',', start);
    // For the last piece comma is npos, and the huge count that results is cut by substr to the
    // rest of the text. After a trailing comma, start equals the size, which substr still accepts
    // and answers with an empty piece.
    const std::optional<float> w = read_positive(text.substr(start, comma - start));
    if (!w) exit_with_message("--html-widths is a list of widths above 0: " + std::string(text));
    out.push_back(*w);
    if (comma == std::string_view::npos) return out;
    start = comma + 1;
  }
}

// A run never steps more frames than this, and no count asks for more: a
// count without a bound would ask for a run that never ends while its
// per-frame records grow.
constexpr std::uint64_t kMaxCount = kMaxRunFrames;

// Truncated toward zero; negative counts give 0. A count past the bound is refused.
std::uint64_t count_value(std::string_view option, std::string_view text) {
  const std::optional<double> v = read_float<double>(text);
  if (!v) exit_with_message("not a number: " + std::string(text));
  // Written as a negation so that nan, for which each comparison is false, also gives 0.
  if (!(*v > 0)) return 0;
  // The test is against the bound plus one because the fraction is dropped afterwards: 1000000.5
  // still counts as 1000000, while 1000001 and inf are refused. It has to come before the cast,
  // since converting a double outside the integer's range is undefined.
  if (!(*v < static_cast<double>(kMaxCount) + 1))
    exit_with_message(std::string(option) + " is a count up to " + std::to_string(kMaxCount) + ": " + std::string(text));
  return static_cast<std::uint64_t>(*v);
}

// Declared ahead because duration_value uses it before its definition.
double seconds_value(std::string_view option, std::string_view text);

// The word is compared without trimming or case folding, so "Auto" is read as a number and ends
// the process with "not a number: Auto". Seconds share the range of the other times, negative ones
// included.
VideoDuration duration_value(std::string_view text) {
  if (text == "auto") return {.kind = DurationKind::automatic, .seconds = 0};
  const std::optional<double> v = read_float<double>(text);
  if (!v) exit_with_message("not a number: " + std::string(text));
  return {.kind = DurationKind::seconds, .seconds = seconds_value("--duration", text)};
}

// Runs past a day of virtual time are refused: a frame index taken from an
// unbounded time would ask for a run that never ends.
constexpr double kMaxSeconds = 86400;
// The limit itself is accepted: 1000 passes. The message in fps_value spells the number out, so
// the two must change together.
constexpr double kMaxFps = 1000;

// Both ends of the range are accepted. The option's name is passed in for the message, since --at,
// --start and --duration share this function. The message holds the limits as text, so a new
// kMaxSeconds needs a new message.
double seconds_value(std::string_view option, std::string_view text) {
  const std::optional<double> v = read_float<double>(text);
  if (!v) exit_with_message("not a number: " + std::string(text));
  // nan compares false with the limit and would slip through without the isfinite test.
  if (!std::isfinite(*v) || std::fabs(*v) > kMaxSeconds)
    exit_with_message(std::string(option) + " is a number of seconds from -86400 to 86400: " + std::string(text));
  return *v;
}

// Unlike a count, a rate keeps its fraction, so 29.97 stays as it is. Zero is refused and not
// raised to a minimum.
double fps_value(std::string_view text) {
  const std::optional<double> v = read_float<double>(text);
  if (!v) exit_with_message("not a number: " + std::string(text));
  if (!std::isfinite(*v) || !(*v > 0) || *v > kMaxFps)
    exit_with_message("--fps is a number of frames per second above 0, up to 1000: " + std::string(text));
  return *v;
}

// "mark:NAME" names a script mark; anything else is seconds. The later form wins.
TimeRef time_value(std::string_view option, std::string_view text) {
  // The name is what follows the five characters of the prefix, taken unchecked: "mark:intro+0.5"
  // names the mark "intro+0.5", with no arithmetic done here.
  if (text.starts_with("mark:")) return {.seconds = 0, .mark = std::string(text.substr(5))};
  return {.seconds = seconds_value(option, text), .mark = std::nullopt};
}

// For --every and --cols. As count_value truncates first, 0.5 and -3 also end up as 1.
std::uint64_t at_least_one(std::uint64_t n) { return n == 0 ? 1 : n; }

// Four numbers separated by commas are a region; a text without a comma is a key.
void crop_value(ToolingArgs& a, std::string_view text) {
  // Pieces that are not numbers are left out of the list, so its size alone proves nothing:
  // "1,2,a,3,4" collects four numbers. all_numbers remembers that a piece failed.
  std::vector<float> numbers;
  bool all_numbers = true;
  std::size_t start = 0;
  while (true) {
    const std::size_t comma = text.find(',', start);
    const std::optional<float> v = read_float<float>(text.substr(start, comma - start));
    if (v) numbers.push_back(*v);
    all_numbers = all_numbers && v.has_value();
    if (comma == std::string_view::npos) break;
    start = comma + 1;
  }
  if (all_numbers && numbers.size() == 4) {
    // Regions add up over repeated --crop options, in order, whereas a later key replaces an
    // earlier one. The two are stored apart, so a run can carry both.
    a.crop_rects.push_back({.x = numbers[0], .y = numbers[1], .width = numbers[2], .height = numbers[3]});
  } else if (text.find(',') != std::string_view::npos) {
    // A comma rules out a key, so "1,2,3" is a malformed region and not an element's name.
    exit_with_message("--crop is x,y,w,h in points, or an element's key or path");
  } else {
    // A lone number has no comma and lands here too: "5" is the key "5".
    a.crop_key = std::string(text);
  }
}

// Trims the text first, so " auto " is accepted, and "auto" is a second spelling of "automatic".
ScrollBars scroll_bars_value(std::string_view text) {
  const std::string_view t = base::trim_white_space(text);
  if (t == "when-scrolling") return ScrollBars::when_scrolling;
  if (t == "always") return ScrollBars::always;
  if (t == "automatic" || t == "auto") return ScrollBars::automatic;
  exit_with_message("--scroll-bars is when-scrolling, always or automatic: " + std::string(text));
}

// Compares the text as given, without trimming: " dark" is refused.
KeysTheme keys_theme_value(std::string_view text) {
  if (text == "auto") return KeysTheme::automatic;
  if (text == "light") return KeysTheme::light;
  if (text == "dark") return KeysTheme::dark;
  exit_with_message("--keys-theme is auto, light or dark");
}

// No match is an ordinary answer here, not an error: --keys uses it to tell whether the next
// argument belongs to it.
std::optional<KeysCorner> corner_of(std::string_view text) {
  constexpr std::array<std::pair<std::string_view, KeysCorner>, 6> corners{{
      {"bottom-left", KeysCorner::bottom_left},
      {"bottom", KeysCorner::bottom},
      {"bottom-right", KeysCorner::bottom_right},
      {"top-left", KeysCorner::top_left},
      {"top", KeysCorner::top},
      {"top-right", KeysCorner::top_right},
  }};
  for (const auto& [name, corner] : corners)
    if (name == text) return corner;
  return std::nullopt;
}

using ValueSetter = void (*)(ToolingArgs&, std::string_view);
using FlagSetter = void (*)(ToolingArgs&);

// The setter is a plain function pointer, which a lambda without captures converts to; that lets
// the table be constexpr. It reads the text and stores the result in the options.
struct ValueOption {
  std::string_view name;
  ValueSetter set;
};

struct FlagOption {
  std::string_view name;
  FlagSetter set;
};

// The array size must match the number of entries. With a larger size the rest would be filled
// with empty names and null setters, and an empty argument would then match one and call through
// null. Except for --crop, repeating an option here overwrites its earlier value.
constexpr std::array<ValueOption, 27> kValueOptions{{
    {"--fps", [](ToolingArgs& a, std::string_view v) { a.fps = fps_value(v); }},
    {"--at", [](ToolingArgs& a, std::string_view v) { a.at = time_value("--at", v); }},
    {"--start", [](ToolingArgs& a, std::string_view v) { a.start = time_value("--start", v); }},
    {"--crop", [](ToolingArgs& a, std::string_view v) { crop_value(a, v); }},
    {"--every", [](ToolingArgs& a, std::string_view v) { a.every = at_least_one(count_value("--every", v)); }},
    {"--cols", [](ToolingArgs& a, std::string_view v) { a.cols = at_least_one(count_value("--cols", v)); }},
    {"--scroll-bars", [](ToolingArgs& a, std::string_view v) { a.scroll_bars = scroll_bars_value(v); }},
    {"--keys-theme", [](ToolingArgs& a, std::string_view v) { a.keys_theme = keys_theme_value(v); }},
    {"--variant", [](ToolingArgs& a, std::string_view v) { a.variant = std::string(v); }},
    {"--snap", [](ToolingArgs& a, std::string_view v) { a.snap = std::string(v); }},
    {"--scene", [](ToolingArgs& a, std::string_view v) { a.scene = std::string(v); }},
    {"--size", [](ToolingArgs& a, std::string_view v) { a.size = size_value(v); }},
    {"--scale", [](ToolingArgs& a, std::string_view v) { a.scale = scale_value(v); }},
    {"--theme", [](ToolingArgs& a, std::string_view v) { a.theme = std::string(v); }},
    {"--script", [](ToolingArgs& a, std::string_view v) { a.script = std::string(v); }},
    {"--frames", [](ToolingArgs& a, std::string_view v) { a.frames = count_value("--frames", v); }},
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

// A flag can be switched on but not off again. --keys and --playground are in neither table,
// because optional_value_option decides whether they take the next argument.
constexpr std::array<FlagOption, 8> kFlagOptions{{
    {"--pointer", [](ToolingArgs& a) { a.pointer = true; }},
    {"--whole-window", [](ToolingArgs& a) { a.whole_window = true; }},
    {"--trace-all", [](ToolingArgs& a) { a.trace_all = true; }},
    {"--chrome", [](ToolingArgs& a) { a.chrome = true; }},
    {"--list-scenes", [](ToolingArgs& a) { a.list_scenes = true; }},
    {"--native", [](ToolingArgs& a) { a.native = true; }},
    {"--first-pixels", [](ToolingArgs& a) { a.first_pixels = true; }},
    {"--list-windows", [](ToolingArgs& a) { a.list_windows = true; }},
}};

// Matches the whole name, so "--fps=30" finds nothing and goes to the application. The pointer
// leads into the static table and stays valid; null means no such option.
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

// The options whose value may be left out: the next argument is theirs only
// when it can be one. Answers whether `a` was one of them.
bool optional_value_option(std::span<const std::string> arguments, std::size_t& i, ToolingArgs& out) {
  // On a true answer i rests on the last argument used: the option itself, or its value if one was
  // taken.
  const std::string& a = arguments[i];
  const bool has_next = i + 1 < arguments.size();
  if (a == "--playground") {
    if (has_next && !arguments[i + 1].starts_with("--")) {
      out.playground = std::optional<std::string>(arguments[++i]);
    } else {
      // Sets the outer optional and leaves the inner one empty, which means a playground without a
      // story. Assigning std::nullopt would clear the outer one and read as no playground at all.
      out.playground = std::optional<std::string>();
    }
    return true;
  }
  if (a == "--keys") {
    const std::optional<KeysCorner> corner = has_next ? corner_of(arguments[i + 1]) : std::nullopt;
    // In "--keys foo" the word is no corner, so the default applies and i stays put; the loop then
    // reads "foo" as an argument of its own.
    out.keys = corner.value_or(KeysCorner::bottom_left);
    if (corner) ++i;
    return true;
  }
  return false;
}

// Needs the finished options: run earlier, it would refuse "--crop header --snap a.png" before the
// snap was read. A --crop region has no such condition here.
void check_combinations(const ToolingArgs& a) {
  if (a.variant && !a.playground) exit_with_message("--variant needs --playground");
  if (a.crop_key && !a.snap) exit_with_message("--crop KEY needs --snap");
  if (a.whole_window && !(a.playground && a.snap)) exit_with_message("--whole-window needs --playground and --snap");
}

}  // namespace

// Tests for the end of the list before moving i, so the message can still name the option.
std::string next_value(std::span<const std::string> arguments, std::size_t& i) {
  if (i + 1 >= arguments.size()) exit_with_message(arguments[i] + " needs a value");
  return arguments[++i];
}

Parsed parse(std::span<const std::string> arguments) {
  Parsed out;
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    const std::string& a = arguments[i];
    // Seen only where an option is expected: in "--html --help" the second word is the value. Bad
    // values before it have already ended the run, and those after it are not read.
    if (a == "-h" || a == "--help") exit_with_usage();
    if (a == "--hot" || a == "--hot-control" || a == "--snap-on-patch")
      exit_with_message("live editing requires the kelp/hot feature; use scripts/kelp-dev");
    if (optional_value_option(arguments, i, out.options)) continue;
    if (const FlagOption* flag = flag_option(a)) {
      flag->set(out.options);
    } else if (const ValueOption* option = value_option(a)) {
      // The next argument is the value whatever it looks like, "--" included.
      option->set(out.options, next_value(arguments, i));
    } else {
      // Unknown options are not an error. A bare "--" is kept here as well and does not stop the
      // reading of options after it.
      out.extra.push_back(a);
    }
  }
  check_combinations(out.options);
  return out;
}

// Reads just the list it is given and drops the leftover arguments; bad values end the process as
// they do in parse.
ToolingArgs from_env(std::span<const std::string> arguments) { return parse(arguments).options; }

}  // namespace kelp::tooling::args

/*
 * Checks parse from the outside: which options make a tooling run, how values are read and what is
 * left over, and how the process ends on help or bad input. Accepted lists are parsed in the test
 * process and their fields compared. Lists that end the process run as death tests, which compare
 * the exit status and the text on standard error.
 */
#include "kelp/tooling/args_parse.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kelp::tooling::args {
namespace {

using Arguments = std::vector<std::string>;

// --native matters in combination: "--frames 10" alone is a tooling run, but with --native it is a
// windowed one. --snap and --html make a tooling run even beside --native.
TEST(ToolingArgsParse, ToolingRunOrWindowedRun) {
  struct RunCase {
    Arguments arguments;
    bool tooling;
  };
  const std::vector<RunCase> cases = {
      {{}, false},
      {{"--window", "main"}, false},
      {{"--scene", "home", "--theme", "light"}, false},
      {{"--native", "--frames", "10", "--script", "s.json"}, false},
      {{"--native", "--duration", "auto"}, false},
      {{"--list-scenes"}, true},
      {{"--list-windows"}, true},
      {{"--first-pixels"}, true},
      {{"--frames", "10"}, true},
      {{"--duration", "auto"}, true},
      {{"--trace", "t.jsonl"}, true},
      {{"--native", "--snap", "a.png"}, true},
      {{"--native", "--html", "p.html"}, true},
      {{"--desktop", "back.png"}, true},
  };
  // The arguments are printed on a failure because the loop shares one expectation among its rows.
  for (const RunCase& c : cases)
    EXPECT_EQ(parse(c.arguments).options.is_tooling_run(), c.tooling) << ::testing::PrintToString(c.arguments);
}

TEST(ToolingArgsParse, ValuesAreReadAndTheRestIsLeftToTheApplication) {
  // The list mixes spaces around numbers, a duplicate width, a leading plus, a negative count and
  // two arguments that look like options but are not.
  const Parsed p = parse(Arguments{"settings", "--html-widths", "1000, 360,640 ,360", "--size", " 800 x 600 ", "--fps=30",
                                   "--html", "--list-windows", "--scale", "+1.5", "--frames", "-3", "--"});
  // Neither sorted nor made unique: 360 stays in twice, in the order given.
  EXPECT_EQ(p.options.html_widths, (std::vector<float>{1000, 360, 640, 360}));
  EXPECT_EQ(p.options.size, (Size{.width = 800, .height = 600}));
  // A value is the next argument, whatever it looks like.
  EXPECT_EQ(p.options.html, "--list-windows");
  // The flag stays off because its name was used up as the value of --html.
  EXPECT_FALSE(p.options.list_windows);
  EXPECT_EQ(p.options.scale, 1.5f);
  // A negative count becomes 0 instead of an error.
  EXPECT_EQ(p.options.frames, 0u);
  // "--fps=30" is not the exact spelling of an option, and "--" has no special meaning, so both
  // are handed on in their original order.
  EXPECT_EQ(p.extra, (Arguments{"settings", "--fps=30", "--"}));
}

TEST(ToolingArgsParse, FrameTimesCropsAndTheOptionsOfTheirOwnValues) {
  // --playground is directly followed by --snap, and --keys by a real corner; the second list
  // below has the opposite case for each.
  const Parsed p = parse(Arguments{"--fps", "30", "--at", "mark:intro+0.5", "--start", "2", "--crop", "1,2,3,4",
                                   "--crop", " 5, 6 ,7,8", "--every", "0", "--cols", "3", "--scroll-bars", " auto ",
                                   "--keys", "top", "--playground", "--snap", "a.png", "--keys-theme", "dark",
                                   "--trace-all", "--chrome"});
  EXPECT_EQ(p.options.fps, 30);
  // Everything after "mark:" is the name, so "+0.5" stays part of it and seconds stays 0.
  EXPECT_EQ(p.options.at, (TimeRef{.seconds = 0, .mark = "intro+0.5"}));
  EXPECT_EQ(p.options.start, (TimeRef{.seconds = 2, .mark = std::nullopt}));
  // Two --crop options give two regions, and the spaces around 5 and 6 are trimmed.
  EXPECT_EQ(p.options.crop_rects, (std::vector<CropRect>{{1, 2, 3, 4}, {5, 6, 7, 8}}));
  // --every raises 0 to 1, while --frames keeps its 0.
  EXPECT_EQ(p.options.every, 1u);
  EXPECT_EQ(p.options.cols, 3u);
  EXPECT_EQ(p.options.scroll_bars, ScrollBars::automatic);
  EXPECT_EQ(p.options.keys, KeysCorner::top);
  // A playground without a story, since the next argument is an option.
  ASSERT_TRUE(p.options.playground.has_value());
  EXPECT_FALSE(p.options.playground->has_value());
  EXPECT_EQ(p.options.snap, "a.png");
  EXPECT_EQ(p.options.keys_theme, KeysTheme::dark);
  EXPECT_TRUE(p.options.trace_all);
  EXPECT_TRUE(p.options.chrome);
  EXPECT_TRUE(p.extra.empty());

  // The key "header" comes before the --snap it needs, which works because combinations are
  // checked after the whole list is read.
  const Parsed q = parse(Arguments{"--keys", "foo", "--playground", "intro", "--crop", "header", "--snap", "b.png",
                                   "--at", "3", "--keys", "--pointer"});
  EXPECT_EQ(q.options.keys, KeysCorner::bottom_left);
  // The last --keys finds --pointer next, which is no corner, so it must leave it to be read as a
  // flag.
  EXPECT_TRUE(q.options.pointer);
  ASSERT_TRUE(q.options.playground.has_value());
  EXPECT_EQ(*q.options.playground, "intro");
  EXPECT_EQ(q.options.crop_key, "header");
  EXPECT_EQ(q.options.at, (TimeRef{.seconds = 3, .mark = std::nullopt}));
  // "foo" was refused as a corner and falls through to the application, whereas "intro" was taken
  // as the playground's story.
  EXPECT_EQ(q.extra, (Arguments{"foo"}));
}

// Standard error is what a death test matches, so the usage text is expected there although the
// status is 0. The bad "--scale 0" after --help must not be reached.
TEST(ToolingArgsParseDeathTest, HelpPrintsTheUsageAndSucceeds) {
  EXPECT_EXIT(parse(Arguments{"--window", "main", "--help", "--scale", "0"}), ::testing::ExitedWithCode(0),
              ::testing::AllOf(::testing::StartsWith("usage: <app> [window]\n  --snap out.png"),
                               ::testing::EndsWith("other arguments are passed to the app (kelp::tooling::extra_args)\n")));
  // Options are read in order: a bad one before the help ends the run first.
  EXPECT_EXIT(parse(Arguments{"--scale", "0", "-h"}), ::testing::ExitedWithCode(2),
              ::testing::EndsWith("--scale is a number above 0: 0\n"));
}

// Each row must exit with status 2 and finish its output with the given message, line end
// included.
TEST(ToolingArgsParseDeathTest, BadValuesEndTheProcess) {
  struct BadCase {
    Arguments arguments;
    std::string message;
  };
  // The rows cover a missing value, numbers out of range or unreadable, misspelt words, and
  // options that lack the one they need. The first row shows that --snap at the end of the list
  // fails even though a flag came before it. " dark" fails where " auto " passes for
  // --scroll-bars, because only the latter option trims its text.
  const std::vector<BadCase> cases = {
      {{"--list-scenes", "--snap"}, "--snap needs a value\n"},
      {{"--scale", "0"}, "--scale is a number above 0: 0\n"},
      {{"--scale", "inf"}, "--scale is a number above 0: inf\n"},
      {{"--size", "800X600"}, "--size is WxH, both above 0: 800X600\n"},
      {{"--size", "x600"}, "--size is WxH, both above 0: x600\n"},
      {{"--html-widths", "360,,640"}, "--html-widths is a list of widths above 0: 360,,640\n"},
      {{"--html-widths", "360,-1"}, "--html-widths is a list of widths above 0: 360,-1\n"},
      {{"--frames", "ten"}, "not a number: ten\n"},
      {{"--duration", "Auto"}, "not a number: Auto\n"},
      {{"--fps", "inf"}, "--fps is a number of frames per second above 0, up to 1000: inf\n"},
      {{"--fps", "5000"}, "--fps is a number of frames per second above 0, up to 1000: 5000\n"},
      {{"--fps", "0"}, "--fps is a number of frames per second above 0, up to 1000: 0\n"},
      {{"--fps", "-30"}, "--fps is a number of frames per second above 0, up to 1000: -30\n"},
      {{"--frames", "1e12"}, "--frames is a count up to 1000000: 1e12\n"},
      {{"--every", "1000001"}, "--every is a count up to 1000000: 1000001\n"},
      {{"--cols", "inf"}, "--cols is a count up to 1000000: inf\n"},
      {{"--at", "1e9"}, "--at is a number of seconds from -86400 to 86400: 1e9\n"},
      {{"--start", "nan"}, "--start is a number of seconds from -86400 to 86400: nan\n"},
      {{"--duration", "1e10"}, "--duration is a number of seconds from -86400 to 86400: 1e10\n"},
      {{"--at", "soon"}, "not a number: soon\n"},
      {{"--crop", "1,2,3"}, "--crop is x,y,w,h in points, or an element's key or path\n"},
      {{"--crop", "header"}, "--crop KEY needs --snap\n"},
      {{"--variant", "2"}, "--variant needs --playground\n"},
      {{"--whole-window", "--snap", "a.png"}, "--whole-window needs --playground and --snap\n"},
      {{"--scroll-bars", "never"}, "--scroll-bars is when-scrolling, always or automatic: never\n"},
      {{"--keys-theme", " dark"}, "--keys-theme is auto, light or dark\n"},
      {{"--hot"}, "live editing requires the kelp/hot feature; use scripts/kelp-dev\n"},
  };
  // EXPECT_EXIT runs parse in a child process, so the exit ends the child and the loop goes on to
  // the next row.
  for (const BadCase& c : cases)
    EXPECT_EXIT(parse(c.arguments), ::testing::ExitedWithCode(2), ::testing::EndsWith(c.message))
        << ::testing::PrintToString(c.arguments);
}

}  // namespace
}  // namespace kelp::tooling::args

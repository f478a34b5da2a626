#include "kelp/tooling/args_parse.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kelp::tooling::args {
namespace {

using Arguments = std::vector<std::string>;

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
  for (const RunCase& c : cases)
    EXPECT_EQ(parse(c.arguments).options.is_tooling_run(), c.tooling) << ::testing::PrintToString(c.arguments);
}

TEST(ToolingArgsParse, ValuesAreReadAndTheRestIsLeftToTheApplication) {
  const Parsed p = parse(Arguments{"settings", "--html-widths", "1000, 360,640 ,360", "--size", " 800 x 600 ", "--fps=30",
                                   "--html", "--list-windows", "--scale", "+1.5", "--frames", "-3", "--"});
  EXPECT_EQ(p.options.html_widths, (std::vector<float>{1000, 360, 640, 360}));
  EXPECT_EQ(p.options.size, (Size{.width = 800, .height = 600}));
  // A value is the next argument, whatever it looks like.
  EXPECT_EQ(p.options.html, "--list-windows");
  EXPECT_FALSE(p.options.list_windows);
  EXPECT_EQ(p.options.scale, 1.5f);
  EXPECT_EQ(p.options.frames, 0u);
  EXPECT_EQ(p.extra, (Arguments{"settings", "--fps=30", "--"}));
}

TEST(ToolingArgsParseDeathTest, BadValuesEndTheProcess) {
  struct BadCase {
    Arguments arguments;
    std::string message;
  };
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
  };
  for (const BadCase& c : cases)
    EXPECT_EXIT(parse(c.arguments), ::testing::ExitedWithCode(2), ::testing::EndsWith(c.message))
        << ::testing::PrintToString(c.arguments);
}

}  // namespace
}  // namespace kelp::tooling::args

// The UI tooling runs of the talvo program: the window listing behind a
// tooling option, and the static HTML page of the window at several widths,
// which a browser lays out as kelp does.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <sys/stat.h>

#include "base/run_program.h"
#include "base/testing/temp_dir.h"
#include "kelp/app/app.h"
#include "kelp/export/element_html.h"
#include "kelp/export/flat_source.h"
#include "kelp/pixels/image_decode.h"
#include "main/app/app_windows.h"
#include "main_window/views.h"
#include "main/command_line.h"
#include "main/testing/run_talvo.h"
#include "main/testing/signed_out_home.h"

namespace talvo::main {
namespace {

using testing::ProcessResult;
using testing::run_talvo;
using testing::tooling_err;

std::string page_file_text(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

TEST(ToolingMode, ListWindowsNeedsAToolingOptionFirst) {
  const testing::SignedOutHome home;
  const ProcessResult listed = run_talvo({"--list-scenes", "--list-windows"}, home.env());
  EXPECT_EQ(listed.status, 0) << listed.err;
  EXPECT_EQ(listed.out, "main\n");
  EXPECT_EQ(tooling_err(listed.err), "");

  const ProcessResult bare = run_talvo({"--list-windows"}, home.env());
  EXPECT_EQ(bare.status, 1);
  EXPECT_EQ(bare.out, "");
  EXPECT_EQ(bare.err, "Error: " + std::string(kOptionsMessage) + "\n");
}

TEST(ToolingMode, TheWindowsScenesAreListedInTheirOrder) {
  const testing::SignedOutHome home;
  const ProcessResult listed = run_talvo({"--list-scenes"}, home.env());
  EXPECT_EQ(listed.status, 0) << listed.err;
  EXPECT_EQ(listed.out,
            "dictation\nsnippets\nwords\nsettings\ndark\ndark-settings\ndark-snippets\ndark-words\npalette\n"
            "dark-palette\nreport\ndark-report\nsetup\n");
  const ProcessResult unknown = run_talvo({"--snap", "x.png", "--scene", "Pages/Dictation"}, home.env());
  EXPECT_EQ(unknown.status, 2);
  EXPECT_TRUE(tooling_err(unknown.err).starts_with("no scene Pages/Dictation; scenes: dictation, snippets, "))
      << unknown.err;
}

TEST(ToolingMode, WindowOptionNamesTheOnlyWindow) {
  const testing::SignedOutHome home;
  const ProcessResult other = run_talvo({"--snap", "out.png", "--window", "settings"}, home.env());
  EXPECT_EQ(other.status, 2);
  EXPECT_EQ(tooling_err(other.err), "no such window; this app has only 'main'\n");
}

// Counts and rates past what a run can take are refused before anything is
// drawn, with one line and the tooling's exit status, as every range check is.
TEST(ToolingMode, CountsAndRatesOutOfRangeEndTheRunBeforeItStarts) {
  const testing::SignedOutHome home;
  const base::testing::TempDir dir("talvo-bounds");
  const struct {
    std::vector<std::string> args;
    std::string message;
  } cases[] = {
      {{"--snap", "a.png", "--fps", "0"}, "--fps is a number of frames per second above 0, up to 1000: 0\n"},
      {{"--frames", "1e12"}, "--frames is a count up to 1000000: 1e12\n"},
      {{"--snap", "a.png", "--fps", "1000", "--at", "86400"},
       "the run would step more than 1000000 frames: 86400001\n"},
      // Every tile of a strip is held until its image is written at the end.
      {{"--strip", "s.png", "--frames", "100000", "--size", "200x100", "--scale", "1"},
       "--strip: 100000 tiles of 200x100 pixels make an image of 2036x1039996 pixels, more than 268435456\n"},
  };
  for (const auto& c : cases) {
    const ProcessResult ran = run_talvo(c.args, home.env(), dir.path());
    EXPECT_EQ(ran.status, 2) << ::testing::PrintToString(c.args) << ran.err;
    EXPECT_EQ(tooling_err(ran.err), c.message);
  }
  EXPECT_FALSE(std::filesystem::exists(dir.path() / "a.png"));
  EXPECT_FALSE(std::filesystem::exists(dir.path() / "s.png"));
}

// A snapshot is written into what stands at its path: a FIFO is fed the PNG
// and stays a FIFO, and a device that takes nothing fails the run by its path.
TEST(ToolingMode, ASnapshotFeedsAFifoAndAFullDeviceFailsTheRun) {
  const testing::SignedOutHome home;
  const base::testing::TempDir dir("talvo-snap-in-place");
  const std::filesystem::path fifo = dir.path() / "p.png";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  std::string fed;
  std::thread reader([&] {
    std::ifstream in(fifo, std::ios::binary);
    fed.assign(std::istreambuf_iterator<char>(in), {});
  });
  const ProcessResult fed_run = run_talvo({"--snap", "p.png", "--scale", "1"}, home.env(), dir.path());
  reader.join();
  EXPECT_EQ(fed_run.status, 0) << fed_run.err;
  EXPECT_TRUE(std::filesystem::is_fifo(fifo));
  const std::vector<std::uint8_t> bytes(fed.begin(), fed.end());
  const auto image = kelp::pixels::decode(bytes, 1u << 20);
  ASSERT_TRUE(image) << image.error();
  EXPECT_EQ(image->width, static_cast<std::uint32_t>(main_window::kMainWidth));

  const ProcessResult full = run_talvo({"--snap", "/dev/full"}, home.env(), dir.path());
  EXPECT_EQ(full.status, 2);
  EXPECT_EQ(tooling_err(full.err), "/dev/full: No space left on device\n");
}

// The built-in template around the page: everything before the style
// element, between it and the body, and after the body.
struct BuiltInParts {
  std::string css, body;
};

BuiltInParts split_built_in(const std::string& page) {
  const std::string head_end = "</style></head><body>", doc_end = "</body></html>";
  const std::string style_open = "<style data-kelp-static>";
  const std::size_t css_at = page.find(style_open, page.find("</style>") + 1) + style_open.size();
  const std::size_t body_at = page.find(head_end, css_at) + head_end.size();
  EXPECT_TRUE(page.ends_with(doc_end));
  return {.css = page.substr(css_at, body_at - head_end.size() - css_at),
          .body = page.substr(body_at, page.size() - doc_end.size() - body_at)};
}

TEST(ToolingMode, HtmlPageAtSortedWidthsInTheBuiltInOrAGivenTemplate) {
  const testing::SignedOutHome home;
  const base::testing::TempDir dir("talvo-html");
  const ProcessResult built_in =
      run_talvo({"--list-scenes", "--html", "page.html", "--html-widths", "1000,360,640,360"}, home.env(), dir.path());
  ASSERT_EQ(built_in.status, 0) << built_in.err;
  EXPECT_THAT(tooling_err(built_in.err),
              ::testing::MatchesRegex("kelp: wrote page\\.html \\([0-9]+ elements, widths \\[360\\.0, 640\\.0, 1000\\.0\\]\\)\n"));
  const std::string page = page_file_text(dir.path() / "page.html");
  EXPECT_TRUE(page.starts_with("<!doctype html><html lang=\"en\"><head><meta charset=\"utf-8\">")) << page;
  const BuiltInParts parts = split_built_in(page);
  EXPECT_THAT(parts.css, ::testing::StartsWith("[data-kelp-static],"));
  EXPECT_THAT(parts.body, ::testing::HasSubstr(">Talvo<"));
  // The widths in another order and without the repeat give the same page.
  const ProcessResult sorted =
      run_talvo({"--list-scenes", "--html", "sorted.html", "--html-widths", "360,640,1000"}, home.env(), dir.path());
  ASSERT_EQ(sorted.status, 0) << sorted.err;
  EXPECT_EQ(page_file_text(dir.path() / "sorted.html"), page);

  // A given template receives the same style sheet and body at its markers.
  std::ofstream(dir.path() / "site.html") << "<html><head><title>T</title><!-- kelp:css --></head>"
                                             "<body class=\"web\"><!-- kelp:body --><footer>f</footer></body></html>";
  const ProcessResult templated = run_talvo({"--list-scenes", "--html", "site-page.html", "--html-widths",
                                             "1000,360,640,360", "--html-template", "site.html"},
                                            home.env(), dir.path());
  ASSERT_EQ(templated.status, 0) << templated.err;
  EXPECT_EQ(page_file_text(dir.path() / "site-page.html"),
            "<html><head><title>T</title><style data-kelp-static>" + parts.css + "</style></head><body class=\"web\">" +
                parts.body + "<footer>f</footer></body></html>");

  const ProcessResult missing =
      run_talvo({"--list-scenes", "--html", "other.html", "--html-template", "absent.html"}, home.env(), dir.path());
  EXPECT_EQ(missing.status, 2);
  EXPECT_EQ(tooling_err(missing.err), "--html-template absent.html: No such file or directory\n");
  EXPECT_FALSE(std::filesystem::exists(dir.path() / "other.html"));

  // A page that cannot be written fails the run by its path.
  const ProcessResult unwritable =
      run_talvo({"--list-scenes", "--html", "site.html/page.html"}, home.env(), dir.path());
  EXPECT_EQ(unwritable.status, 2);
  EXPECT_TRUE(tooling_err(unwritable.err).starts_with("--html site.html/page.html: ")) << unwritable.err;
}

using BoxRect = std::array<float, 4>;  // left, top, width, height, relative to the page's root

// The page's script lists the border box of every exported element in
// document order, the runs of a text and an SVG's insides left out. It goes
// after the page's own body, so it cannot change the layout it reads.
constexpr std::string_view kMeasureScript = R"(<script>
const root = document.body.querySelector('[data-kelp-static]');
const origin = root.getBoundingClientRect();
const lines = ['viewport ' + window.innerWidth];
function visit(el) {
  const r = el.getBoundingClientRect();
  lines.push([r.left - origin.left, r.top - origin.top, r.width, r.height].join(' '));
  if (el.classList.contains('t')) return;
  for (const c of el.children) if (c.tagName.toLowerCase() !== 'svg') visit(c);
}
visit(root);
parent.document.getElementById('kelp-rects').textContent = lines.join('\n');
</script>)";

std::string attribute_escaped(std::string_view text) {
  std::string out;
  for (const char c : text) {
    if (c == '&') out += "&amp;";
    else if (c == '"') out += "&quot;";
    else if (c == '<') out += "&lt;";
    else if (c == '>') out += "&gt;";
    else out += c;
  }
  return out;
}

// Headless Chromium keeps its window at least 500 pixels wide, so the page
// is laid out in a frame of exactly the width inside a larger window; the
// page's media rules see the frame's width.
std::vector<BoxRect> chromium_rects(const std::filesystem::path& dir, const std::string& page, int width, int height) {
  const std::size_t at = page.rfind("</body>");
  const std::string inner = page.substr(0, at) + std::string(kMeasureScript) + page.substr(at);
  const std::filesystem::path outer = dir / ("outer-" + std::to_string(width) + ".html");
  std::ofstream(outer) << "<!doctype html><html><head><meta charset=\"utf-8\"></head><body style=\"margin:0\">"
                          "<pre id=\"kelp-rects\"></pre><iframe style=\"border:0;display:block;width:"
                       << width << "px;height:" << height << "px\" srcdoc=\"" << attribute_escaped(inner)
                       << "\"></iframe></body></html>";
  const auto ran = base::run_program(
      {.argv = {"chromium", "--headless", "--no-sandbox", "--disable-gpu", "--no-first-run",
                "--disable-background-networking", "--disable-component-update", "--disable-sync", "--hide-scrollbars",
                "--user-data-dir=" + (dir / "profile").string(),
                "--window-size=" + std::to_string(width + 200) + "," + std::to_string(height + 200), "--dump-dom",
                "file://" + outer.string()},
       .environment = std::nullopt,
       .input = std::nullopt,
       .capture_output = true,
       .deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120)});
  EXPECT_TRUE(ran && ran->status && ran->status->success()) << (ran ? ran->err : ran.error().message());
  if (!ran) return {};
  const std::string open = "<pre id=\"kelp-rects\">";
  const std::size_t start = ran->out.find(open);
  EXPECT_NE(start, std::string::npos) << ran->out;
  if (start == std::string::npos) return {};
  std::istringstream lines(ran->out.substr(start + open.size(), ran->out.find("</pre>", start) - start - open.size()));
  std::string word;
  int viewport = 0;
  lines >> word >> viewport;
  EXPECT_EQ(viewport, width);
  std::vector<BoxRect> out;
  BoxRect r{};
  while (lines >> r[0] >> r[1] >> r[2] >> r[3]) out.push_back(r);
  return out;
}

// The window laid out as the page export lays it out, and the rectangles of
// the exported elements.
std::vector<BoxRect> kelp_rects(float width, float height) {
  // The window as the run declares it, before its controller has told it anything.
  const kelp::app::AppSpec spec = app_windows_spec(std::make_shared<controller::WindowHub>(kelp::windows::AppHandle()),
                                                   kelp::windows::AppHandle(), nullptr);
  const auto rt = kelp::app::App::create_runtime(spec, spec.initial_state(), true, width, height, 2);
  bool pending = rt->frame(0.0, 0.0);
  for (int i = 0; pending && i < 240; ++i) pending = rt->frame(1.0 / 60.0, 1.0 / 60.0);
  const kelp::export_::Source source = kelp::export_::runtime_source(*rt);
  std::map<std::string, kelp::export_::NodeRect> by_path;
  for (const kelp::export_::SourceNode& n : source.nodes) by_path[n.key_path] = n.rect;
  const kelp::export_::NodeRect root = source.nodes.at(0).rect;
  std::vector<BoxRect> out;
  for (const kelp::export_::StaticElement& e : kelp::export_::a11y::element_html(source)) {
    const kelp::export_::NodeRect r = by_path.at(e.key_path);
    out.push_back({r.left - root.left, r.top - root.top, r.width(), r.height()});
  }
  return out;
}

// The window's template names the window's own sans family, so that the
// browser sets the texts in the face kelp measured them in.
constexpr std::string_view kInterTemplate =
    "<!doctype html><html lang=\"en\"><head><meta charset=\"utf-8\"><style>:root{--kelp-sans:Inter,sans-serif;"
    "--kelp-mono:ui-monospace,monospace}body{margin:0}</style><!-- kelp:css --></head><body><!-- kelp:body -->"
    "</body></html>";

TEST(ToolingMode, ChromiumLaysTheHtmlPageOutAsKelpDid) {
  const testing::SignedOutHome home;
  const base::testing::TempDir dir("talvo-html-browser");
  std::ofstream(dir.path() / "inter.html") << kInterTemplate;
  const ProcessResult made = run_talvo(
      {"--list-scenes", "--html", "page.html", "--html-widths", "1300,960,1180", "--html-template", "inter.html"},
      home.env(), dir.path());
  ASSERT_EQ(made.status, 0) << made.err;
  const std::string page = page_file_text(dir.path() / "page.html");
  const float height = main_window::kMainHeight;
  // The widths the main window can take, from its minimum to its maximum.
  for (const int width : {960, 1180, 1300}) {
    const std::vector<BoxRect> got = chromium_rects(dir.path(), page, width, static_cast<int>(height));
    ASSERT_FALSE(got.empty()) << "at " << width;
    // The page flows with its content where the window fills its height, so
    // kelp lays the window out at the page's own height: what grows to fill
    // the window (the rail's spacer) then takes what it takes in the page.
    const float page_height = got.front()[3];
    const std::vector<BoxRect> want = kelp_rects(static_cast<float>(width), page_height);
    ASSERT_EQ(got.size(), want.size()) << "at " << width;
    for (std::size_t k = 0; k < got.size(); ++k) {
      // The window's frame and the view's root are as tall as the window.
      const std::size_t values = want[k][3] == page_height ? 3 : 4;
      for (std::size_t a = 0; a < values; ++a)
        EXPECT_NEAR(got[k][a], want[k][a], 2.0f) << "at " << width << ", element " << k << ", value " << a;
    }
  }
}

}  // namespace
}  // namespace talvo::main

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "base/file_replacement.h"
#include "kelp/app/app.h"
#include "kelp/export/element_html.h"
#include "kelp/export/flat_source.h"
#include "kelp/export/html_command.h"
#include "kelp/export/page.h"
#include "kelp/export/page_template.h"
#include "kelp/tooling/exit_with_message.h"

namespace kelp::tooling::html {
namespace {

// A view that keeps animating is exported as it stands after this many frames.
constexpr int kSettleFrames = 240;

std::vector<float> page_widths(const app::AppSpec& spec, const tooling::ToolingArgs& options) {
  if (!options.html_widths.empty()) return export_::html_widths(options.html_widths);
  return {options.size ? options.size->width : spec.geometry.width};
}

std::expected<std::string, base::Error> read_text_file(const std::string& path) {
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (f == nullptr) return base::fail(std::strerror(errno));
  std::string text;
  char buffer[8192];
  std::size_t n = 0;
  while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0) text.append(buffer, n);
  const int failed = std::ferror(f) != 0 ? errno : 0;
  std::fclose(f);
  if (failed != 0) return base::fail(std::strerror(failed));
  return text;
}

// The --html-template file, else the built-in document; a file that cannot
// be read ends the run.
std::string page_template(const tooling::ToolingArgs& options) {
  if (!options.html_template) return std::string(tooling::html::kDefaultTemplate);
  auto text = read_text_file(*options.html_template);
  if (!text) exit_with_message("--html-template " + *options.html_template + ": " + text.error().message());
  return std::move(*text);
}

// Lays the view out at `width` and lets it settle.
std::vector<export_::StaticElement> elements_at(runtime::Runtime& rt, float width, float height, float scale) {
  rt.viewport = {width, height};
  rt.scale = scale;
  rt.needs_commit = true;
  rt.needs_relayout = true;
  bool pending = rt.frame(0.0, 0.0);
  // As every tooling frame: the frame interval is painted, nothing is carried.
  for (int i = 0; pending && i < kSettleFrames; ++i) pending = rt.frame(0.0, 1.0 / 60.0);
  return export_::a11y::element_html(export_::runtime_source(rt));
}

}  // namespace

void write_page(const app::AppSpec& spec, const ToolingArgs& options) {
  const std::vector<float> widths = page_widths(spec, options);
  const float height = options.size ? options.size->height : spec.geometry.height;
  const float scale = options.scale_or_default();
  const std::string page_text = page_template(options);

  const bool dark = options.theme != "light";
  std::unique_ptr<runtime::Runtime> rt = app::App::create_runtime(spec, app::App::build_state(spec, options.scene),
                                                                 dark, widths.front(), height, scale);
  // The application's own hooks, as every runtime made for its window gets them:
  // without its tick the page would show a state the window never hears past.
  if (spec.on_runtime) spec.on_runtime(*rt);
  std::vector<export_::WidthEntry> entries;
  for (const float w : widths) entries.push_back({.width = w, .elements = elements_at(*rt, w, height, scale)});

  const export_::ExportPage page = export_::page(entries);
  const std::string& path = *options.html;
  const auto written = base::replace_file(path, tooling::html::fill_template(page_text, page.css, page.body));
  if (!written) exit_with_message("--html " + path + ": " + written.error().full());
  const std::string line = export_::wrote_message(path, entries.front().elements.size(), widths);
  std::fputs(line.c_str(), stderr);
}

}  // namespace kelp::tooling::html

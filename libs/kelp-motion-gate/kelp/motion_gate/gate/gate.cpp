/*
 * Ends a gated run: first the dump and the sheet that environment variables ask for, then the
 * checks and their report. Each step returns an error text instead of throwing, and the first
 * failure stops the steps after it.
 */
#include "kelp/motion_gate/gate/gate.h"

#include <cstdio>
#include <cstdlib>

#include "kelp/motion_gate/check/dump.h"
#include "kelp/motion_gate/check/evidence.h"
#include "kelp/motion_gate/check/run.h"
#include "kelp/motion_gate/gate/report.h"
#include "kelp/motion_gate/gate/requests.h"
#include "kelp/pixels/png_encode.h"

namespace kelp::motion_gate::gate {
namespace {

// A variable set to nothing gives an empty view, not nullopt. The view points into the
// environment, so it must be used before that variable changes.
std::optional<std::string_view> env(const char* name) {
  const char* v = std::getenv(name);
  return v == nullptr ? std::nullopt : std::optional<std::string_view>(v);
}

std::string temp_base() {
  const char* tmp = std::getenv("TMPDIR");
  return std::string(tmp != nullptr ? tmp : "/tmp") + "/motion-gate";
}

std::expected<void, std::string> write_sheet(std::string_view label, const MotionRecording& rec,
                                             const std::optional<std::string>& report_path) {
  const auto value = env("MOTION_GATE_SHEET");
  if (!value) return {};
  const std::optional<SheetRequest> asked = sheet_request(*value, label);
  if (!asked) return {};
  // Without a report path the image still needs a file, as a PNG can't go to standard error like
  // the dump.
  const std::string path = report_path.value_or(temp_base()) + ".sheet.png";
  auto png = pixels::encode_png_rgb(check::evidence::sheet(rec, asked->centre, asked->selector));
  if (!png) return std::unexpected(path + ": " + png.error());
  return replace_file(path, std::string_view(reinterpret_cast<const char*>(png->data()), png->size()));
}

}  // namespace

std::expected<void, std::string> run(std::string_view label, const MotionRecording& rec,
                                     const std::optional<std::string>& report_path) {
  if (const auto value = env("MOTION_GATE_DUMP")) {
    if (const std::optional<DumpRequest> dump = dump_request(*value, label)) {
      const std::string text = dump_tracks(rec, dump->selector, dump->from, dump->to);
      if (report_path) {
        if (auto written = replace_file(*report_path + ".dump", text); !written) return written;
      } else {
        std::fputs(text.c_str(), stderr);
      }
    }
  }
  return write_sheet(label, rec, report_path);
}

// The empty label matches requests whose first field is empty, such as "|card|21|23". With no
// findings the report is still written, replacing an older one with an empty file.
std::expected<void, std::string> finish(const MotionRecording& rec, const std::string& report_path) {
  if (auto asked = run("", rec, report_path); !asked) return asked;
  const std::vector<Finding> findings = check::run(rec);
  return replace_file(report_path, report_text(findings));
}

}  // namespace kelp::motion_gate::gate

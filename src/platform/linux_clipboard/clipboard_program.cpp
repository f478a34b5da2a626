/*
 * Starts wl-paste and wl-copy as child processes with a deadline and turns how they ended into
 * MIME types or errors. Listing is split in two: one function runs the child, the other judges the
 * outcome, failed runs included, so that it can also be given a result built by hand. Both
 * programs get an environment built afresh from the process's own at each call, and nothing is
 * kept between calls.
 */
#include "platform/linux_clipboard/clipboard_program.h"

#include "base/run_program.h"
#include "base/utf8.h"

extern char** environ;

namespace talvo::platform {
namespace {

constexpr auto kWlCopyWait = std::chrono::seconds(2);
const char* const kInstallCopy = ". Install wl-clipboard to enable copying on this Wayland desktop";
const char* const kCheckSession = ". Install wl-clipboard and check that the Wayland session allows clipboard access";

}  // namespace

std::vector<std::string> clipboard_program_environment(bool c_locale) {
  std::vector<std::string> env;
  // environ itself can be null, as after clearenv(), so it is tested before the first entry is
  // read.
  for (char** e = environ; e != nullptr && *e != nullptr; ++e) {
    std::string_view entry(*e);
    // An entry without '=' makes find return npos, and substr then takes the whole entry as the
    // name.
    const std::string_view name = entry.substr(0, entry.find('='));
    if (name == "OPENAI_API_KEY" || name == "TALVO_API_TOKEN") continue;
    // The inherited LC_ALL has to go before LC_ALL=C is added: with both in the list, which one
    // counts would depend on how the child searches it.
    if (c_locale && name == "LC_ALL") continue;
    env.emplace_back(entry);
  }
  if (c_locale) env.emplace_back("LC_ALL=C");
  return env;
}

std::expected<ProgramOutput, base::Error> list_clipboard_types(std::chrono::steady_clock::time_point deadline) {
  auto listing = base::run_program(
      {.argv = {"wl-paste", "--list-types"}, .environment = clipboard_program_environment(true), .deadline = deadline});
  // A run can succeed and still carry no status: the child was cut off at the deadline. Made an
  // error here, it takes the same path in clipboard_types_from as a program that could not be run.
  if (listing && !listing->status) return std::unexpected(base::Error("wl-paste did not answer in time"));
  return listing;
}

std::expected<std::vector<std::string>, base::Error> clipboard_types_from(
    const std::expected<ProgramOutput, base::Error>& listing) {
  if (!listing) {
    return std::unexpected(
        listing.error().context("install wl-clipboard so the desktop's initial clipboard can be inspected"));
  }
  if (!listing->status || !listing->status->success()) {
    std::string_view err = listing->err;
    const auto space = " \t\n\r\f\v";
    const auto first = err.find_first_not_of(space);
    err = first == std::string_view::npos ? std::string_view() : err.substr(first, err.find_last_not_of(space) - first + 1);
    // Older wl-paste says "Nothing is copied" of an empty clipboard; the one
    // Debian ships (2.1) says "No selection". Either is an empty clipboard,
    // not a desktop that failed to answer.
    if (err == "Nothing is copied" || err == "No selection") return std::vector<std::string>{};
    return std::unexpected(
        base::Error("the desktop did not identify the existing clipboard; install wl-clipboard and restart Talvo"));
  }
  const std::string& out = listing->out;
  if (const auto bad = base::first_invalid_utf8(out)) {
    return std::unexpected(base::Error("invalid utf-8 sequence at byte " + std::to_string(*bad)));
  }
  std::vector<std::string> types;
  std::size_t start = 0;
  while (start < out.size()) {
    std::size_t end = out.find('\n', start);
    const bool terminated = end != std::string::npos;
    if (!terminated) end = out.size();
    std::string line = out.substr(start, end - start);
    // A CR goes only when a newline followed it: "text/plain\r\n" gives "text/plain", while an
    // unterminated last line keeps its bytes.
    if (terminated && !line.empty() && line.back() == '\r') line.pop_back();
    types.push_back(std::move(line));
    // A final newline leaves start equal to the size, so no empty type is added after it; an
    // unterminated line puts start one past the size, which ends the loop too.
    start = end + 1;
  }
  return types;
}

std::expected<void, base::Error> run_wl_copy(std::string_view text) {
  // wl-copy leaves a process in the background to serve the clipboard. Output pipes inherited by
  // it could stay open long after the first process has ended, so none are captured.
  auto copied = base::run_program({.argv = {"wl-copy", "--type", "text/plain;charset=utf-8"},
                                   .environment = clipboard_program_environment(false),
                                   .input = std::string(text),
                                   .capture_output = false,
                                   .deadline = std::chrono::steady_clock::now() + kWlCopyWait});
  if (!copied) {
    const base::Error& e = copied.error();
    if (e.is<base::ProgramNotStarted>()) {
      return std::unexpected(base::Error("could not start wl-copy: " + e.message() + kInstallCopy));
    }
    if (e.is<base::ProgramInputFailed>()) return std::unexpected(e.context("could not send the transcript to wl-copy"));
    return std::unexpected(base::Error("could not monitor wl-copy: " + e.message() + kInstallCopy));
  }
  if (!copied->status) {
    return std::unexpected(base::Error(
        "wl-copy did not finish taking ownership of the clipboard within two seconds" + std::string(kCheckSession)));
  }
  if (copied->status->success()) return {};
  return std::unexpected(
      base::Error("wl-copy could not take ownership of the clipboard (" + copied->status->text() + ")" + kCheckSession));
}

}  // namespace talvo::platform

/*
 * Starts xdg-open for a checked link and reports in two stages: a refused link or a failed start
 * is the return value of open, while the way a started opener ended goes to `ended` from a
 * detached thread. In the first case `ended` is never called.
 */
#include "kelp/open_url/open.h"

#include <string>
#include <utility>
#include <vector>

#include "base/detached_thread.h"
#include "base/run_program.h"
#include "kelp/open_url/open_url_error.h"
#include "kelp/open_url/openable_link.h"

namespace kelp::open_url {
namespace {

base::Error opener_failed(std::string text) {
  return base::Error::of(OpenUrlError{.what = OpenUrlError::Failed{.text = std::move(text)}});
}

// The opener's own exit status says whether it found a program for the link.
std::expected<void, base::Error> verdict_of(const std::expected<base::ExitStatus, base::Error>& end) {
  if (!end) return std::unexpected(opener_failed(end.error().full()));
  if (!end->success()) return std::unexpected(opener_failed("xdg-open " + end->text()));
  return {};
}

void reap_in_background(base::StartedProgram opener, Ended ended) {
  // The closure owns `ended`, and is mutable because calling a move_only_function of this
  // signature needs a non-const object.
  base::spawn_detached([opener, ended = std::move(ended)]() mutable { ended(verdict_of(base::await_end(opener))); });
}

}  // namespace

std::expected<void, base::Error> open(std::string_view url, Ended ended) {
  if (auto checked = check_link(url); !checked) return checked;
  auto opener = base::start_program(std::vector<std::string>{"xdg-open", std::string(url)});
  if (!opener) return std::unexpected(opener_failed(opener.error().full()));
  reap_in_background(*opener, std::move(ended));
  return {};
}

}  // namespace kelp::open_url

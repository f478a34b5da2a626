#include "corrections/correction_watch.h"

#include <pthread.h>

#include <string>
#include <system_error>
#include <thread>

#include "base/fatal.h"
#include "base/thread_name.h"

namespace talvo::corrections {

namespace {

constexpr std::string_view thread_name = "correction-watch";

void correction_watch(base::Receiver<WatchRequest> requests, base::Sender<CorrectionEvent> events) {
  // Linux keeps 15 bytes of a thread name: "correction-watc".
  base::name_this_thread(thread_name);
  while (std::optional<WatchRequest> request = requests.recv()) {
    if (const auto* text = std::get_if<TextRequest>(&*request)) {
      // Nothing on this platform compares the text with later edits.
      (void)normalize_line_breaks(text->text);
    }
  }
  // Every sender is gone: dropping `events` tells the controller the watcher ended.
  (void)events;
}

}  // namespace

std::string normalize_line_breaks(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '\r') {
      out.push_back(text[i]);
      continue;
    }
    out.push_back('\n');
    if (i + 1 < text.size() && text[i + 1] == '\n') ++i;
  }
  return out;
}

CorrectionWatch start_correction_watch() {
  auto [request_sender, request_receiver] = base::channel<WatchRequest>();
  auto [event_sender, event_receiver] = base::channel<CorrectionEvent>();
  try {
    std::thread(correction_watch, std::move(request_receiver), std::move(event_sender)).detach();
  } catch (const std::system_error& e) {
    base::fatal(std::string("could not start the correction watcher: ") + e.what());
  }
  return CorrectionWatch{std::move(request_sender), std::move(event_receiver)};
}

}  // namespace talvo::corrections

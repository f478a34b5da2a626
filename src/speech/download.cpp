/*
 * Brings a verified model file into place. It writes the license, returns early if the file on
 * disk already matches the pin, and otherwise tries the hub and then the service over one curl
 * handle. An attempt streams into a partial file beside the model, which is flushed, closed and
 * checked against the pin before it is renamed to the final name, so a cut-off transfer does not
 * take the model's place. A failed fetch or check removes the partial file and adds its message to
 * the joined error.
 */
#include "speech/download.h"

#include <curl/curl.h>
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <memory>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

#include "base/file_replacement.h"
#include "http/client.h"
#include "http/curl_library.h"
#include "silero_vad/license.h"
#include "speech/model_files.h"
#include "speech/model_pin.h"

namespace talvo::speech {
namespace {

base::Error system_error(int code) { return base::Error(std::error_code(code, std::generic_category()).message()); }

// One GET streamed into the exclusively created partial file.
class Transfer {
 public:
  Transfer(const std::filesystem::path& partial, std::uint64_t limit, const std::atomic<bool>* stop)
      : partial_(partial), limit_(limit), stop_(stop) {}
  ~Transfer() {
    if (fd_ >= 0) ::close(fd_);
  }

  std::expected<void, base::Error> run(CURL* curl, const std::string& url) {
    http::curl_api().easy_setopt(curl, CURLOPT_URL, url.c_str());
    http::curl_api().easy_setopt(curl, CURLOPT_WRITEFUNCTION, &Transfer::on_body);
    http::curl_api().easy_setopt(curl, CURLOPT_WRITEDATA, this);
    http::curl_api().easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, &Transfer::on_progress);
    http::curl_api().easy_setopt(curl, CURLOPT_XFERINFODATA, this);
    // Progress callbacks are off by default in libcurl, and the stop flag is read in one during a
    // transfer.
    http::curl_api().easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
    curl_ = curl;
    const CURLcode code = http::curl_api().easy_perform(curl);
    // A callback that gives up shows in the curl code only as a general write error, so its own
    // message goes first.
    if (failure_) return std::unexpected(*failure_);
    if (code != CURLE_OK) return std::unexpected(base::Error(http::curl_api().easy_strerror(code)));
    // A response without a body does not reach on_body, so the status is checked and the file
    // created here; an empty file then fails verification against a non-zero pinned size.
    if (auto status = check_status(); !status) return status;
    if (auto opened = open(); !opened) return opened;
    if (::fsync(fd_) != 0) return std::unexpected(system_error(errno));
    const int fd = fd_;
    // Cleared first, so the destructor cannot close a descriptor number that may already belong to
    // another file.
    fd_ = -1;
    if (::close(fd) != 0) return std::unexpected(system_error(errno));
    return {};
  }

 private:
  std::expected<void, base::Error> check_status() {
    long status = 0;
    http::curl_api().easy_getinfo(curl_, CURLINFO_RESPONSE_CODE, &status);
    if (status >= 400 && status <= 599) return std::unexpected(base::Error("HTTP status " + std::to_string(status)));
    return {};
  }

  std::expected<void, base::Error> open() {
    if (fd_ >= 0) return {};
    // O_EXCL makes a leftover partial file an error instead of mixing old bytes with new ones.
    fd_ = ::open(partial_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd_ < 0) return std::unexpected(system_error(errno));
    return {};
  }

  std::expected<void, base::Error> write(const char* data, std::size_t size) {
    // Checked before writing, so the file does not grow past the pinned size: with a pin of 4096,
    // a chunk that reaches byte 4097 ends the transfer.
    if (total_ + size > limit_) return std::unexpected(base::Error("download is larger than the pinned file"));
    total_ += size;
    while (size > 0) {
      const ssize_t n = ::write(fd_, data, size);
      if (n < 0) {
        if (errno == EINTR) continue;
        return std::unexpected(system_error(errno));
      }
      data += n;
      size -= static_cast<std::size_t>(n);
    }
    return {};
  }

  // libcurl passes an item size of 1, so the third argument is the byte count; returning it
  // accepts the chunk. Checking the status first keeps the body of an error page out of the file.
  static std::size_t on_body(char* data, std::size_t, std::size_t size, void* self_ptr) {
    auto* self = static_cast<Transfer*>(self_ptr);
    std::expected<void, base::Error> step = self->check_status();
    if (step) step = self->open();
    if (step) step = self->write(data, size);
    if (!step) {
      self->failure_ = step.error();
      return CURL_WRITEFUNC_ERROR;
    }
    return size;
  }

  static int on_progress(void* self_ptr, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    const auto* self = static_cast<Transfer*>(self_ptr);
    // A non-zero result aborts the transfer. libcurl calls this about once a second even when no
    // data arrives, so a silent server does not hold up a stop.
    return self->stop_ != nullptr && self->stop_->load() ? 1 : 0;
  }

  std::filesystem::path partial_;
  std::uint64_t limit_;
  const std::atomic<bool>* stop_;
  CURL* curl_ = nullptr;
  int fd_ = -1;
  std::uint64_t total_ = 0;
  std::optional<base::Error> failure_;
};

std::expected<void, base::Error> write_license(const std::filesystem::path& dir) {
  const auto path = dir / kLicenseFileName;
  std::error_code ec;
  const auto status = std::filesystem::status(path, ec);
  if (!ec && status.type() != std::filesystem::file_type::not_found) return {};
  // Whole or not at all: a license file that exists is never written again.
  if (auto written = base::replace_file(path, silero_vad::kLicense); !written) {
    return std::unexpected(written.error().context("could not write the Silero VAD license"));
  }
  return {};
}

}  // namespace

std::expected<std::filesystem::path, base::Error> ensure_speech_detector_model(const std::atomic<bool>* stop) {
  auto path = speech_model_path();
  if (!path) return std::unexpected(path.error());
  if (path->has_parent_path()) {
    std::error_code ec;
    std::filesystem::create_directories(path->parent_path(), ec);
    if (ec) return std::unexpected(base::Error(ec.message()));
    // Comes before the check of the model, so a model already in place gets its license too.
    if (auto license = write_license(path->parent_path()); !license) return std::unexpected(license.error());
  }
  auto verified = verify_speech_model(*path);
  if (!verified) return std::unexpected(verified.error());
  if (*verified) return *path;

  // Without an address there is nothing to fetch, and no reason to open the HTTP library.
  const ModelSources sources = model_sources();
  if (sources.hub_url.empty() && sources.service_url.empty()) {
    return std::unexpected(base::Error("every speech detector source failed: no download address is configured"));
  }
  if (!http::http_available()) return std::unexpected(base::Error("could not start the speech detector download"));
  // One handle serves both sources; Transfer::run sets the address and callback pointers anew each
  // time, since the previous Transfer is gone by then.
  std::unique_ptr<CURL, decltype(http::curl_api().easy_cleanup)> curl(http::curl_api().easy_init(),
                                                                      http::curl_api().easy_cleanup);
  if (!curl) return std::unexpected(base::Error("could not start the speech detector download"));
  http::curl_api().easy_setopt(curl.get(), CURLOPT_FOLLOWLOCATION, 1L);
  http::curl_api().easy_setopt(curl.get(), CURLOPT_MAXREDIRS, 10L);
  http::curl_api().easy_setopt(curl.get(), CURLOPT_TIMEOUT, 120L);
  // Keeps libcurl from using signals for timeouts, which do not suit a download on a background
  // thread.
  http::curl_api().easy_setopt(curl.get(), CURLOPT_NOSIGNAL, 1L);
  http::curl_api().easy_setopt(curl.get(), CURLOPT_BUFFERSIZE, 64L * 1024);
  // Proxies from the environment apply, but never to this machine's own addresses.
  http::curl_api().easy_setopt(curl.get(), CURLOPT_NOPROXY, "localhost,127.0.0.1,::1");
  http::curl_api().easy_setopt(curl.get(), CURLOPT_PROTOCOLS_STR, "http,https");
  http::curl_api().easy_setopt(curl.get(), CURLOPT_REDIR_PROTOCOLS_STR, "http,https");

  auto partial = *path;
  // The partial file sits in the model's own folder, so the rename does not have to move data
  // between folders.
  partial.replace_extension("partial");
  std::vector<std::string> failures;
  for (const std::string& url : {sources.hub_url, sources.service_url}) {
    if (url.empty()) continue;
    if (stop != nullptr && stop->load()) return std::unexpected(base::Error("the download was stopped"));
    std::expected<void, base::Error> fetched = Transfer(partial, sources.size, stop).run(curl.get(), url);
    if (fetched) {
      auto good = verify_speech_model(partial);
      if (!good) {
        fetched = std::unexpected(good.error());
      } else if (!*good) {
        fetched = std::unexpected(base::Error("download failed checksum verification"));
      } else {
        std::error_code ec;
        std::filesystem::remove(*path, ec);
        // Overwrites the error code of the removal, so a missing old model is no failure and only
        // the rename counts.
        std::filesystem::rename(partial, *path, ec);
        if (ec) return std::unexpected(base::Error(ec.message()));
        return *path;
      }
    }
    std::error_code ignored;
    // Also clears a leftover that made the hub attempt fail, so the service can create the file.
    std::filesystem::remove(partial, ignored);
    failures.push_back(url + ": " + fetched.error().full());
  }
  std::string joined;
  for (const auto& f : failures) joined += (joined.empty() ? "" : "; ") + f;
  return std::unexpected(base::Error("every speech detector source failed: " + joined));
}

}  // namespace talvo::speech

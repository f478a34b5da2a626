#include "recordings/recordings.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <fstream>
#include <iterator>
#include <mutex>
#include <system_error>

#include "base/uuid.h"
#include "base/write_all.h"
#include "base/data_dir.h"
#include "talvo_audio/encode/ogg_opus_encoder.h"

namespace talvo::recordings {
namespace {

namespace fs = std::filesystem;
using SystemClock = std::chrono::system_clock;

std::mutex& folder_lock() {
  static std::mutex lock;
  return lock;
}

std::atomic<std::uint64_t>& generation_counter() {
  static std::atomic<std::uint64_t> generation{0};
  return generation;
}

base::Error os_error(int code) { return base::Error(std::system_category().message(code)); }

// A modification time in the future counts as age 0.
bool expired(fs::file_time_type modified, SystemClock::time_point now) {
  const auto at = std::chrono::file_clock::to_sys(modified);
  if (at >= now) return false;
  return now - at >= kKeepFor;
}

// Each missing component is made with 0700, so no parent is ever wider.
std::expected<void, base::Error> create_private_dirs(const fs::path& dir) {
  fs::path partial;
  for (const fs::path& part : dir) {
    partial /= part;
    if (::mkdir(partial.c_str(), 0700) != 0 && errno != EEXIST) return std::unexpected(os_error(errno));
  }
  return {};
}

std::expected<void, base::Error> write_new_file(const fs::path& path, const std::string& bytes) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (fd < 0) return std::unexpected(os_error(errno));
  if (const int code = base::write_all(fd, bytes); code != 0) {
    ::close(fd);
    return std::unexpected(os_error(code));
  }
  if (::close(fd) != 0) return std::unexpected(os_error(errno));
  return {};
}

// With the folder lock held.
void expire_in(const fs::path& dir, SystemClock::time_point now) {
  std::error_code ec;
  fs::directory_iterator it(dir, ec);
  if (ec) return;
  for (const fs::directory_entry& entry : it) {
    const std::string name = entry.path().filename().string();
    const auto dot = name.rfind('.');
    if (dot == std::string::npos || name.substr(dot + 1) != "opus") continue;
    std::error_code time_error;
    const auto modified = fs::last_write_time(entry.path(), time_error);
    if (time_error || expired(modified, now)) fs::remove(entry.path(), time_error);
  }
}

}  // namespace

std::optional<fs::path> recordings_dir() {
  auto data = base::app_data_dir();
  if (!data) return std::nullopt;
  return *data / "recordings";
}

std::optional<std::string> recording_file_name(std::string_view id) {
  const auto uuid = base::parse_uuid(id);
  if (!uuid) return std::nullopt;
  return base::format_uuid(*uuid) + ".opus";
}

void clear_recordings() {
  std::lock_guard lock(folder_lock());
  generation_counter().fetch_add(1);
  const auto dir = recordings_dir();
  if (!dir) return;
  std::error_code ec;
  fs::remove_all(*dir, ec);
}

std::uint64_t recordings_generation() { return generation_counter().load(); }

std::expected<void, base::Error> save_recording(const RecordedAudio& audio, std::string_view id,
                                                std::uint64_t generation) {
  std::string encoded;
  const std::string* bytes = audio.bytes.get();
  static const std::string empty;
  if (bytes == nullptr) bytes = &empty;
  if (audio.kind != AudioKind::Ogg) {
    auto ogg = talvo_audio::encode::encode_wav_to_ogg_opus(*bytes);
    if (!ogg) return std::unexpected(ogg.error());
    encoded = std::move(*ogg);
    bytes = &encoded;
  }

  std::lock_guard lock(folder_lock());
  if (generation_counter().load() != generation) return {};
  auto data = base::app_data_dir();
  if (!data) return std::unexpected(data.error());
  const fs::path dir = *data / "recordings";
  const auto name = recording_file_name(id);
  if (!name) return std::unexpected(base::Error("A recording needs a UUID."));
  if (auto made = create_private_dirs(dir); !made) return made;
  if (auto written = write_new_file(dir / *name, *bytes); !written) return written;
  expire_in(dir, SystemClock::now());
  return {};
}

std::optional<std::string> read_recording(std::string_view id) {
  const auto name = recording_file_name(id);
  if (!name) return std::nullopt;
  const auto dir = recordings_dir();
  if (!dir) return std::nullopt;
  const fs::path path = *dir / *name;
  std::error_code ec;
  const auto modified = fs::last_write_time(path, ec);
  if (ec || expired(modified, SystemClock::now())) return std::nullopt;
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::string bytes(std::istreambuf_iterator<char>(in), {});
  if (in.bad()) return std::nullopt;
  return bytes;
}

void delete_recording(std::string_view id) {
  const auto name = recording_file_name(id);
  const auto dir = recordings_dir();
  if (!name || !dir) return;
  std::error_code ec;
  fs::remove(*dir / *name, ec);
}

void expire_recordings() {
  std::lock_guard lock(folder_lock());
  const auto dir = recordings_dir();
  if (!dir) return;
  expire_in(*dir, SystemClock::now());
}

}  // namespace talvo::recordings

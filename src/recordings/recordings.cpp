/*
 * Stores each recording as one file in a private folder and removes it by age, by id or with the
 * whole folder. A save encodes its audio before taking the folder lock, then checks the
 * generation, opens the folder, writes the file and expires old ones while holding it. Saves,
 * reads, single deletes and expiry passes work relative to the descriptor from open_folder, so the
 * folder that was checked is the folder used. A save whose captured generation no longer matches
 * the shared counter ends without writing.
 */
#include "recordings/recordings.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <mutex>
#include <set>
#include <system_error>

#include "base/data_dir.h"
#include "base/unique_fd.h"
#include "base/uuid.h"
#include "base/write_all.h"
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
bool expired(SystemClock::time_point modified, SystemClock::time_point now) {
  if (modified >= now) return false;
  // The limit itself counts as expired: an age of 86399 s is kept and one of 86400 s is not.
  return now - modified >= kKeepFor;
}

SystemClock::time_point modified_at(const struct stat& st) {
  return SystemClock::time_point(std::chrono::duration_cast<SystemClock::duration>(
      std::chrono::seconds(st.st_mtim.tv_sec) + std::chrono::nanoseconds(st.st_mtim.tv_nsec)));
}

// Each missing component is made with 0700, so no parent is ever wider.
std::expected<void, base::Error> create_private_dirs(const fs::path& dir) {
  // For an absolute path the first component is "/", which gives EEXIST like every other existing
  // folder; those keep the mode they have.
  fs::path partial;
  for (const fs::path& part : dir) {
    partial /= part;
    if (::mkdir(partial.c_str(), 0700) != 0 && errno != EEXIST) return std::unexpected(os_error(errno));
  }
  return {};
}

// Said on standard error once per folder, however often the folder is met.
void report_refused(const fs::path& dir) {
  // This needs its own lock because read_recording and delete_recording get here without the
  // folder lock.
  static std::mutex lock;
  static std::set<std::string> reported;
  std::lock_guard guard(lock);
  if (!reported.insert(dir.string()).second) return;
  std::fprintf(stderr,
               "The recordings folder %s is a symbolic link or belongs to another user; Talvo leaves it alone.\n",
               dir.c_str());
}

enum class FolderState { absent, refused };

// The recordings folder, opened without following a link and only when it is
// a folder of this user. A user who links it to a folder of their own must not
// have that folder cleaned.
std::expected<base::UniqueFd, FolderState> open_folder(const fs::path& dir) {
  base::UniqueFd fd(::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
  if (!fd.open()) {
    if (errno == ENOENT) return std::unexpected(FolderState::absent);
    report_refused(dir);  // ELOOP or ENOTDIR: a link, or not a folder
    return std::unexpected(FolderState::refused);
  }
  // The owner is read from the open descriptor, not from the path, so swapping the path afterwards
  // cannot change what was checked.
  struct stat st {};
  if (::fstat(fd.get(), &st) != 0 || st.st_uid != ::geteuid()) {
    report_refused(dir);
    return std::unexpected(FolderState::refused);
  }
  return fd;
}

base::Error folder_error(FolderState state) {
  if (state == FolderState::absent) return os_error(ENOENT);
  return base::Error("The recordings folder is a symbolic link or belongs to another user.");
}

// Only names this program gives recordings: a lower-case hyphenated UUID and ".opus".
bool is_recording_name(std::string_view name) {
  constexpr std::string_view kExtension = ".opus";
  if (!name.ends_with(kExtension)) return false;
  // Parsing also accepts upper-case ids, so the name must survive a round trip: an upper-case UUID
  // is formatted in lower case, no longer equals the name and is rejected.
  const auto uuid = base::parse_uuid(name.substr(0, name.size() - kExtension.size()));
  return uuid && base::format_uuid(*uuid) + std::string(kExtension) == name;
}

std::expected<void, base::Error> write_new_file(int dir, const std::string& name, const std::string& bytes) {
  // O_EXCL makes a second save of the same id fail with EEXIST and leaves the first file as it
  // was.
  const int fd = ::openat(dir, name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) return std::unexpected(os_error(errno));
  const int code = base::write_all(fd, bytes);
  // The result of close counts too, since a file system may report a failed write only there.
  const bool closed = ::close(fd) == 0;
  if (code != 0 || !closed) {
    // The code is taken before unlinkat runs, because that call can overwrite errno.
    const int failure = code != 0 ? code : errno;
    ::unlinkat(dir, name.c_str(), 0);  // no half recording is ever served
    return std::unexpected(os_error(failure));
  }
  return {};
}

// With the folder lock held. Entries are examined and removed relative to the
// folder without following links; only regular files with recording names go.
void expire_in(int dir, SystemClock::time_point now) {
  // closedir also closes the descriptor given to fdopendir, so the listing gets a duplicate and
  // the caller's descriptor stays usable for fstatat and unlinkat.
  const int listing_fd = ::dup(dir);
  if (listing_fd < 0) return;
  DIR* listing = ::fdopendir(listing_fd);
  // When fdopendir fails it has not taken the duplicate over, so it must be closed here.
  if (listing == nullptr) {
    ::close(listing_fd);
    return;
  }
  while (const dirent* entry = ::readdir(listing)) {
    const std::string_view name = entry->d_name;
    if (!is_recording_name(name)) continue;
    struct stat st {};
    const bool known = ::fstatat(dir, entry->d_name, &st, AT_SYMLINK_NOFOLLOW) == 0;
    // A link or folder that carries a recording's name stays, whatever its age.
    if (known && !S_ISREG(st.st_mode)) continue;
    if (!known || expired(modified_at(st), now)) ::unlinkat(dir, entry->d_name, 0);
  }
  ::closedir(listing);
}

}  // namespace

std::optional<fs::path> recordings_dir() {
  auto data = base::app_data_dir();
  if (!data) return std::nullopt;
  return *data / "recordings";
}

// Going through the parsed UUID gives every accepted spelling of an id the same file, and keeps
// path separators in an id from reaching the file name.
std::optional<std::string> recording_file_name(std::string_view id) {
  const auto uuid = base::parse_uuid(id);
  if (!uuid) return std::nullopt;
  return base::format_uuid(*uuid) + ".opus";
}

void clear_recordings() {
  std::lock_guard lock(folder_lock());
  // The counter advances under the lock and before any early return, so saves captured earlier are
  // dropped even when there is no folder to delete. A save that already holds the lock finishes
  // first, and its file then goes with the folder.
  generation_counter().fetch_add(1);
  const auto dir = recordings_dir();
  if (!dir) return;
  if (!open_folder(*dir)) return;  // absent, or not ours to delete
  std::error_code ec;
  fs::remove_all(*dir, ec);
}

std::uint64_t recordings_generation() { return generation_counter().load(); }

std::expected<void, base::Error> save_recording(const RecordedAudio& audio, std::string_view id,
                                                std::uint64_t generation) {
  std::string encoded;
  const std::string* bytes = audio.bytes.get();
  static const std::string empty;
  // A null buffer is treated as empty, so nothing below has to test the pointer.
  if (bytes == nullptr) bytes = &empty;
  // Encoding needs no shared state and runs before the lock is taken, so it does not hold up
  // clears and expiry passes.
  if (audio.kind != AudioKind::Ogg) {
    auto ogg = talvo_audio::encode::encode_wav_to_ogg_opus(*bytes);
    if (!ogg) return std::unexpected(ogg.error());
    encoded = std::move(*ogg);
    bytes = &encoded;
  }

  std::lock_guard lock(folder_lock());
  // This must be compared with the lock held; otherwise a clear could slip in between the check
  // and the write. A stale save is dropped on purpose and reports success.
  if (generation_counter().load() != generation) return {};
  auto data = base::app_data_dir();
  if (!data) return std::unexpected(data.error());
  const fs::path dir = *data / "recordings";
  const auto name = recording_file_name(id);
  if (!name) return std::unexpected(base::Error("A recording needs a UUID."));
  if (auto made = create_private_dirs(dir); !made) return made;
  auto folder = open_folder(dir);
  if (!folder) return std::unexpected(folder_error(folder.error()));
  if (auto written = write_new_file(folder->get(), *name, *bytes); !written) return written;
  // The file just written has an age near 0, so this pass leaves it in place.
  expire_in(folder->get(), SystemClock::now());
  return {};
}

std::optional<std::string> read_recording(std::string_view id) {
  const auto name = recording_file_name(id);
  if (!name) return std::nullopt;
  const auto dir = recordings_dir();
  if (!dir) return std::nullopt;
  auto folder = open_folder(*dir);
  if (!folder) return std::nullopt;
  // No lock is taken: once the file is open, a clear or delete that unlinks it does not take the
  // bytes away from this reader. O_NOFOLLOW makes a link under the recording's name fail to open.
  const base::UniqueFd fd(::openat(folder->get(), name->c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
  if (!fd.open()) return std::nullopt;
  struct stat st {};
  if (::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode)) return std::nullopt;
  // An expired file reads as missing although it stays on disk until the next expiry pass.
  if (expired(modified_at(st), SystemClock::now())) return std::nullopt;
  std::string bytes;
  char buffer[65536];
  while (true) {
    const ssize_t n = ::read(fd.get(), buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    // A failed read discards what was gathered, so callers never get part of a recording.
    if (n < 0) return std::nullopt;
    if (n == 0) break;
    bytes.append(buffer, static_cast<std::size_t>(n));
  }
  return bytes;
}

// Works without the folder lock, as the removal is a single unlinkat. A malformed id, an unknown
// data folder and a refused folder all end quietly.
void delete_recording(std::string_view id) {
  const auto name = recording_file_name(id);
  const auto dir = recordings_dir();
  if (!name || !dir) return;
  auto folder = open_folder(*dir);
  if (!folder) return;
  ::unlinkat(folder->get(), name->c_str(), 0);
}

void expire_recordings() {
  std::lock_guard lock(folder_lock());
  const auto dir = recordings_dir();
  if (!dir) return;
  auto folder = open_folder(*dir);
  if (!folder) return;
  expire_in(folder->get(), SystemClock::now());
}

}  // namespace talvo::recordings

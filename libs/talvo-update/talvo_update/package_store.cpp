#include "talvo_update/package_store.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>

#include "base/sha256.h"
#include "base/write_all.h"
#include "json/reader.h"
#include "json/value.h"

namespace talvo_update {
namespace {

constexpr const char* kPackage = "pending.pkg";
constexpr const char* kRecord = "pending.json";

base::Error os_error(const std::string& what) { return base::Error(what + ": " + std::strerror(errno)); }

// Written whole to a temporary sibling, flushed and renamed over the old file.
std::expected<void, base::Error> write_whole(const std::filesystem::path& path, std::string_view bytes) {
  const std::string tmp = path.string() + ".tmp";
  const int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd < 0) return std::unexpected(os_error("could not create " + tmp));
  if (const int code = base::write_all(fd, bytes); code != 0) {
    errno = code;
    auto err = os_error("could not write " + tmp);
    ::close(fd);
    ::unlink(tmp.c_str());
    return std::unexpected(err);
  }
  if (::fsync(fd) != 0 || ::close(fd) != 0) {
    auto err = os_error("could not write " + tmp);
    ::unlink(tmp.c_str());
    return std::unexpected(err);
  }
  if (::rename(tmp.c_str(), path.c_str()) != 0) {
    auto err = os_error("could not replace " + path.string());
    ::unlink(tmp.c_str());
    return std::unexpected(err);
  }
  return {};
}

std::expected<std::string, base::Error> read_bounded(const std::filesystem::path& path, std::uint64_t limit) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::unexpected(base::Error("could not open " + path.string()));
  std::string bytes;
  char buffer[65536];
  while (in) {
    in.read(buffer, sizeof buffer);
    bytes.append(buffer, static_cast<std::size_t>(in.gcount()));
    if (bytes.size() > limit) return std::unexpected(base::Error(path.string() + " is too large"));
  }
  if (in.bad()) return std::unexpected(base::Error("could not read " + path.string()));
  return bytes;
}

}  // namespace

std::optional<DownloadedPackage> find_downloaded(const Installation& installation) {
  auto text = read_bounded(installation.packages() / kRecord, 4096);
  if (!text) return std::nullopt;
  auto value = json::read_document(*text, [](json::Reader& r) { return json::Value::from_json(r); });
  const auto* o = value ? value->as_object() : nullptr;
  if (o == nullptr) return std::nullopt;
  auto text_of = [&](const char* key) -> const std::string* {
    auto it = o->find(key);
    return it == o->end() ? nullptr : it->second.as_string();
  };
  const auto* version = text_of("version");
  const auto* digest = text_of("sha256");
  if (version == nullptr || digest == nullptr || digest->size() != 64) return std::nullopt;
  auto file = installation.packages() / kPackage;
  std::error_code ec;
  if (!std::filesystem::is_regular_file(file, ec)) return std::nullopt;
  return DownloadedPackage{*version, *digest, file};
}

std::expected<DownloadedPackage, base::Error> store_package(const Installation& installation, const Release& release,
                                                            std::string_view bytes) {
  if (bytes.size() != release.size || base::sha256_hex(bytes) != release.sha256) {
    return std::unexpected(base::Error::of(DigestMismatch{}));
  }
  std::error_code ec;
  std::filesystem::create_directories(installation.packages(), ec);
  if (ec) return std::unexpected(base::Error("could not create " + installation.packages().string() + ": " + ec.message()));
  // The old pair goes first and the record is written last, so a package is never
  // paired with another's digest: an interrupted store leaves no waiting package.
  remove_downloaded(installation);
  auto file = installation.packages() / kPackage;
  if (auto w = write_whole(file, bytes); !w) return std::unexpected(w.error());
  json::Value::Object record{{"sha256", release.sha256}, {"version", release.version.text()}};
  std::string text;
  json::Value(std::move(record)).to_json(text);
  if (auto w = write_whole(installation.packages() / kRecord, text); !w) {
    std::filesystem::remove(file, ec);
    return std::unexpected(w.error());
  }
  return DownloadedPackage{release.version.text(), release.sha256, file};
}

std::expected<std::string, base::Error> read_verified(const DownloadedPackage& package) {
  auto bytes = read_bounded(package.file, kMaxPackageBytes);
  if (!bytes) return std::unexpected(bytes.error());
  if (base::sha256_hex(*bytes) != package.sha256) return std::unexpected(base::Error::of(DigestMismatch{}));
  return bytes;
}

void remove_downloaded(const Installation& installation) {
  std::error_code ec;
  std::filesystem::remove(installation.packages() / kRecord, ec);
  std::filesystem::remove(installation.packages() / kPackage, ec);
}

}  // namespace talvo_update

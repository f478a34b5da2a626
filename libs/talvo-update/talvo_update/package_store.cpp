/*
 * Keeps one waiting package as a pair of fixed files in which the record decides: without a
 * readable record the package file is ignored. store_package checks the bytes and writes both
 * files, find_downloaded turns them back into a DownloadedPackage without hashing anything, and
 * read_verified does the hashing once the bytes are needed. A caller that wants the contents goes
 * through find_downloaded and then read_verified.
 */
#include "talvo_update/package_store.h"

#include <fstream>

#include "base/file_replacement.h"
#include "base/sha256.h"
#include "json/reader.h"
#include "json/value.h"

namespace talvo_update {
namespace {

constexpr const char* kPackage = "pending.pkg";
constexpr const char* kRecord = "pending.json";

base::Error write_error(const std::filesystem::path& path, const base::Error& cause) {
  return base::Error("could not write " + path.string() + ": " + cause.message());
}

// The size is tested after each chunk, so at most one buffer is held beyond the limit. A file of
// exactly `limit` bytes still passes.
std::expected<std::string, base::Error> read_bounded(const std::filesystem::path& path, std::uint64_t limit) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::unexpected(base::Error("could not open " + path.string()));
  std::string bytes;
  char buffer[65536];
  while (in) {
    in.read(buffer, sizeof buffer);
    // The last read usually hits the end and fails the stream, yet gcount() still tells how many
    // bytes arrived, so they are appended before the state is tested again.
    bytes.append(buffer, static_cast<std::size_t>(in.gcount()));
    if (bytes.size() > limit) return std::unexpected(base::Error(path.string() + " is too large"));
  }
  // Reaching the end sets only the eof and fail bits; bad() singles out a real read error.
  if (in.bad()) return std::unexpected(base::Error("could not read " + path.string()));
  return bytes;
}

}  // namespace

// Every failure here, from a missing record to a malformed one, gives the same empty result. Of
// the digest only the length is checked, 64 hex characters for SHA-256; it is not compared with
// the file.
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
  // The cheap size comparison comes first, so bytes of the wrong length are refused without being
  // hashed.
  if (bytes.size() != release.size || base::sha256_hex(bytes) != release.sha256) {
    return std::unexpected(base::Error::of(DigestMismatch{}));
  }
  std::error_code ec;
  std::filesystem::create_directories(installation.packages(), ec);
  if (ec) return std::unexpected(base::Error("could not create " + installation.packages().string() + ": " + ec.message()));
  // The new package is written whole beside the old one before anything else
  // changes, so a full disk leaves the earlier waiting package as it was. Then
  // the old record goes and the new one is written last, so a package is never
  // paired with another's digest: an interruption after that point leaves no
  // waiting package.
  const auto file = installation.packages() / kPackage;
  const auto record_file = installation.packages() / kRecord;
  auto package = base::FileReplacement::begin(file, 0600);
  if (!package) return std::unexpected(write_error(file, package.error()));
  if (auto w = package->write(bytes); !w) return std::unexpected(write_error(file, w.error()));
  // Removing a record that does not exist leaves `ec` clear, so the first store passes; only a
  // real failure stops it.
  if (std::filesystem::remove(record_file, ec); ec) {
    return std::unexpected(base::Error("could not remove " + record_file.string() + ": " + ec.message()));
  }
  if (auto w = package->commit(); !w) {
    // The old record is already gone, so a package file left here would belong to nothing.
    std::filesystem::remove(file, ec);
    return std::unexpected(write_error(file, w.error()));
  }
  json::Value::Object record{{"sha256", release.sha256}, {"version", release.version.text()}};
  std::string text;
  json::Value(std::move(record)).to_json(text);
  if (auto w = base::replace_file(record_file, text, 0600); !w) {
    // Without its record the new package cannot be found, so it goes too. `ec` is ignored because
    // the write error is the one to report.
    std::filesystem::remove(file, ec);
    return std::unexpected(write_error(record_file, w.error()));
  }
  return DownloadedPackage{release.version.text(), release.sha256, file};
}

// The bytes returned are the very ones that were hashed; the file is not read a second time.
std::expected<std::string, base::Error> read_verified(const DownloadedPackage& package) {
  auto bytes = read_bounded(package.file, kMaxPackageBytes);
  if (!bytes) return std::unexpected(bytes.error());
  if (base::sha256_hex(*bytes) != package.sha256) return std::unexpected(base::Error::of(DigestMismatch{}));
  return bytes;
}

// The record goes first: if only that step happens, find_downloaded already reports nothing.
// Errors are ignored, so calling this with nothing stored is fine.
void remove_downloaded(const Installation& installation) {
  std::error_code ec;
  std::filesystem::remove(installation.packages() / kRecord, ec);
  std::filesystem::remove(installation.packages() / kPackage, ec);
}

}  // namespace talvo_update

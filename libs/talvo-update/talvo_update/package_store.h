#pragma once
// The one downloaded package of an installation, waiting to be applied:
// "packages/pending.pkg" and beside it "packages/pending.json" with the version
// and the SHA-256 digest that the feed gave. A package is stored only after its
// bytes matched that digest, and read back only while they still do.

#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "base/error.h"
#include "talvo_update/feed.h"
#include "talvo_update/installation.h"

namespace talvo_update {

// The error kind of a package whose bytes are not what the feed announced.
struct DigestMismatch {
  std::string message() const { return "the package does not match the SHA-256 digest that the feed gave"; }
};

struct DownloadedPackage {
  std::string version;
  std::string sha256;
  std::filesystem::path file;
};

// None when no package waits (or its record is unreadable).
std::optional<DownloadedPackage> find_downloaded(const Installation& installation);

// Checks `bytes` against the release's size and digest, then stores them as the
// waiting package, replacing an earlier one. Nothing is stored on a mismatch,
// and a package that cannot be written whole leaves the earlier one waiting.
std::expected<DownloadedPackage, base::Error> store_package(const Installation& installation, const Release& release,
                                                            std::string_view bytes);

// The package's bytes, only when they still match its digest.
std::expected<std::string, base::Error> read_verified(const DownloadedPackage& package);

void remove_downloaded(const Installation& installation);

}  // namespace talvo_update

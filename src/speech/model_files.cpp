/*
 * Works out where the model file belongs and whether the file there matches the pin. There are two
 * levels of checking: speech_model_ready compares the size alone, so a damaged file of the right
 * size still passes it, while verify_speech_model goes on to hash the contents. Both read the
 * current pin at the time of the call, so a changed pin takes effect on the next check.
 */
#include "speech/model_files.h"

#include <openssl/evp.h>

#include <array>
#include <cstdio>
#include <memory>
#include <string>
#include <system_error>

#include "base/sha256.h"
#include "base/data_dir.h"
#include "speech/model_pin.h"

namespace talvo::speech {
namespace {

constexpr std::size_t kChunk = 64 * 1024;

std::expected<std::string, base::Error> sha256_hex(const std::filesystem::path& path) {
  std::unique_ptr<std::FILE, decltype(&std::fclose)> file(std::fopen(path.c_str(), "rb"), &std::fclose);
  if (!file) {
    return std::unexpected(base::Error(std::error_code(errno, std::generic_category()).message())
                               .context("could not open " + path.string()));
  }
  std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> ctx(EVP_MD_CTX_new(), &EVP_MD_CTX_free);
  if (!ctx || EVP_DigestInit_ex(ctx.get(), EVP_sha256(), nullptr) != 1) {
    return std::unexpected(base::Error("could not start a SHA-256 digest"));
  }
  std::array<unsigned char, kChunk> buffer;
  while (true) {
    const std::size_t n = std::fread(buffer.data(), 1, buffer.size(), file.get());
    if (n > 0) EVP_DigestUpdate(ctx.get(), buffer.data(), n);
    // A short read means the end or an error, which ferror tells apart. A file of 70000 bytes
    // comes as 65536 and 4464; an exact multiple of the chunk takes one more read of 0.
    if (n < buffer.size()) {
      if (std::ferror(file.get())) {
        return std::unexpected(base::Error(std::error_code(errno, std::generic_category()).message())
                                   .context("could not read " + path.string()));
      }
      break;
    }
  }
  std::array<unsigned char, EVP_MAX_MD_SIZE> digest;
  unsigned int length = 0;
  EVP_DigestFinal_ex(ctx.get(), digest.data(), &length);
  return base::hex_lower(digest.data(), length);
}

}  // namespace

std::expected<std::filesystem::path, base::Error> speech_model_path() {
  auto dir = base::app_data_dir();
  if (!dir) return std::unexpected(dir.error());
  return *dir / "models" / kModelFileName;
}

std::expected<bool, base::Error> verify_speech_model(const std::filesystem::path& path) {
  const ModelSources pin = model_sources();
  std::error_code ec;
  const auto size = std::filesystem::file_size(path, ec);
  // A missing file or a wrong size is a plain no, so the caller can fetch the model; an error is
  // left for a file of the right size that cannot be hashed.
  if (ec || size != pin.size) return false;
  auto digest = sha256_hex(path);
  if (!digest) return std::unexpected(digest.error());
  return *digest == pin.sha256;
}

bool speech_model_ready() {
  auto path = speech_model_path();
  if (!path) return false;
  std::error_code ec;
  const auto size = std::filesystem::file_size(*path, ec);
  return !ec && size == model_sources().size;
}

}  // namespace talvo::speech

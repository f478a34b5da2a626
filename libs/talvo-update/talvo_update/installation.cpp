/*
 * Reads the marker file in a folder and turns it into an Installation, or explains why the folder
 * does not hold one. A missing marker gives the plain "not installed" error, while an unreadable
 * or incomplete one adds its own reason to that message.
 */
#include "talvo_update/installation.h"

#include <fstream>
#include <iterator>

#include "json/reader.h"
#include "json/value.h"
#include "talvo_update/version.h"

namespace talvo_update {

std::expected<Installation, base::Error> Installation::read(const std::filesystem::path& dir) {
  const base::Error not_installed("the application was not installed through the update framework");
  std::ifstream in(dir / kMarkerName, std::ios::binary);
  if (!in) return std::unexpected(not_installed);
  std::string text;
  // The marker is a few dozen bytes; anything large is not ours.
  text.resize(4096);
  // A marker shorter than the buffer makes this read hit the end of the file, which is expected;
  // gcount tells how many bytes arrived, and the text is cut to that.
  in.read(text.data(), static_cast<std::streamsize>(text.size()));
  text.resize(static_cast<std::size_t>(in.gcount()));
  auto value = json::read_document(text, [](json::Reader& r) { return json::Value::from_json(r); });
  const auto* o = value ? value->as_object() : nullptr;
  if (o == nullptr) return std::unexpected(base::Error("the installation marker is unreadable").context(not_installed.message()));
  // Gives null for a missing key or a value that is not a string. The pointers lead into the
  // parsed value, which must stay alive until the strings are copied below.
  auto text_of = [&](const char* key) -> const std::string* {
    auto it = o->find(key);
    return it == o->end() ? nullptr : it->second.as_string();
  };
  const std::string* version = text_of("version");
  const std::string* executable = text_of("executable");
  // The program must be a plain name inside the installation.
  if (version == nullptr || !Version::parse(*version) || executable == nullptr || executable->empty() ||
      executable->find('/') != std::string::npos || *executable == "." || *executable == "..") {
    return std::unexpected(base::Error("the installation marker is incomplete").context(not_installed.message()));
  }
  return Installation{dir, *version, *executable};
}

}  // namespace talvo_update

/*
 * Turns an application name into the path of its JSON file, reads that file whole into an object
 * and writes the whole object back after a change. path() does the reading through file_of() and
 * load(); the changing functions edit that object and hand it to save(), which goes through
 * serialize() and write_through_temporary(). Because the complete object travels, keys unknown to
 * this code survive a save. Reading reports no errors: what can't be read becomes an empty object
 * or a default, while failed writes come back as base::Error.
 */
#include "kelp/playground/prefs.h"

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>
#include <system_error>

#include "base/environment.h"
#include "base/write_all.h"
#include "json/reader.h"
#include "json/writer.h"
#include "kelp/dirs/dirs.h"

namespace kelp::playground::prefs {
namespace {

constexpr float kDefaultSidebar = 200, kDefaultSide = 264;

// Takes an unsigned char because a plain char may be signed: bytes from 0x80 up would then be
// negative and pass the c < 0x20 test.
bool is_control(unsigned char c) { return c < 0x20 || c == 0x7f; }

// U+0080 to U+009F, written as C2 80 to C2 9F.
bool is_c1_at(std::string_view s, std::size_t i) {
  // The bound on i + 1 keeps a lone C2 at the end of the text from reading past it.
  return i + 1 < s.size() && static_cast<unsigned char>(s[i]) == 0xc2 && static_cast<unsigned char>(s[i + 1]) >= 0x80 &&
         static_cast<unsigned char>(s[i + 1]) <= 0x9f;
}

bool is_blank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }

std::string_view trim(std::string_view s) {
  while (!s.empty() && is_blank(s.front())) s.remove_prefix(1);
  while (!s.empty() && is_blank(s.back())) s.remove_suffix(1);
  return s;
}

void indent(std::string& out, std::size_t level) { out.append(level * 2, ' '); }

// The caller has already placed the start of the value, so only the inner lines and the closing
// bracket are indented here. Scalars fall through to the compact writer at the end.
void write_pretty(std::string& out, const json::Value& v, std::size_t level) {
  if (const json::Value::Object* o = v.as_object()) {
    if (o->empty()) {
      out += "{}";
      return;
    }
    out += "{\n";
    std::size_t n = 0;
    for (const auto& [key, value] : *o) {
      indent(out, level + 1);
      json::write_string(out, key);
      out += ": ";
      write_pretty(out, value, level + 1);
      // n goes up before the comparison: of two members the first sees 1 < 2 and gets a comma, the
      // second sees 2 < 2 and gets none.
      out += ++n < o->size() ? ",\n" : "\n";
    }
    indent(out, level);
    out += '}';
    return;
  }
  if (const json::Value::Array* a = v.as_array()) {
    if (a->empty()) {
      out += "[]";
      return;
    }
    out += "[\n";
    for (std::size_t i = 0; i < a->size(); ++i) {
      indent(out, level + 1);
      write_pretty(out, (*a)[i], level + 1);
      out += i + 1 < a->size() ? ",\n" : "\n";
    }
    indent(out, level);
    out += ']';
    return;
  }
  v.to_json(out);
}

// An empty file gives an empty string; nullopt means the file could not be opened or failed while
// being read.
std::optional<std::string> read_file(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) return std::nullopt;
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad()) return std::nullopt;
  return bytes;
}

std::optional<json::Value::Object> parse_object(std::string_view bytes) {
  auto value = json::read_document(bytes, [](json::Reader& r) { return json::Value::from_json(r); });
  if (!value || value->as_object() == nullptr) return std::nullopt;
  return *value->as_object();
}

// Moved aside, or copied when the move fails; errors of both are ignored.
void set_aside(const std::filesystem::path& file, std::string_view bytes) {
  std::filesystem::path bad = file;
  // Appends to the full name, so prefs.json becomes prefs.json.bad rather than prefs.bad.
  bad += ".bad";
  std::error_code ec;
  std::filesystem::rename(file, bad, ec);
  if (!ec) return;
  // After this fallback the original is still in place, and the next save replaces it.
  std::ofstream out(bad, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

base::Error io_error(std::string_view what, const std::filesystem::path& p, int code) {
  return base::Error(std::string(what) + " " + p.string() + ": " + std::strerror(code));
}

// Together with the process id this keeps temporary names apart: process 412 uses
// prefs.json.412.0.tmp, then prefs.json.412.1.tmp.
std::atomic<std::uint64_t> g_save_counter{0};

// The temporary lies in the same folder as the file, since rename() can't cross file systems.
// Readers therefore see either the old content or the new, and any failure before the rename
// leaves the old file untouched.
std::expected<void, base::Error> write_through_temporary(const std::filesystem::path& file, std::string_view bytes) {
  std::filesystem::path temporary = file;
  temporary += "." + std::to_string(::getpid()) + "." + std::to_string(g_save_counter++) + ".tmp";
  const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (fd < 0) return std::unexpected(io_error("could not create", temporary, errno));
  int code = base::write_all(fd, bytes);
  // Synced before the rename, so that the final name does not come to point at data that has not
  // reached the disk.
  if (code == 0 && ::fsync(fd) != 0) code = errno;
  // close() runs whatever happened before, but its error counts only when no earlier one is held:
  // the first failure is the one reported.
  if (::close(fd) != 0 && code == 0) code = errno;
  if (code == 0 && ::rename(temporary.c_str(), file.c_str()) != 0) code = errno;
  if (code == 0) return {};
  ::unlink(temporary.c_str());
  // Uses the saved code because unlink() may have changed errno.
  return std::unexpected(io_error("could not write", file, code));
}

// A width near its default is not stored.
std::expected<void, base::Error> store_width(std::string_view name, std::string_view key, float width, float fallback) {
  Prefs p = path(name);
  // With a default of 200, a width of 200.3 removes the key, while 200.5 is stored because the
  // bound is strict. NaN and infinity fail this comparison too and go on to set_f32().
  if (std::fabs(width - fallback) < 0.5f) return remove(p, key);
  return set_f32(p, key, width);
}

}  // namespace

std::string folder_name(std::string_view name) {
  name = trim(name);
  std::string out;
  for (std::size_t i = 0; i < name.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(name[i]);
    // Tested before the single-byte cases because the character takes two bytes; the extra ++i
    // makes them one underscore instead of two.
    if (is_c1_at(name, i)) {
      out.push_back('_');
      ++i;
    } else if (is_control(c) || std::string_view("\"*/:<>?\\|").find(static_cast<char>(c)) != std::string_view::npos) {
      out.push_back('_');
    } else {
      out.push_back(static_cast<char>(c));
    }
  }
  while (!out.empty() && (is_blank(out.back()) || out.back() == '.')) out.pop_back();
  // Names such as "." and ".." have been stripped to nothing by now and become "app". With '/'
  // replaced as well, the result is a single path component below the chosen folder.
  return out.empty() ? "app" : out;
}

std::optional<std::filesystem::path> file_of(std::string_view name) {
  std::optional<std::filesystem::path> folder;
  // A variable that is set but empty counts as unset.
  if (const auto dir = base::environment_variable("KELP_PREFS_DIR"); dir && !dir->empty()) {
    folder = std::filesystem::path(*dir);
  } else if (const std::optional<kelp::dirs::AppDirs> dirs = kelp::dirs::resolve()) {
    folder = dirs->config;
  }
  if (!folder) return std::nullopt;
  return *folder / folder_name(name) / "prefs.json";
}

Prefs path(std::string_view name) {
  Prefs p{.path = file_of(name), .values = {}};
  if (p.path) p.values = load(*p.path);
  return p;
}

json::Value::Object load(const std::filesystem::path& file) {
  const std::optional<std::string> bytes = read_file(file);
  // An unreadable file is not set aside; it just counts as having no preferences.
  if (!bytes) return {};
  if (std::optional<json::Value::Object> values = parse_object(*bytes)) return std::move(*values);
  // Without this the next save would overwrite content the user might still want to repair.
  set_aside(file, *bytes);
  return {};
}

std::string serialize(const json::Value::Object& values) {
  std::string out;
  write_pretty(out, json::Value(values), 0);
  return out;
}

std::expected<void, base::Error> save(const Prefs& prefs) {
  // Having no place to store preferences counts as success, so callers see no error.
  if (!prefs.path) return {};
  const std::string bytes = serialize(prefs.values);
  std::error_code ec;
  std::filesystem::create_directories(prefs.path->parent_path(), ec);
  if (ec) return std::unexpected(base::Error("could not create " + prefs.path->parent_path().string() + ": " + ec.message()));
  return write_through_temporary(*prefs.path, bytes);
}

std::optional<float> get_f32(const Prefs& prefs, std::string_view key) {
  const auto at = prefs.values.find(std::string(key));
  if (at == prefs.values.end()) return std::nullopt;
  // Each kind of number straight to its nearest f32: through a double a
  // large integer would be rounded twice.
  if (const std::uint64_t* u = at->second.as_u64()) return static_cast<float>(*u);
  if (const std::int64_t* i = at->second.as_i64()) return static_cast<float>(*i);
  const std::optional<double> n = at->second.as_f64();
  // Text, booleans, null and containers end here, which makes callers use their default.
  if (!n) return std::nullopt;
  return static_cast<float>(*n);
}

std::expected<void, base::Error> set_f32(Prefs& prefs, std::string_view key, float value) {
  // JSON has no infinity or NaN, hence null. The object in memory keeps the new value even if the
  // save fails.
  prefs.values[std::string(key)] = std::isfinite(value) ? json::Value(static_cast<double>(value)) : json::Value(nullptr);
  return save(prefs);
}

std::expected<void, base::Error> remove(Prefs& prefs, std::string_view key) {
  // A key that is absent causes no write, so the file is not even created for it.
  if (prefs.values.erase(std::string(key)) == 0) return {};
  return save(prefs);
}

std::pair<float, float> sidebar_widths(std::string_view name) {
  const Prefs p = path(name);
  return {get_f32(p, kSidebarKey).value_or(kDefaultSidebar), get_f32(p, kSideKey).value_or(kDefaultSide)};
}

std::expected<void, base::Error> save_sidebar_widths(std::string_view name, float sidebar, float side) {
  // Each call opens the file afresh, so the second sees what the first wrote. Both are tried even
  // if the first fails, and the first error is the one returned.
  auto first = store_width(name, kSidebarKey, sidebar, kDefaultSidebar);
  auto second = store_width(name, kSideKey, side, kDefaultSide);
  if (!first) return first;
  return second;
}

std::vector<std::string> stored_groups(std::string_view name) {
  const Prefs p = path(name);
  const auto at = p.values.find(std::string(kGroupsKey));
  const json::Value::Array* list = at != p.values.end() ? at->second.as_array() : nullptr;
  std::vector<std::string> groups;
  if (list == nullptr) return groups;
  for (const json::Value& entry : *list) {
    // Entries that are not text are skipped one by one: ["a", 1, null, "b"] gives "a" and "b".
    if (const std::string* text = entry.as_string()) groups.push_back(*text);
  }
  return groups;
}

std::expected<void, base::Error> save_groups(std::string_view name, const std::vector<std::string>& groups) {
  Prefs p = path(name);
  if (groups.empty()) return remove(p, kGroupsKey);
  json::Value::Array list;
  for (const std::string& g : groups) list.emplace_back(g);
  p.values[std::string(kGroupsKey)] = json::Value(std::move(list));
  return save(p);
}

}  // namespace kelp::playground::prefs

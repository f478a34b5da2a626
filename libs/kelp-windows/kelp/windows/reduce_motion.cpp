/*
 * Decides whether animations should be reduced by asking KDE's configuration first and GNOME's
 * setting second. desktop_reduce_motion takes the environment as a value, searches kdeglobals in
 * the configuration folder when the desktop list names KDE, and calls the gnome function when that
 * gives no answer. GIO is loaded with dlopen, so it need not be installed, and its library handle
 * is the one thing kept between queries.
 */
#include "kelp/windows/reduce_motion.h"

#include <dlfcn.h>

#include <charconv>
#include <cstdlib>
#include <fstream>
#include <sstream>


namespace kelp::windows::appearance {
namespace {

std::optional<std::string> env_var(const char* name) {
  // The text is copied because the pointer from getenv may stop being valid when the environment
  // is changed.
  const char* v = std::getenv(name);
  if (v == nullptr) return std::nullopt;
  return std::string(v);
}

std::string_view trim(std::string_view s) {
  const auto first = s.find_first_not_of(" \t\r\n\f\v");
  if (first == std::string_view::npos) return {};
  const auto last = s.find_last_not_of(" \t\r\n\f\v");
  return s.substr(first, last - first + 1);
}

// from_chars takes no leading plus, so one is removed. The number has to fill the whole text:
// "0.5x" stops at the "x" and gives nothing, as does an empty text.
std::optional<double> decimal(std::string_view text) {
  if (text.starts_with('+')) text.remove_prefix(1);
  double value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size() || text.empty()) return std::nullopt;
  return value;
}

void* gio_library() {
  // Opened once; a missing library is never looked for again.
  static void* const handle = dlopen("libgio-2.0.so.0", RTLD_LAZY);
  return handle;
}

// F is a plain function type that has to match the C signature of the named function; the cast
// checks nothing. A missing symbol comes back null.
template <class F>
F* symbol(void* library, const char* name) {
  return reinterpret_cast<F*>(dlsym(library, name));
}

}  // namespace

MotionEnv motion_env() {
  return {.current_desktop = env_var("XDG_CURRENT_DESKTOP"), .config_home = env_var("XDG_CONFIG_HOME"),
          .home = env_var("HOME")};
}

bool is_kde(std::string_view current_desktop) {
  std::size_t start = 0;
  // With "gnome:" start takes the values 0 and 6, and 7 ends the loop. A missing colon makes find
  // return npos, which min turns into the end of the text.
  while (start <= current_desktop.size()) {
    const std::size_t end = std::min(current_desktop.find(':', start), current_desktop.size());
    const std::string_view part = current_desktop.substr(start, end - start);
    // Setting bit 0x20 turns an ASCII capital into its small letter, 'K' (0x4B) into 'k' (0x6B).
    // The size check keeps "kdevelop" out.
    if (part.size() == 3 && (part[0] | 0x20) == 'k' && (part[1] | 0x20) == 'd' && (part[2] | 0x20) == 'e') return true;
    start = end + 1;
  }
  return false;
}

std::optional<std::filesystem::path> config_folder(const MotionEnv& env) {
  if (env.config_home) return std::filesystem::path(*env.config_home);
  if (env.home) return std::filesystem::path(*env.home) / ".config";
  return std::nullopt;
}

std::optional<bool> kde_reduce_motion(std::string_view kdeglobals) {
  std::size_t start = 0;
  while (start < kdeglobals.size()) {
    const std::size_t end = std::min(kdeglobals.find('\n', start), kdeglobals.size());
    const std::string_view line = trim(kdeglobals.substr(start, end - start));
    // Moved on before the checks, so that a continue goes to the next line instead of reading this
    // one again.
    start = end + 1;
    const std::size_t equals = line.find('=');
    if (equals == std::string_view::npos) continue;
    if (trim(line.substr(0, equals)) != "AnimationDurationFactor") continue;
    // A value that is no number, such as "slow", leaves the search running, while 0.5 ends it with
    // false.
    if (const auto factor = decimal(trim(line.substr(equals + 1)))) return *factor == 0.0;
  }
  return std::nullopt;
}

bool gnome_reduce_motion() {
  void* gio = gio_library();
  if (gio == nullptr) return false;
  auto* get_default = symbol<void*()>(gio, "g_settings_schema_source_get_default");
  auto* lookup = symbol<void*(void*, const char*, int)>(gio, "g_settings_schema_source_lookup");
  auto* has_key = symbol<int(void*, const char*)>(gio, "g_settings_schema_has_key");
  auto* new_full = symbol<void*(void*, void*, const char*)>(gio, "g_settings_new_full");
  auto* get_boolean = symbol<int(void*, const char*)>(gio, "g_settings_get_boolean");
  auto* schema_unref = symbol<void(void*)>(gio, "g_settings_schema_unref");
  auto* object_unref = symbol<void(void*)>(gio, "g_object_unref");
  if (!get_default || !lookup || !has_key || !new_full || !get_boolean || !schema_unref || !object_unref) return false;
  void* source = get_default();
  if (source == nullptr) return false;
  // The 1 makes the lookup search parent sources too. Schema and key are checked first because
  // GSettings ends the process when asked for one that does not exist.
  void* schema = lookup(source, "org.gnome.desktop.interface", 1);
  if (schema == nullptr) return false;
  if (has_key(schema, "enable-animations") == 0) {
    schema_unref(schema);
    return false;
  }
  void* settings = new_full(schema, nullptr, nullptr);
  // The settings object holds its own reference to the schema, so this one is given back here,
  // before the null check can return.
  schema_unref(schema);
  if (settings == nullptr) return false;
  const bool reduced = get_boolean(settings, "enable-animations") == 0;
  object_unref(settings);
  return reduced;
}

bool desktop_reduce_motion(const MotionEnv& env, const std::function<bool()>& gnome) {
  if (env.current_desktop && is_kde(*env.current_desktop)) {
    if (const auto folder = config_folder(env)) {
      std::ifstream file(*folder / "kdeglobals", std::ios::binary);
      if (file) {
        std::ostringstream text;
        text << file.rdbuf();
        if (const auto answer = kde_reduce_motion(text.str())) return *answer;
      }
    }
  }
  // Reached on other desktops, and on KDE when the folder, the file or a numeric factor is
  // missing.
  return gnome();
}

bool desktop_reduce_motion() { return desktop_reduce_motion(motion_env()); }

}  // namespace kelp::windows::appearance

/*
 * Finds the font files of the machine and registers the wanted ones with a collection. One way
 * goes through discover(), which walks the font folders, adds what `fc-list` prints and is then
 * searched by key pattern; the other asks the loaded fontconfig configuration for the files of a
 * named family. Both end in register_files, whose LoadedFiles map belongs to the caller and has to
 * stay with one collection, as it records what that collection was given. The discovered list and
 * the monospace answer are computed once and kept for the process, so fonts installed later do not
 * appear in them.
 */
#include "kelp/text/fonts.h"

#include <dirent.h>
#include <fontconfig/fontconfig.h>
#include <sys/stat.h>
#include <unicode/locid.h>
#include <unicode/unistr.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <mutex>
#include <system_error>
#include <unordered_set>

#include "base/run_program.h"
#include "base/thread_name.h"
#include "base/utf8.h"

namespace kelp::text::fonts {
namespace {

// Both helper programs are held to a limit so that a hung one cannot stall the first layout.
constexpr std::chrono::milliseconds program_limit{5000};

// The system's font configuration, loaded once for the process: its parse and the font
// list it builds take milliseconds, which every UI thread paid again while each kept its
// own. Queries on a loaded configuration are safe from several threads. It is released
// as the process ends, once the threads that draw text have been joined.
struct SystemConfig {
  // Null when fontconfig cannot load; the destructor and system_family_files both check for it.
  FcConfig* config = FcInitLoadConfigAndFonts();
  SystemConfig() = default;
  SystemConfig(const SystemConfig&) = delete;
  SystemConfig& operator=(const SystemConfig&) = delete;
  ~SystemConfig() {
    if (config) FcConfigDestroy(config);
  }
};

FcConfig* system_config() {
  // Initialised by the first caller, while other threads that arrive meanwhile wait for it. This
  // is what lets DiscoveryAhead load it early without a lock.
  static const SystemConfig system;
  return system.config;
}

std::string join(const std::string& a, std::string_view b) {
  // An empty `a` gives `b` alone, not "/b", and a slash at the end of `a` is not doubled.
  if (a.empty() || a.back() == '/') return a + std::string(b);
  return a + "/" + std::string(b);
}

bool ends_with(std::string_view s, std::string_view suffix) {
  return s.size() >= suffix.size() && s.substr(s.size() - suffix.size()) == suffix;
}

// Component-wise bytewise comparison of paths.
bool path_less(std::string_view a, std::string_view b) {
  // Slashes end a component instead of being compared. As plain strings "/a-x/f" sorts before
  // "/a/f", because '-' is below '/'; here "a" is compared with "a-x" and "/a/f" comes first.
  // Repeated slashes make no difference.
  std::size_t i = 0, j = 0;
  while (true) {
    while (i < a.size() && a[i] == '/') ++i;
    while (j < b.size() && b[j] == '/') ++j;
    // When one path runs out, it is less only if the other still has components; two equal paths
    // give false both ways, as a sort requires.
    if (i >= a.size() || j >= b.size()) return i >= a.size() && j < b.size();
    std::size_t ie = a.find('/', i), je = b.find('/', j);
    if (ie == std::string_view::npos) ie = a.size();
    if (je == std::string_view::npos) je = b.size();
    std::string_view ca = a.substr(i, ie - i), cb = b.substr(j, je - j);
    if (ca != cb) return ca < cb;
    i = ie;
    j = je;
  }
}

}  // namespace

std::optional<std::string> font_key(std::string_view path) {
  std::size_t slash = path.rfind('/');
  std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
  // A path that ends in a slash has no file name and so no key.
  if (name.empty() || name == "." || name == "..") return std::nullopt;
  icu::UnicodeString u = icu::UnicodeString::fromUTF8(icu::StringPiece(name.data(), static_cast<std::int32_t>(name.size())));
  // The root locale keeps keys the same whatever the user's language; under Turkish rules 'I'
  // would not become 'i' and the patterns would miss.
  u.toLower(icu::Locale::getRoot());
  std::string lower;
  u.toUTF8String(lower);
  if (lower.size() < 4) return std::nullopt;
  if (!(ends_with(lower, ".ttf") || ends_with(lower, ".otf") || ends_with(lower, ".ttc") ||
        ends_with(lower, ".otc"))) {
    return std::nullopt;
  }
  // Removing spaces and dots lets one pattern match several spellings: "DejaVu Sans Mono.ttf"
  // becomes "dejavusansmonottf", which contains "dejavusansmono". Hyphens stay, and the extension
  // remains as the last letters.
  std::erase_if(lower, [](char c) { return c == ' ' || c == '.'; });
  return lower;
}

std::vector<std::string> discovery_roots(const char* home, const char* xdg_data_home,
                                         const char* xdg_data_dirs) {
  std::vector<std::string> roots;
  // An empty variable counts as unset. With only `home` = "/home/u" the roots are
  // /home/u/.local/share/fonts, /home/u/.fonts, /usr/local/share/fonts and /usr/share/fonts.
  if (xdg_data_home && *xdg_data_home) {
    roots.push_back(join(xdg_data_home, "fonts"));
  } else if (home) {
    roots.push_back(join(join(home, ".local/share"), "fonts"));
  }
  if (home) roots.push_back(join(home, ".fonts"));
  std::string dirs = xdg_data_dirs && *xdg_data_dirs ? xdg_data_dirs : "";
  if (dirs.empty() || !base::is_valid_utf8(dirs)) dirs = "/usr/local/share:/usr/share";
  std::size_t start = 0;
  while (start <= dirs.size()) {
    std::size_t colon = dirs.find(':', start);
    if (colon == std::string::npos) colon = dirs.size();
    // Empty entries are skipped: "/a::/b" gives /a/fonts and /b/fonts.
    if (colon > start) roots.push_back(join(dirs.substr(start, colon - start), "fonts"));
    start = colon + 1;
  }
  return roots;
}

std::vector<FontFile> discover_in(const std::vector<std::string>& roots, std::string_view listed) {
  std::vector<FontFile> found;
  std::unordered_set<std::string> seen, visited;
  std::vector<std::string> stack(roots.begin(), roots.end());
  while (!stack.empty()) {
    std::string dir = std::move(stack.back());
    stack.pop_back();
    // Bounds the walk. Links to folders are followed, so a link back to a parent yields ever
    // longer paths that `visited` takes for new ones. Past the limit the remaining stack is
    // emptied without reading.
    if (visited.size() > 4096) continue;
    if (!visited.insert(dir).second) continue;
    DIR* d = opendir(dir.c_str());
    if (!d) continue;
    while (dirent* e = readdir(d)) {
      std::string_view name = e->d_name;
      if (name == "." || name == "..") continue;
      std::string path = join(dir, name);
      struct stat st;
      if (stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) {
        stack.push_back(path);
        continue;
      }
      // `seen` holds whole paths, so fonts of the same file name in different folders are all
      // kept.
      if (auto key = font_key(path); key && seen.insert(path).second) found.push_back({*key, path});
    }
    closedir(d);
  }
  std::string text;
  // The trip through UTF-16 replaces malformed bytes, so the text split below is valid UTF-8.
  icu::UnicodeString::fromUTF8(icu::StringPiece(listed.data(), static_cast<std::int32_t>(listed.size()))).toUTF8String(text);
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t nl = text.find('\n', start);
    if (nl == std::string::npos) nl = text.size();
    std::string line = text.substr(start, nl - start);
    if (!line.empty() && line.back() == '\r' && nl < text.size()) line.pop_back();
    // `fc-list` prints a line for each face, so a collection file repeats; `seen` drops the
    // repeats along with the files the walk already found.
    if (auto key = font_key(line); key && seen.insert(line).second) found.push_back({*key, line});
    start = nl + 1;
  }
  return found;
}

const std::vector<FontFile>& discover() {
  static const std::vector<FontFile> files = [] {
    auto roots = discovery_roots(std::getenv("HOME"), std::getenv("XDG_DATA_HOME"), std::getenv("XDG_DATA_DIRS"));
    auto listed = base::run_program({.argv = {"fc-list", "--format=%{file}\n"},
                                     .deadline = std::chrono::steady_clock::now() + program_limit});
    // When `fc-list` fails or runs out of time, the walk alone makes the list.
    return discover_in(roots, listed ? std::string_view(listed->out) : std::string_view());
  }();
  return files;
}

DiscoveryAhead::DiscoveryAhead() {
  try {
    // The result is thrown away here: the call fills the static inside discover(), which later
    // lookups read. If the second thread cannot start, this one still runs and is joined as usual.
    thread_ = std::jthread([] {
      base::name_this_thread("kelp-fonts");
      (void)discover();
    });
    // The first text context looks its families up in the configuration before it needs
    // the discovered files: loaded beside the discovery, not after it.
    config_ = std::jthread([] {
      base::name_this_thread("kelp-fontconfig");
      (void)system_config();
    });
  } catch (const std::system_error&) {
    // The first lookup discovers, or loads the configuration, instead.
  }
}

std::vector<std::string> files_matching_in(const std::vector<FontFile>& files,
                                           const std::vector<std::string>& patterns) {
  std::vector<std::pair<std::size_t, const std::string*>> hits;
  for (const auto& f : files) {
    for (std::size_t p = 0; p < patterns.size(); ++p) {
      // Only the first matching pattern counts, so a file is listed once. The pattern's position
      // is its rank: a "liberationmono" file comes after every "dejavusansmono" file, whatever
      // their paths.
      if (f.key.find(patterns[p]) != std::string::npos) {
        hits.emplace_back(p, &f.path);
        break;
      }
    }
  }
  std::stable_sort(hits.begin(), hits.end(), [](const auto& a, const auto& b) {
    if (a.first != b.first) return a.first < b.first;
    return path_less(*a.second, *b.second);
  });
  std::vector<std::string> out;
  for (const auto& h : hits) out.push_back(*h.second);
  return out;
}

std::vector<std::string> files_matching(const std::vector<std::string>& patterns) {
  return files_matching_in(discover(), patterns);
}

std::optional<MonospaceAnswer> parse_monospace_answer(std::string_view output) {
  if (!base::is_valid_utf8(output)) return std::nullopt;
  std::size_t nl = output.find('\n');
  // The family is the first line and the file is what follows, so an answer without a line break
  // has no file and is refused.
  if (nl == std::string_view::npos) return std::nullopt;
  std::string family(output.substr(0, nl));
  icu::UnicodeString file = icu::UnicodeString::fromUTF8(std::string(output.substr(nl + 1)));
  file.trim();  // Unicode white space at both ends
  std::string path;
  file.toUTF8String(path);
  if (family.empty() || path.empty()) return std::nullopt;
  return MonospaceAnswer{family, path};
}

const std::optional<MonospaceAnswer>& monospace_family() {
  static const std::optional<MonospaceAnswer> answer = []() -> std::optional<MonospaceAnswer> {
    auto out = base::run_program({.argv = {"fc-match", "--format=%{family[0]}\n%{file}", "monospace"},
                                  .deadline = std::chrono::steady_clock::now() + program_limit});
    if (!out) return std::nullopt;
    return parse_monospace_answer(out->out);
  }();
  return answer;
}

std::vector<FamilyId> register_files(FontCollection& collection, LoadedFiles& loaded,
                                     const std::vector<std::string>& paths) {
  std::vector<FamilyId> out;
  for (const auto& path : paths) {
    auto it = loaded.find(path);
    if (it == loaded.end()) {
      auto added = collection.register_file(path);
      std::sort(added.begin(), added.end());
      // A path that added no families is stored too, with an empty list, so it is not tried again.
      it = loaded.emplace(path, std::move(added)).first;
    }
    // Paths loaded earlier contribute their families as well, so the result covers all of `paths`,
    // not just what is new. If A gives {3, 5} and B gives {5, 7}, then {A, B} returns {3, 5, 7}.
    for (FamilyId id : it->second) {
      if (std::find(out.begin(), out.end(), id) == out.end()) out.push_back(id);
    }
  }
  return out;
}

std::vector<std::string> monospace_families(FontCollection& collection, LoadedFiles& loaded) {
  std::vector<std::string> names;
  if (const auto& answer = monospace_family()) {
    // The system's own choice goes first in the list, so it is preferred over the built-in names.
    register_files(collection, loaded, {answer->file});
    names.push_back(answer->family);
  }
  register_files(collection, loaded, files_matching(monospace_patterns));
  for (const auto& n : monospace_names) {
    if (std::find(names.begin(), names.end(), n) == names.end()) names.push_back(n);
  }
  // Has to follow both registrations, as a name resolves only once its files are in the
  // collection.
  std::erase_if(names, [&](const std::string& n) { return !collection.find_family(n); });
  return names;
}

std::vector<std::string> system_family_files(std::string_view family) {
  FcConfig* const config = system_config();
  std::vector<std::string> out;
  if (!config) return out;
  std::string name(family);
  FcPattern* pattern = FcPatternCreate();
  FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(name.c_str()));
  FcObjectSet* os = FcObjectSetBuild(FC_FILE, FC_INDEX, nullptr);
  FcFontSet* set = FcFontList(config, pattern, os);
  if (set) {
    for (int i = 0; i < set->nfont; ++i) {
      FcChar8* file = nullptr;
      // `file` points into the pattern, which the font set owns, so the path is copied before the
      // set is destroyed. Several faces of one file give the same path, kept once.
      if (FcPatternGetString(set->fonts[i], FC_FILE, 0, &file) == FcResultMatch) {
        std::string path(reinterpret_cast<const char*>(file));
        if (std::find(out.begin(), out.end(), path) == out.end()) out.push_back(path);
      }
    }
    FcFontSetDestroy(set);
  }
  FcObjectSetDestroy(os);
  FcPatternDestroy(pattern);
  std::sort(out.begin(), out.end());
  return out;
}

bool register_named_families(FontCollection& collection, LoadedFiles& loaded,
                             std::set<std::string>& tried, std::string_view families) {
  std::vector<std::string> names;
  // Only text with a comma is treated as a list. A single name is taken as it stands, with no
  // trimming, unquoting or check against the generic names.
  if (families.find(',') != std::string_view::npos) {
    std::size_t start = 0;
    while (start <= families.size()) {
      std::size_t comma = families.find(',', start);
      if (comma == std::string_view::npos) comma = families.size();
      std::string part(families.substr(start, comma - start));
      auto b = part.find_first_not_of(" \t"), e = part.find_last_not_of(" \t");
      part = b == std::string::npos ? "" : part.substr(b, e - b + 1);
      // Quotes mark a real family name, so a quoted "monospace" is kept while a bare one is
      // dropped as generic. The list `"Fira Code", monospace` leaves just Fira Code.
      if (part.size() >= 2 && (part.front() == '"' || part.front() == '\'') && part.back() == part.front()) {
        part = part.substr(1, part.size() - 2);
      } else {
        static const std::set<std::string> generic = {"serif", "sans-serif", "monospace", "cursive",
                                                      "fantasy", "system-ui", "emoji", "math",
                                                      "ui-serif", "ui-sans-serif", "ui-monospace",
                                                      "ui-rounded", "fangsong"};
        if (generic.contains(part)) part.clear();
      }
      if (!part.empty()) names.push_back(part);
      start = comma + 1;
    }
  } else {
    names.emplace_back(families);
  }
  bool any = false;
  for (const auto& name : names) {
    if (collection.find_family(name)) continue;
    std::string lower = name;
    for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    // Remembers the name in lower case across calls, so a family that is not installed costs one
    // query, whatever its capitals later. Names the collection already knows never get this far.
    if (!tried.insert(lower).second) continue;
    if (!register_files(collection, loaded, system_family_files(name)).empty()) any = true;
  }
  return any;
}

}  // namespace kelp::text::fonts

#pragma once
// Font discovery: the machine's font files found once per process, their match keys,
// lookups by key patterns, one-time registration with a collection and the monospace family.

#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "kelp/text/collection.h"

namespace kelp::text::fonts {

struct FontFile {
  std::string key;
  std::string path;
  friend bool operator==(const FontFile&, const FontFile&) = default;
};

struct MonospaceAnswer {
  std::string family;
  std::string file;
  friend bool operator==(const MonospaceAnswer&, const MonospaceAnswer&) = default;
};

// Path -> families its registration added; a path is registered at most once.
using LoadedFiles = std::map<std::string, std::vector<FamilyId>>;

inline const std::vector<std::string> monospace_patterns = {"dejavusansmono", "liberationmono",
                                                            "notosansmono", "ubuntumono"};
inline const std::vector<std::string> monospace_names = {"DejaVu Sans Mono", "Liberation Mono",
                                                         "Noto Sans Mono", "Ubuntu Mono"};

// The match key of a path, or nothing when it is not a font file.
std::optional<std::string> font_key(std::string_view path);

// The roots searched, from the environment values (null = unset).
std::vector<std::string> discovery_roots(const char* home, const char* xdg_data_home,
                                         const char* xdg_data_dirs);

// Walks the roots (last root first, depth first), then adds the font files of `listed`
// (one path a line) that the walk did not see.
std::vector<FontFile> discover_in(const std::vector<std::string>& roots, std::string_view listed);

// The process-wide discovered list, built on first use.
const std::vector<FontFile>& discover();

// The discovery begun ahead of the first lookup, on a thread of its own, by a
// program that will draw text soon (its first window): the folder walk and
// `fc-list` then run while the program builds its state, and a lookup that
// comes meanwhile waits for them as for any discovery under way. Beside it, on
// another thread, the process's font configuration is loaded, which the first
// lookup of a named family reads. Without threads the first lookup discovers,
// as it would anyway. Joined on destruction.
class DiscoveryAhead {
 public:
  DiscoveryAhead();
  DiscoveryAhead(const DiscoveryAhead&) = delete;
  DiscoveryAhead& operator=(const DiscoveryAhead&) = delete;

 private:
  std::jthread thread_;
  std::jthread config_;
};

// Paths of `files` whose key contains a pattern, by first matching pattern, then path.
std::vector<std::string> files_matching_in(const std::vector<FontFile>& files,
                                           const std::vector<std::string>& patterns);
std::vector<std::string> files_matching(const std::vector<std::string>& patterns);

// Parses the output of the monospace query.
std::optional<MonospaceAnswer> parse_monospace_answer(std::string_view output);
const std::optional<MonospaceAnswer>& monospace_family();

std::vector<FamilyId> register_files(FontCollection& collection, LoadedFiles& loaded,
                                     const std::vector<std::string>& paths);

// The monospace family names the collection can resolve.
std::vector<std::string> monospace_families(FontCollection& collection, LoadedFiles& loaded);

// Registers the files of every named family the collection does not know yet.
bool register_named_families(FontCollection& collection, LoadedFiles& loaded,
                             std::set<std::string>& tried, std::string_view families);

// The font files of an installed family, sorted by path, from the process's one font
// configuration (loaded on first need); safe from several threads.
std::vector<std::string> system_family_files(std::string_view family);

}  // namespace kelp::text::fonts

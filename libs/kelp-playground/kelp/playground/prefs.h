#pragma once
// The per-application preferences file, prefs.json: the playground's two
// column widths and the groups of its story list that differ from how a group
// starts (closed ones, or open ones when groups start closed), kept among
// whatever other keys the file holds. Opened anew
// for every use; written whole through a temporary sibling.

#include <expected>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/error.h"
#include "json/value.h"

namespace kelp::playground::prefs {

inline constexpr std::string_view kSidebarKey = "playground_sidebar_w";
inline constexpr std::string_view kSideKey = "playground_side_w";
inline constexpr std::string_view kGroupsKey = "playground_groups";

struct Prefs {
  std::optional<std::filesystem::path> path;  // none: nothing is read or written
  json::Value::Object values;
};

// The cleaned folder name of an application: "app" when nothing is left.
std::string folder_name(std::string_view name);
// Where the application's file lives: under KELP_PREFS_DIR, else the config folder.
std::optional<std::filesystem::path> file_of(std::string_view name);
// Opens the preferences of the application `name`.
Prefs path(std::string_view name);
// The file's object; a file that is no JSON object is moved to its name plus ".bad".
json::Value::Object load(const std::filesystem::path& file);
// Two-space indentation, keys in byte order, no line break at the end.
std::string serialize(const json::Value::Object& values);
std::expected<void, base::Error> save(const Prefs& prefs);

std::optional<float> get_f32(const Prefs& prefs, std::string_view key);
std::expected<void, base::Error> set_f32(Prefs& prefs, std::string_view key, float value);
// Removes the key and saves, only when it was there.
std::expected<void, base::Error> remove(Prefs& prefs, std::string_view key);

// The width hooks of the playground.
std::pair<float, float> sidebar_widths(std::string_view name);
std::expected<void, base::Error> save_sidebar_widths(std::string_view name, float sidebar, float side);

// The group hooks of the playground: the stored group paths (the texts of the
// stored list, in its order; anything else reads as no list), and the list
// stored, or removed when it is empty.
std::vector<std::string> stored_groups(std::string_view name);
std::expected<void, base::Error> save_groups(std::string_view name, const std::vector<std::string>& groups);

}  // namespace kelp::playground::prefs

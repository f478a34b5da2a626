/*
 * Builds the font collection for text layout: the program's own faces first, then CJK fallbacks,
 * symbol and emoji fonts, and finally the two named families.
 */
#include "kelp/text/text_cx.h"

#include <algorithm>
#include <mutex>

#include "kelp/text/emit.h"
#include "kelp/text/language.h"

namespace kelp::text {
namespace {

// The built-in faces come from the Debian fonts-inter package rather than being copied
// into the program.
const char* const builtin_faces[] = {
    "/usr/share/fonts/opentype/inter/Inter-Regular.otf",
    "/usr/share/fonts/opentype/inter/Inter-Medium.otf",
    "/usr/share/fonts/opentype/inter/Inter-SemiBold.otf",
};

}  // namespace

TextCx::TextCx(const std::vector<std::vector<std::uint8_t>>& app_fonts, std::string first,
               std::string second)
    : first_family(std::move(first)), second_family(std::move(second)), paint(std::make_unique<PaintState>()) {
  // Sorts within one batch only, so the order of the files is kept: ids {7, 3} followed by {5} are
  // stored as 3, 7, 5.
  auto add_own = [&](std::vector<FamilyId> ids) {
    std::sort(ids.begin(), ids.end());
    own_families.insert(own_families.end(), ids.begin(), ids.end());
  };
  // Fonts from the application replace the built-in faces rather than adding to them.
  if (app_fonts.empty()) {
    for (const char* path : builtin_faces) add_own(collection.register_file(path));
  } else {
    for (const auto& blob : app_fonts) add_own(collection.register_blob(make_blob(blob)));
  }
  // Needs own_families filled, so it follows the registration above.
  language::install_cjk_fallbacks(collection, loaded, own_families, first_family, second_family);
  fonts::register_files(collection, loaded, fonts::files_matching(symbol_patterns));
  for (const auto& name : symbol_families) {
    if (auto id = collection.find_family(name)) {
      symbol_emoji_families.push_back(*id);
      // The first installed family with Emoji in its name wins; later ones are only listed.
      if (!emoji_family && name.find("Emoji") != std::string::npos) emoji_family = *id;
    }
  }
  fonts::register_named_families(collection, loaded, tried_families, first_family);
  fonts::register_named_families(collection, loaded, tried_families, second_family);
}

// Defined where PaintState is complete, as deleting it through the unique_ptr requires.
TextCx::~TextCx() = default;

}  // namespace kelp::text

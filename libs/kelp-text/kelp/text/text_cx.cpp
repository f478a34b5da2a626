/*
 * Builds a thread's text context and keeps it in step with two settings, the font families and the
 * rendering mode. A font change is stored per thread under a rising generation number; each
 * context compares that number with its own when synced, and reloads only then.
 */
#include "kelp/text/text_cx.h"

#include <algorithm>
#include <mutex>

#include "kelp/text/emit.h"
#include "kelp/text/language.h"
#include "kelp/text/strip.h"  // the strip cache destroys its records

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

TextCx::TextCx(const std::vector<std::vector<std::uint8_t>>& app_fonts, std::string first, std::string second)
    : first_family(std::move(first)), second_family(std::move(second)), paint(std::make_unique<PaintState>()) {
  // Sorting applies within one file or blob, so families keep the order in which their fonts were
  // given.
  auto add_own = [&](std::vector<FamilyId> ids) {
    std::sort(ids.begin(), ids.end());
    own_families.insert(own_families.end(), ids.begin(), ids.end());
  };
  if (app_fonts.empty()) {
    for (const char* path : builtin_faces) add_own(collection.register_file(path));
  } else {
    for (const auto& blob : app_fonts) add_own(collection.register_blob(make_blob(blob)));
  }
  // The constructor's own name arguments have been moved from by now; the members hold the names.
  language::install_cjk_fallbacks(collection, loaded, own_families, first_family, second_family);
  fonts::register_files(collection, loaded, fonts::files_matching(symbol_patterns));
  // Lookup must follow the registration above. The first family found with "Emoji" in its name
  // becomes the emoji family.
  for (const auto& name : symbol_families) {
    if (auto id = collection.find_family(name)) {
      symbol_emoji_families.push_back(*id);
      if (!emoji_family && name.find("Emoji") != std::string::npos) emoji_family = *id;
    }
  }
  fonts::register_named_families(collection, loaded, tried_families, first_family);
  fonts::register_named_families(collection, loaded, tried_families, second_family);
}

// Defined here because the header only declares PaintState, and destroying it needs the complete
// type.
TextCx::~TextCx() = default;

namespace {
struct ThreadFontSetting {
  // Zero matches a new context's generation, so a thread without a setting causes no reload.
  std::uint64_t generation = 0;
  bool present = false;
  std::string sans, mono;
};
thread_local ThreadFontSetting thread_font_setting;
}  // namespace

bool set_thread_font_setting(std::string sans, std::string mono) {
  auto& s = thread_font_setting;
  if (s.present && s.sans == sans && s.mono == mono) return false;
  ++s.generation;
  s.present = true;
  s.sans = std::move(sans);
  s.mono = std::move(mono);
  return true;
}

void sync_thread_generation(TextCx& cx) {
  const auto& s = thread_font_setting;
  if (s.generation == cx.font_generation) return;
  cx.font_generation = s.generation;
  // The generation is recorded before this test, so changing from A to B and back to A between two
  // syncs raises it by two yet keeps the caches.
  if (!s.present || (s.sans == cx.applied_sans && s.mono == cx.applied_mono)) return;
  fonts::register_named_families(cx.collection, cx.loaded, cx.tried_families, s.sans);
  fonts::register_named_families(cx.collection, cx.loaded, cx.tried_families, s.mono);
  cx.applied_sans = s.sans;
  cx.applied_mono = s.mono;
  // Stacks change, so shaped text made with the old ones must go.
  ++cx.layout_epoch;
  cx.layouts.clear();
  cx.latest_layouts.clear();
  cx.node_layouts.clear();
  cx.strips.clear();
  cx.primary_fonts.clear();
  cx.hidden_axis_cache.clear();
  cx.para_reuse.forget_recent();
}

// The mode starts at 255, so a first call with 0 takes effect. Mode 0 gives raster flags 1 + 2 + 4
// = 7, other modes 6.
bool set_render_mode(TextCx& cx, std::uint8_t mode) {
  if (cx.render_mode == mode) return false;
  cx.render_mode = mode;
  cx.adaptive_contrast = mode != 0;
  cx.darken = mode == 0;
  cx.reemit_curves = true;
  cx.hint = true;
  return true;
}

}  // namespace kelp::text

#pragma once
// The font collection of a text context: registered faces grouped into families, family
// lookup by name, ordered fallback lists per script and language, and face matching by
// weight and slant. Faces carry their HarfBuzz font for shaping.

#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "kelp/text/cmap.h"
#include "kelp/text/style.h"

struct hb_blob_t;
struct hb_face_t;
struct hb_font_t;

namespace kelp::text {

// Font file bytes shared by every face and run that uses them, with a process-wide number.
// The owner keeps the bytes alive (a vector, or a read-only mapping of the file).
struct FontBlob {
  std::shared_ptr<const void> owner;
  const std::uint8_t* data = nullptr;
  std::size_t size = 0;
  std::uint64_t key = 0;
  std::span<const std::uint8_t> span() const { return {data, size}; }
};

// Numbers font data each time the text system opens some.
std::uint64_t next_font_key();
FontBlob make_blob(std::vector<std::uint8_t> bytes);
// Maps a font file read-only; nothing when it cannot be opened or is empty.
std::optional<FontBlob> map_file(const std::string& path);
// The process's one mapping of a font file: every face of it, in every text context,
// shares the mapping while one of them holds it, and the file keeps its number when
// it is mapped again unchanged.
std::optional<FontBlob> shared_file(const std::string& path);

struct FontMetrics {
  float ascent = 0, descent = 0, line_gap = 0;  // font units, descent positive
  float underline_offset = 0, underline_size = 0;
  float strike_offset = 0, strike_size = 0;
  std::optional<float> cap_height;
  float units_per_em = 1000;
};

// A face's name, style, metrics and colour are read when it is made. A face of a font
// file can then let its data go (`close_until_needed`): a fallback face most texts never
// reach costs no resident memory until a character asks it for a glyph, and it opens
// its file again on the first call that reads the font's data (blob, glyphs, hb).
class Face {
 public:
  Face(FontBlob blob, std::uint32_t index);
  ~Face();
  Face(const Face&) = delete;
  Face& operator=(const Face&) = delete;

  void close_until_needed(std::string path);

  bool valid() const { return valid_; }
  const FontBlob& blob() const {
    open();
    return blob_;
  }
  std::uint32_t index() const { return index_; }
  const std::string& family() const { return family_; }
  float weight() const { return weight_; }
  bool italic() const { return italic_; }
  bool has_weight_axis() const { return wght_max_ > wght_min_; }
  float weight_min() const { return wght_min_; }
  float weight_max() const { return wght_max_; }
  const FontMetrics& metrics() const { return metrics_; }
  bool has_glyph(char32_t c) const;
  // The glyph of a code point through kelp's own character-map reader, which keeps no
  // cache: the lookup for secret texts.
  std::optional<std::uint32_t> glyph_uncached(char32_t c) const {
    open();
    return cmap_ ? cmap::lookup(*cmap_, c) : std::nullopt;
  }
  std::optional<std::uint32_t> variation_glyph_uncached(char32_t c, char32_t selector) const {
    open();
    return cmap_ ? cmap::lookup_variation(*cmap_, c, selector) : std::nullopt;
  }
  // Colour bitmaps or colour layers.
  bool has_color() const { return color_; }
  // The HarfBuzz font, scaled to units per em; callers set its variations before use.
  hb_font_t* hb() const {
    open();
    return font_;
  }
  // Whether the font's data is held now.
  bool is_open() const { return closed_path_.empty() || opened_.load(std::memory_order_acquire); }

 private:
  // The HarfBuzz objects and character map over blob_.
  void attach_data() const;
  void release_data() const;
  void open() const {
    if (!is_open()) reopen();
  }
  void reopen() const;

  mutable FontBlob blob_;
  std::uint32_t index_;
  bool valid_ = false;
  // The file a closed face opens again; empty for a face that keeps its data.
  std::string closed_path_;
  mutable std::atomic<bool> opened_{false};
  mutable std::mutex open_lock_;
  std::string family_;
  float weight_ = 400;
  bool italic_ = false;
  float wght_min_ = 0, wght_max_ = 0;
  FontMetrics metrics_;
  bool color_ = false;
  mutable std::optional<cmap::CharMap> cmap_;
  mutable hb_blob_t* hb_blob_ = nullptr;
  mutable hb_face_t* hb_face_ = nullptr;
  mutable hb_font_t* font_ = nullptr;
};

using FamilyId = std::uint32_t;

class FontCollection {
 public:
  // Registers every face of the data; returns the families this added, ascending.
  std::vector<FamilyId> register_blob(const FontBlob& blob);
  std::vector<FamilyId> register_file(const std::string& path);

  std::vector<FamilyId> family_ids() const;
  std::optional<FamilyId> find_family(std::string_view name) const;
  const std::string& family_name(FamilyId id) const { return families_[id].name; }
  std::size_t family_count() const { return families_.size(); }

  // The installed fallback list for a script tag ("Hani") and an optional language.
  bool set_fallbacks(std::string_view script, std::optional<std::string_view> language, std::vector<FamilyId> families);
  const std::vector<FamilyId>* fallbacks(std::string_view script, std::optional<std::string_view> language) const;

  // The face of a family closest to a weight and slant.
  const Face* best_face(FamilyId family, float weight, bool italic) const;
  // The first family of the stack that has faces gives the matched face.
  const Face* query(std::span<const FamilyId> stack, float weight, bool italic) const;

 private:
  struct Family {
    std::string name;
    std::vector<std::size_t> faces;
  };
  std::vector<std::unique_ptr<Face>> faces_;
  std::vector<Family> families_;
  std::map<std::string, std::vector<FamilyId>> fallbacks_;
};

}  // namespace kelp::text

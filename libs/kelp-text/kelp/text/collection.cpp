/*
 * Loads fonts, reads from each face what matching and metrics need, and picks faces by family,
 * weight and slant. Font bytes arrive as a blob from memory or from a shared file mapping.
 * `register_blob` builds one `Face` for each font in them and files it under its family, and
 * `register_file` then closes those faces again. A closed face goes back through `shared_file`
 * when a call first needs its data, and an unchanged file comes back under its old number. Family
 * ids are plain indices into a list that only grows, so an id stays good for the life of the
 * collection.
 */
#include "kelp/text/collection.h"

#include <fcntl.h>
#include <hb-ot.h>
#include <hb.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cmath>

#include "base/utf8.h"
#include "kelp/text/sfnt.h"

namespace kelp::text {
namespace {

// Only A to Z are folded, so the result doesn't depend on the locale and bytes of multi-byte UTF-8
// characters pass through unchanged.
std::string lower_ascii(std::string_view s) {
  std::string out(s);
  for (char& c : out) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return out;
}

// A name record decoded from UTF-16BE (Windows) or Latin-1 (Macintosh).
std::optional<std::string> name_record(sfnt::Bytes name, std::uint16_t wanted) {
  // The table starts with a 6-byte header, followed by 12-byte records whose text offsets count
  // from `storage`. A Windows US English record wins at once; otherwise the first other usable
  // record in table order is returned.
  auto count = sfnt::u16(name, 2);
  auto storage = sfnt::u16(name, 4);
  if (!count || !storage) return std::nullopt;
  std::optional<std::string> mac;
  for (std::size_t i = 0; i < *count; ++i) {
    std::size_t rec = 6 + 12 * i;
    auto platform = sfnt::u16(name, rec), lang = sfnt::u16(name, rec + 4), id = sfnt::u16(name, rec + 6);
    auto len = sfnt::u16(name, rec + 8), off = sfnt::u16(name, rec + 10);
    if (!platform || !lang || !id || !len || !off || *id != wanted) continue;
    std::size_t at = std::size_t(*storage) + *off;
    // A record whose text would run past the table is skipped, and the search goes on with the
    // next one.
    if (at + *len > name.size()) continue;
    if (*platform == 3 || *platform == 0) {
      std::string out;
      for (std::size_t k = 0; k + 1 < *len; k += 2) {
        char32_t c = (name[at + k] << 8) | name[at + k + 1];
        // A high surrogate takes the next unit with it: D83D DE00 gives 0x10000 + (0x3D << 10) +
        // 0x200 = 0x1F600. The extra `k += 2` stops the loop from reading the second unit again.
        if (c >= 0xD800 && c <= 0xDBFF && k + 3 < *len) {
          char32_t lo = (name[at + k + 2] << 8) | name[at + k + 3];
          c = 0x10000 + ((c - 0xD800) << 10) + (lo - 0xDC00);
          k += 2;
        }
        base::append_utf8(out, c);
      }
      if (*platform == 3 && *lang == 0x409) return out;
      // Despite its name, `mac` also holds the first Unicode or Windows record in another
      // language.
      if (!mac) mac = out;
    } else if (*platform == 1 && !mac) {
      mac = std::string(reinterpret_cast<const char*>(name.data() + at), *len);
    }
  }
  return mac;
}

// The key of a fallback list; an empty language means none.
std::string fallback_key(std::string_view script, std::string_view language) {
  // "Hani" with "ja" gives "Hani|ja", and "Hani" alone is the list for the script in general.
  std::string key(script);
  if (!language.empty()) {
    key += '|';
    key += language;
  }
  return key;
}

// A BCP 47 tag as the fallback keys use it: letters, digits and hyphens, 2..35 bytes.
bool valid_language(std::string_view tag) {
  if (tag.size() < 2 || tag.size() > 35) return false;
  return std::all_of(tag.begin(), tag.end(), [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-';
  });
}

}  // namespace

std::uint64_t next_font_key() {
  // Counting starts at 1, which leaves 0 free to mean "no number yet"; `shared_file` relies on
  // that.
  static std::atomic<std::uint64_t> counter{0};
  return ++counter;
}

FontBlob make_blob(std::vector<std::uint8_t> bytes) {
  // The vector moves into shared ownership before its data pointer is taken, so the pointer holds
  // for as long as any copy of the blob keeps `owner`.
  auto owned = std::make_shared<const std::vector<std::uint8_t>>(std::move(bytes));
  return FontBlob{owned, owned->data(), owned->size(), next_font_key()};
}

namespace {

// What tells a font file from the one that was at its path before.
struct FileStamp {
  // Device and inode change when another file is renamed over the path; size and time catch a
  // rewrite in place.
  dev_t device = 0;
  ino_t inode = 0;
  off_t size = 0;
  std::int64_t modified_ns = 0;
  friend bool operator==(const FileStamp&, const FileStamp&) = default;
};

std::optional<FileStamp> stamp_of(const std::string& path) {
  struct stat st;
  if (stat(path.c_str(), &st) != 0) return std::nullopt;
  // Seconds and nanoseconds are joined into one count: 2 s and 5 ns become 2000000005.
  return FileStamp{.device = st.st_dev,
                   .inode = st.st_ino,
                   .size = st.st_size,
                   .modified_ns = std::int64_t(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec};
}

}  // namespace

std::optional<FontBlob> map_file(const std::string& path) {
  int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return std::nullopt;
  struct stat st;
  // `mmap` refuses a length of zero, so an empty file has to be turned away here along with
  // directories and devices.
  if (fstat(fd, &st) != 0 || st.st_size <= 0 || !S_ISREG(st.st_mode)) {
    close(fd);
    return std::nullopt;
  }
  auto size = static_cast<std::size_t>(st.st_size);
  void* addr = mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd, 0);
  // The mapping stays valid after its descriptor is closed, so no descriptor is held for an open
  // font.
  close(fd);
  if (addr == MAP_FAILED) return std::nullopt;
  // `munmap` needs the length as well as the address, so the deleter carries `size` with it.
  std::shared_ptr<const void> owner(addr, [size](const void* p) { munmap(const_cast<void*>(p), size); });
  return FontBlob{owner, static_cast<const std::uint8_t*>(addr), size, next_font_key()};
}

std::optional<FontBlob> shared_file(const std::string& path) {
  struct Mapped {
    std::weak_ptr<const void> owner;
    const std::uint8_t* data = nullptr;
    std::size_t size = 0;
    std::uint64_t key = 0;
    std::optional<FileStamp> stamp;
  };
  // The lock is held through the mapping itself, so two threads asking for the same path at once
  // end up with one mapping and one number.
  static std::mutex lock;
  // Never destroyed: faces of other threads may map files while the process ends.
  static auto& files = *std::make_unique<std::map<std::string, Mapped, std::less<>>>().release();
  const std::lock_guard guard(lock);
  // A path that could not be mapped leaves an empty entry with key 0, and the next call simply
  // tries again.
  Mapped& m = files[path];
  // While anyone still holds the mapping it is returned without a look at the disk, so all its
  // holders see the same bytes even if the path now names another file.
  if (std::shared_ptr<const void> owner = m.owner.lock()) return FontBlob{owner, m.data, m.size, m.key};
  // A file replaced while it was being mapped keeps no stamp to be matched later.
  const std::optional<FileStamp> before = stamp_of(path);
  std::optional<FontBlob> blob = map_file(path);
  if (!blob) return std::nullopt;
  const std::optional<FileStamp> after = stamp_of(path);
  const std::optional<FileStamp> stamp = before == after ? after : std::nullopt;
  // The same file mapped again keeps its number, so glyphs rasterised from it stay valid.
  if (m.key != 0 && stamp && m.stamp == stamp) blob->key = m.key;
  // Only a weak reference is kept, so this table never holds a mapping open; the key and stamp
  // outlive it for the comparison above.
  m = {.owner = blob->owner, .data = blob->data, .size = blob->size, .key = blob->key, .stamp = stamp};
  return blob;
}

// Success shows as a non-null `font_`. The early returns can leave the blob and face objects set
// without it, and `release_data` handles that half-built state.
void Face::attach_data() const {
  auto file = blob_.span();
  auto dir = sfnt::face_offset(file, index_);
  if (!dir) return;
  // HarfBuzz borrows the bytes here without copying or owning them, so `blob_` must outlive these
  // objects.
  hb_blob_ = hb_blob_create(reinterpret_cast<const char*>(file.data()), static_cast<unsigned>(file.size()),
                            HB_MEMORY_MODE_READONLY, nullptr, nullptr);
  hb_face_ = hb_face_create(hb_blob_, index_);
  if (hb_face_get_glyph_count(hb_face_) == 0) return;
  cmap_ = cmap::find(file, *dir);
  font_ = hb_font_create(hb_face_);
  unsigned upem = hb_face_get_upem(hb_face_);
  // With the scale equal to the em size, HarfBuzz answers in font units: at 2048 units per em,
  // half an em is 1024.
  hb_font_set_scale(font_, static_cast<int>(upem), static_cast<int>(upem));
}

// The HarfBuzz objects go first and `blob_` last, because they point into its bytes. Every pointer
// is cleared, so a second call does nothing and `attach_data` can fill the fields again.
void Face::release_data() const {
  if (font_) hb_font_destroy(font_);
  if (hb_face_) hb_face_destroy(hb_face_);
  if (hb_blob_) hb_blob_destroy(hb_blob_);
  font_ = nullptr;
  hb_face_ = nullptr;
  hb_blob_ = nullptr;
  cmap_.reset();
  blob_ = FontBlob{};
}

Face::Face(FontBlob blob, std::uint32_t index) : blob_(std::move(blob)), index_(index) {
  attach_data();
  // A face that could not be attached stays invalid, with an empty family name, and
  // `register_blob` drops it. Past this point `*dir` below is known to exist, since `attach_data`
  // found it for the same bytes and index.
  if (!font_) return;
  valid_ = true;
  auto file = blob_.span();
  auto dir = sfnt::face_offset(file, index_);
  if (auto name = sfnt::table(file, *dir, tag("name"))) {
    // Name 16 is the typographic family, which keeps all weights together; name 1 is the older
    // family name used when 16 is absent.
    family_ = name_record(*name, 16).value_or(name_record(*name, 1).value_or(""));
  }
  if (auto os2 = sfnt::table(file, *dir, tag("OS/2"))) {
    if (auto w = sfnt::u16(*os2, 4)) weight_ = *w;
    // Either the OS/2 selection bits or the Macintosh style bits in `head` are enough to mark the
    // face italic.
    if (auto sel = sfnt::u16(*os2, 62)) italic_ = (*sel & 1) != 0;
  }
  if (auto head = sfnt::table(file, *dir, tag("head"))) {
    if (auto mac = sfnt::u16(*head, 44)) italic_ = italic_ || (*mac & 2) != 0;
  }
  hb_ot_var_axis_info_t axis;
  if (hb_ot_var_find_axis_info(hb_face_, HB_OT_TAG_VAR_AXIS_WEIGHT, &axis)) {
    wght_min_ = axis.min_value;
    wght_max_ = axis.max_value;
    // For a variable font the default position on the axis replaces the OS/2 weight.
    weight_ = axis.default_value;
  }
  color_ = hb_ot_color_has_png(hb_face_) || hb_ot_color_has_layers(hb_face_);
  unsigned upem = hb_face_get_upem(hb_face_);
  metrics_.units_per_em = static_cast<float>(upem);
  hb_font_extents_t ext;
  hb_font_get_h_extents(font_, &ext);
  metrics_.ascent = static_cast<float>(ext.ascender);
  // HarfBuzz gives the descender as negative below the baseline, so -200 is stored as 200.
  metrics_.descent = static_cast<float>(-ext.descender);
  metrics_.line_gap = static_cast<float>(ext.line_gap);
  hb_position_t v;
  if (hb_ot_metrics_get_position(font_, HB_OT_METRICS_TAG_UNDERLINE_OFFSET, &v))
    metrics_.underline_offset = static_cast<float>(v);
  if (hb_ot_metrics_get_position(font_, HB_OT_METRICS_TAG_UNDERLINE_SIZE, &v))
    metrics_.underline_size = static_cast<float>(v);
  if (hb_ot_metrics_get_position(font_, HB_OT_METRICS_TAG_STRIKEOUT_OFFSET, &v))
    metrics_.strike_offset = static_cast<float>(v);
  if (hb_ot_metrics_get_position(font_, HB_OT_METRICS_TAG_STRIKEOUT_SIZE, &v))
    metrics_.strike_size = static_cast<float>(v);
  if (hb_ot_metrics_get_position(font_, HB_OT_METRICS_TAG_CAP_HEIGHT, &v) && v > 0)
    metrics_.cap_height = static_cast<float>(v);
}

Face::~Face() { release_data(); }

void Face::close_until_needed(std::string path) {
  // Without a path there would be nothing to reopen from, so such a face keeps its data.
  if (!valid_ || path.empty()) return;
  const std::lock_guard guard(open_lock_);
  release_data();
  // A non-empty path is what makes `is_open` consult `opened_`; until then the face counts as open
  // whatever the flag says.
  closed_path_ = std::move(path);
  opened_.store(false, std::memory_order_release);
}

void Face::reopen() const {
  const std::lock_guard guard(open_lock_);
  // Another thread may have finished the work while this one waited for the lock, so the flag is
  // read again.
  if (opened_.load(std::memory_order_relaxed)) return;
  if (std::optional<FontBlob> blob = shared_file(closed_path_)) {
    blob_ = std::move(*blob);
    attach_data();
  }
  // A file gone or changed since the face was made leaves a font without glyphs.
  if (!font_) {
    release_data();
    // The empty font keeps `hb` from returning null and stops each later call from trying the file
    // again. It is a static HarfBuzz object, so destroying it in `release_data` has no effect.
    font_ = hb_font_get_empty();
  }
  // Stored last with release order, so a thread that sees true in `is_open` also sees the finished
  // font and map.
  opened_.store(true, std::memory_order_release);
}

bool Face::has_glyph(char32_t c) const {
  hb_codepoint_t g;
  // `hb` opens a closed face first; null remains possible for a face that was never valid.
  hb_font_t* font = hb();
  return font && hb_font_get_nominal_glyph(font, c, &g);
}

std::vector<FamilyId> FontCollection::register_blob(const FontBlob& blob) {
  std::vector<FamilyId> added;
  auto file = blob.span();
  std::uint32_t count = 1;
  // 0x74746366 is "ttcf", the mark of a font collection, whose face count sits at byte 8. Any
  // other file is tried as a single face.
  if (auto head = sfnt::u32(file, 0); head && *head == 0x74746366u) count = sfnt::u32(file, 8).value_or(0);
  for (std::uint32_t i = 0; i < count; ++i) {
    auto face = std::make_unique<Face>(blob, i);
    if (!face->valid() || face->family().empty()) continue;
    auto existing = find_family(face->family());
    FamilyId id;
    // A face whose family is already known joins it, ignoring ASCII case, and its id is not
    // reported as added.
    if (existing) {
      id = *existing;
    } else {
      id = static_cast<FamilyId>(families_.size());
      families_.push_back({face->family(), {}});
      added.push_back(id);
    }
    families_[id].faces.push_back(faces_.size());
    faces_.push_back(std::move(face));
  }
  return added;
}

std::vector<FamilyId> FontCollection::register_file(const std::string& path) {
  auto blob = shared_file(path);
  if (!blob) return {};
  // `register_blob` only appends, so the faces from `first` onwards are exactly those of this
  // file.
  std::size_t first = faces_.size();
  std::vector<FamilyId> added = register_blob(*blob);
  // The file's faces keep what matching needs and let the data go until a glyph is asked for.
  for (std::size_t i = first; i < faces_.size(); ++i) faces_[i]->close_until_needed(path);
  return added;
}

std::vector<FamilyId> FontCollection::family_ids() const {
  std::vector<FamilyId> ids(families_.size());
  for (std::size_t i = 0; i < ids.size(); ++i) ids[i] = static_cast<FamilyId>(i);
  return ids;
}

std::optional<FamilyId> FontCollection::find_family(std::string_view name) const {
  std::string wanted = lower_ascii(name);
  for (std::size_t i = 0; i < families_.size(); ++i) {
    if (lower_ascii(families_[i].name) == wanted) return static_cast<FamilyId>(i);
  }
  return std::nullopt;
}

bool FontCollection::set_fallbacks(std::string_view script, std::optional<std::string_view> language,
                                   std::vector<FamilyId> families) {
  if (script.size() != 4) return false;
  std::string_view lang = language.value_or(std::string_view());
  // A malformed tag is treated like no language, so the list then replaces the script's general
  // one.
  if (!valid_language(lang)) lang = {};
  fallbacks_[fallback_key(script, lang)] = std::move(families);
  return true;
}

const std::vector<FamilyId>* FontCollection::fallbacks(std::string_view script,
                                                       std::optional<std::string_view> language) const {
  std::string_view lang = language.value_or(std::string_view());
  if (!lang.empty()) {
    // The order is full tag, part before the first hyphen, then script alone: "zh-Hant-HK" tries
    // "zh-Hant-HK" and "zh", never "zh-Hant".
    if (auto it = fallbacks_.find(fallback_key(script, lang)); it != fallbacks_.end()) return &it->second;
    // "ja-JP" falls back to "ja".
    if (auto dash = lang.find('-'); dash != std::string_view::npos) {
      if (auto it = fallbacks_.find(fallback_key(script, lang.substr(0, dash))); it != fallbacks_.end()) {
        return &it->second;
      }
    }
  }
  auto it = fallbacks_.find(fallback_key(script, {}));
  return it == fallbacks_.end() ? nullptr : &it->second;
}

const Face* FontCollection::best_face(FamilyId family, float weight, bool italic) const {
  if (family >= families_.size() || families_[family].faces.empty()) return nullptr;
  const Face* best = nullptr;
  float best_score = 0;
  for (std::size_t fi : families_[family].faces) {
    const Face* f = faces_[fi].get();
    float w = f->weight();
    // A variable face can take on any weight in its range, so a wanted weight inside it has
    // distance 0.
    if (f->has_weight_axis()) w = std::clamp(weight, f->weight_min(), f->weight_max());
    // Slant first, then weight distance; when the wanted weight is not present, lighter
    // faces win below 400 and heavier ones above 500, as in CSS.
    float d = std::fabs(w - weight);
    bool wrong_side = (weight < 400 && w > weight) || (weight > 500 && w < weight);
    // The penalties are far larger than usual weight distances, so they rank in steps. For 700, a
    // 400 face scores 10300 and a 900 face 200, so 900 wins.
    float score = (f->italic() != italic ? 1e6f : 0.0f) + (wrong_side ? 1e4f : 0.0f) + d;
    // The strict comparison keeps the face registered first when scores are equal.
    if (!best || score < best_score) {
      best = f;
      best_score = score;
    }
  }
  return best;
}

const Face* FontCollection::query(std::span<const FamilyId> stack, float weight, bool italic) const {
  for (FamilyId id : stack) {
    // Only an unknown or empty family is passed over; a poor match in an earlier family still
    // beats an exact one later.
    if (const Face* f = best_face(id, weight, italic)) return f;
  }
  return nullptr;
}

}  // namespace kelp::text

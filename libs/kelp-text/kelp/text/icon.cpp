/*
 * Turns SVG icon markup into pixels in two ways. rasterize draws a subset of SVG into a
 * one-channel coverage mask, where a paint matters only as none or not none, and stores it in the
 * glyph atlas. For that, parse_svg scans the tags once, keeps a stack of open elements for
 * inherited state, turns shapes into path data and composites fills and strokes into the mask or
 * the innermost layer. recolor_svg instead writes a tint into the markup, renders it in colour and
 * caches the image; classify decides which icons it handles.
 */
#include "kelp/text/icon.h"
#include "kelp/text/raster_cache.h"


#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <numbers>

#include "kelp/text/color.h"
#include "kelp/text/hash.h"
#include "kelp/text/raster.h"
#include "kelp/text/svg_image.h"
#include "kelp/text/svg_path.h"

namespace kelp::text {
namespace icon {
namespace {

// Maps (x, y) to (a x + c y + e, b x + d y + f), the order of the six numbers in an SVG matrix;
// the defaults are the identity.
struct Affine {
  float a = 1, b = 0, c = 0, d = 1, e = 0, f = 0;
  // The result applies m first and this second, so a child's transform goes on the right:
  // translate(10) scale(2) takes x = 1 to 2 and then to 12.
  Affine then(const Affine& m) const {  // this x m
    return {a * m.a + c * m.b, b * m.a + d * m.b, a * m.c + c * m.d, b * m.c + d * m.d,
            a * m.e + c * m.f + e, b * m.e + d * m.f + f};
  }
  // Once a product overflows it stays infinite or NaN through every later one.
  bool finite() const {
    return std::isfinite(a) && std::isfinite(b) && std::isfinite(c) && std::isfinite(d) && std::isfinite(e) &&
           std::isfinite(f);
  }
};

// The widest stroke drawn, in canvas pixels: a canvas is at most 2044 pixels wide, so a
// stroke this wide covers it wherever the path comes near, and a wider one (a huge width,
// or a huge scale) would only overflow the stroker's arithmetic.
constexpr double widest_stroke = 1 << 20;

bool is_ws(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f'; }

std::string_view trim(std::string_view s) {
  while (!s.empty() && is_ws(s.front())) s.remove_prefix(1);
  while (!s.empty() && is_ws(s.back())) s.remove_suffix(1);
  return s;
}

// The whole trimmed text must be one number, so 12em fails. from_chars takes no leading plus,
// hence its removal. Empty text and values outside float's range also fail, giving 0 with ok
// false.
float parse_float(std::string_view s, bool& ok) {
  s = trim(s);
  if (!s.empty() && s[0] == '+') s.remove_prefix(1);
  float v = 0;
  auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
  // from_chars reads "inf" and "nan" as well; no length or factor is either.
  ok = ec == std::errc() && p == s.data() + s.size() && std::isfinite(v);
  return ok ? v : 0;
}

// 12 and 12px both give 12; a missing attribute, another unit or a percentage gives 0.
float length(std::string_view tag, std::string_view name) {
  auto v = attribute(tag, name);
  if (!v) return 0;
  std::string_view s = trim(*v);
  if (s.size() >= 2 && s.substr(s.size() - 2) == "px") s.remove_suffix(2);
  bool ok;
  float f = parse_float(s, ok);
  return ok ? f : 0;
}

// 50% and 0.5 both give 0.5. Nullopt means missing or unreadable, which lets callers fall back to
// 1 while a readable 0 stays 0.
std::optional<float> fraction(const std::optional<std::string>& v) {
  if (!v) return std::nullopt;
  std::string_view s = trim(*v);
  bool pct = !s.empty() && s.back() == '%';
  if (pct) s.remove_suffix(1);
  bool ok;
  float f = parse_float(s, ok);
  if (!ok) return std::nullopt;
  if (pct) f /= 100;
  return std::clamp(f, 0.0f, 1.0f);
}

// Multiplies the functions from left to right, so the rightmost acts on a point first. An unknown
// function, or a matrix without exactly six numbers, is skipped; a missing parenthesis ends the
// parsing and keeps what was read so far.
Affine parse_transform(std::string_view t) {
  Affine m;
  std::size_t i = 0;
  while (i < t.size()) {
    while (i < t.size() && (is_ws(t[i]) || t[i] == ',')) ++i;
    std::size_t name_start = i;
    while (i < t.size() && t[i] != '(') ++i;
    if (i >= t.size()) break;
    std::string_view name = trim(t.substr(name_start, i - name_start));
    std::size_t close = t.find(')', i);
    if (close == std::string_view::npos) break;
    auto n = number_list(t.substr(i + 1, close - i - 1));
    i = close + 1;
    // Missing arguments read as 0, so translate(5) moves along x only and rotate(90) turns about
    // the origin.
    auto at = [&](std::size_t k) { return k < n.size() ? n[k] : 0.0f; };
    const float rad = std::numbers::pi_v<float> / 180;
    Affine x;
    if (name == "matrix") {
      if (n.size() != 6) continue;
      x = {n[0], n[1], n[2], n[3], n[4], n[5]};
    } else if (name == "translate") {
      x = {1, 0, 0, 1, at(0), at(1)};
    } else if (name == "scale") {
      float sx = at(0);
      x = {sx, 0, 0, n.size() > 1 ? n[1] : sx, 0, 0};
    } else if (name == "rotate") {
      float a = at(0) * rad, cx = at(1), cy = at(2);
      float cs = std::cos(a), sn = std::sin(a);
      x = Affine{1, 0, 0, 1, cx, cy}.then({cs, sn, -sn, cs, 0, 0}).then({1, 0, 0, 1, -cx, -cy});
    } else if (name == "skewX") {
      x = {1, 0, std::tan(at(0) * rad), 1, 0, 0};
    } else if (name == "skewY") {
      x = {1, std::tan(at(0) * rad), 0, 1, 0, 0};
    } else {
      continue;
    }
    m = m.then(x);
  }
  return m;
}

// Shortest round-trip decimal, never with an exponent.
std::string num(float v) {
  // A finite float written without an exponent needs at most about 50 characters, so 64 suffice
  // and ec can be ignored.
  char buf[64];
  auto [p, ec] = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed);
  (void)ec;
  return std::string(buf, p);
}

// One unclosed element. transform already includes its ancestors, visible is false once an
// ancestor is hidden, and layer tells whether closing the element must also pop a Layer. tag keeps
// the attributes for inherited lookups.
struct Open {
  std::string tag;
  Affine transform;
  bool visible;
  bool layer;
};

struct Layer {
  std::vector<std::uint8_t> pixels;
  float opacity;
};

// Joins two coverages as if independent: the result never falls below t nor exceeds 255. 128 over
// 128 gives 256 - 64 = 192. mask must hold at least as many bytes as target.
void composite_into(std::vector<std::uint8_t>& target, const std::vector<std::uint8_t>& mask, float alpha) {
  for (std::size_t i = 0; i < target.size(); ++i) {
    int s = std::clamp(static_cast<int>(std::lround(mask[i] * alpha)), 0, 255);
    int t = target[i];
    target[i] = static_cast<std::uint8_t>(std::min(s + t - (s * t) / 255, 255));
  }
}

outline::Path to_path(const std::vector<svg_path::PathElement>& els, const Affine& m) {
  outline::Path out;
  // In double: a huge but finite scale of a point stays finite.
  auto pt = [&](svg_path::Pt p) {
    return outline::Point{double(m.a) * p.x + double(m.c) * p.y + m.e, double(m.b) * p.x + double(m.d) * p.y + m.f};
  };
  for (const auto& e : els) {
    switch (e.kind) {
      case svg_path::Kind::move: out.push_back({outline::Verb::move, {pt(e.p[0])}}); break;
      case svg_path::Kind::line: out.push_back({outline::Verb::line, {pt(e.p[0])}}); break;
      case svg_path::Kind::quad: out.push_back({outline::Verb::quad, {pt(e.p[0]), pt(e.p[1])}}); break;
      case svg_path::Kind::cubic: out.push_back({outline::Verb::cubic, {pt(e.p[0]), pt(e.p[1]), pt(e.p[2])}}); break;
      case svg_path::Kind::close: out.push_back({outline::Verb::close, {}}); break;
    }
  }
  return out;
}

// Appends each piece in turn (numbers in shortest round-trip form).
struct PathText {
  std::string text;
  PathText& operator<<(std::string_view s) {
    text.append(s);
    return *this;
  }
  PathText& operator<<(float v) {
    text.append(num(v));
    return *this;
  }
};

// Rewrites a shape as path data so that one parser handles them all. An empty string, also the
// answer for unknown elements, means nothing to draw.
std::string shape_data(std::string_view name, std::string_view tag) {
  PathText d;
  if (name == "path") return attribute(tag, "d").value_or("");
  if (name == "rect") {
    float x = length(tag, "x"), y = length(tag, "y"), w = length(tag, "width"), h = length(tag, "height");
    // The radius is held to half the shorter side, so corners cannot overlap: width 20, height 10
    // and rx 8 give r = 5, and the vertical edges shrink to 0.
    float r = std::min({length(tag, "rx"), w / 2, h / 2});
    if (r <= 0) {
      d << "M" << x << " " << y << "h" << w << "v" << h << "h" << -w << "Z";
      return d.text;
    }
    auto arc = [&](float dx, float dy) { d << "a" << r << " " << r << " 0 0 1 " << dx << " " << dy; };
    d << "M" << (x + r) << " " << y << "h" << (w - 2 * r);
    arc(r, r);
    d << "v" << (h - 2 * r);
    arc(-r, r);
    d << "h" << -(w - 2 * r);
    arc(-r, -r);
    d << "v" << -(h - 2 * r);
    arc(r, -r);
    d << "Z";
    return d.text;
  }
  if (name == "line") {
    d << "M" << length(tag, "x1") << " " << length(tag, "y1") << "L" << length(tag, "x2") << " " << length(tag, "y2");
    return d.text;
  }
  if (name == "circle" || name == "ellipse") {
    float cx = length(tag, "cx"), cy = length(tag, "cy");
    float rx = name == "circle" ? length(tag, "r") : length(tag, "rx");
    float ry = name == "circle" ? rx : length(tag, "ry");
    d << "M" << (cx - rx) << " " << cy;
    // Two half arcs, from the leftmost point to the rightmost and back, because an SVG arc whose
    // ends coincide draws nothing.
    d << "a" << rx << " " << ry << " 0 1 0 " << (2 * rx) << " 0";
    d << "a" << rx << " " << ry << " 0 1 0 " << (-2 * rx) << " 0Z";
    return d.text;
  }
  if (name == "polyline" || name == "polygon") {
    auto n = number_list(attribute(tag, "points").value_or(""));
    if (n.size() < 2) return "";
    d << "M" << n[0] << " " << n[1];
    // A trailing number without a partner is dropped: five numbers give two points.
    for (std::size_t k = 2; k + 1 < n.size(); k += 2) d << "L" << n[k] << " " << n[k + 1];
    if (name == "polygon") d << "Z";
    return d.text;
  }
  return "";
}

}  // namespace

// White space must come before the name, and an equals sign and double quote straight after it, so
// width does not match inside stroke-width. The value is returned as written, with no entities
// decoded.
std::optional<std::string> attribute(std::string_view tag, std::string_view name) {
  std::size_t from = 0;
  while (true) {
    std::size_t at = tag.find(name, from);
    if (at == std::string_view::npos) return std::nullopt;
    std::size_t after = at + name.size();
    if (at > 0 && is_ws(tag[at - 1]) && after + 1 < tag.size() + 1 && tag.substr(after, 2) == "=\"") {
      std::size_t end = tag.find('"', after + 2);
      if (end == std::string_view::npos) return std::nullopt;
      return std::string(tag.substr(after + 2, end - after - 2));
    }
    from = at + 1;
  }
}

// A sign starts a new number unless it follows an exponent's e: 10-5 gives 10 and -5, while 1e-5
// stays one number. Pieces that do not parse are dropped, so later numbers move up.
std::vector<float> number_list(std::string_view text) {
  std::vector<float> out;
  std::string piece;
  auto flush = [&] {
    bool ok;
    float v = parse_float(piece, ok);
    if (ok && !piece.empty()) out.push_back(v);
    piece.clear();
  };
  for (std::size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (c == ',' || is_ws(c)) {
      flush();
    } else if ((c == '+' || c == '-') && !piece.empty() && piece.back() != 'e' && piece.back() != 'E') {
      flush();
      piece += c;
    } else {
      piece += c;
    }
  }
  flush();
  return out;
}

std::vector<std::uint8_t> parse_svg(const IconSource& src, std::uint32_t size) {
  std::size_t n = std::size_t(size) * size;
  std::vector<std::uint8_t> base(n, 0);
  std::vector<Layer> layers;
  std::vector<Open> open;
  // An icon of size 24 drawn at 48 gets k = 2. The viewBox is not consulted: coordinates are taken
  // to run from 0 to src.size.
  float k = src.size > 0 ? static_cast<float>(size) / src.size : 1.0f;
  Affine initial{k, 0, 0, k, 0, 0};
  auto target = [&]() -> std::vector<std::uint8_t>& { return layers.empty() ? base : layers.back().pixels; };
  // The top layer is taken off before target() is asked, so it lands in the layer beneath or in
  // base. The loop at the end does the same for groups left unclosed.
  auto pop_layer = [&] {
    Layer top = std::move(layers.back());
    layers.pop_back();
    composite_into(target(), top.pixels, top.opacity);
  };
  // Their content is hidden too, because visible is inherited through the open stack: a path
  // inside defs is not drawn.
  static const char* hidden_names[] = {"defs", "mask", "desc", "title", "style", "symbol", "marker", "filter",
                                       "pattern", "clipPath", "linearGradient", "radialGradient"};
  std::string_view markup = src.markup;
  std::size_t start = 0;
  while (start < markup.size()) {
    std::size_t gt = markup.find('>', start);
    std::string_view piece = trim(markup.substr(start, gt == std::string_view::npos ? std::string_view::npos : gt - start));
    start = gt == std::string_view::npos ? markup.size() : gt + 1;
    if (piece.empty() || piece.starts_with("<!") || piece.starts_with("<?")) continue;
    if (piece.starts_with("</")) {
      if (open.empty()) continue;
      // Closing tags are matched by position, not by name. A layer goes only with the element that
      // opened it, which keeps layers in step with open.
      if (open.back().layer) pop_layer();
      open.pop_back();
      continue;
    }
    while (!piece.empty() && piece.front() == '<') piece.remove_prefix(1);
    bool self_closing = !piece.empty() && piece.back() == '/';
    std::size_t name_end = 0;
    while (name_end < piece.size() && !is_ws(piece[name_end]) && piece[name_end] != '/') ++name_end;
    std::string_view name = piece.substr(0, name_end);
    std::string tag(piece);
    Affine parent = open.empty() ? initial : open.back().transform;
    Affine transform = parent;
    if (auto t = attribute(tag, "transform")) transform = parent.then(parse_transform(*t));
    bool visible = open.empty() || open.back().visible;
    // A transform that overflows places the element nowhere: it and its content are not drawn.
    if (!transform.finite()) {
      visible = false;
      // Descendants stay hidden through visible, and the parent's finite matrix gives them usable
      // numbers to multiply.
      transform = parent;
    }
    if (attribute(tag, "display") == std::optional<std::string>("none")) visible = false;
    for (const char* h : hidden_names) {
      if (name == h) visible = false;
    }
    bool group = name == "svg" || name == "g" || name == "a";
    bool layer = false;
    // Group opacity must act once, on the finished group. Two opaque shapes overlapping in a group
    // at 0.5 give 128 there; fading each on its own would give 192.
    if (group && !self_closing && visible) {
      float op = fraction(attribute(tag, "opacity")).value_or(1);
      if (op < 1) {
        layers.push_back({std::vector<std::uint8_t>(n, 0), op});
        layer = true;
      }
    }
    // A self-closing element gets no entry, since no closing tag will pop it. Any other shape is
    // on top of the stack while it is drawn, which the lookup below has to allow for.
    if (!self_closing) open.push_back({tag, transform, visible, layer});
    if (group || !visible) continue;
    std::string d = shape_data(name, tag);
    if (d.empty()) continue;
    auto els = svg_path::parse(d);
    if (els.empty()) continue;
    // Inherited lookup: the shape itself, then the open elements from the innermost out.
    auto inherited = [&](std::string_view attr) -> std::optional<std::string> {
      if (auto v = attribute(tag, attr)) return v;
      for (auto it = open.rbegin(); it != open.rend(); ++it) {
        if (!self_closing && it == open.rbegin()) continue;  // the shape's own entry
        if (auto v = attribute(it->tag, attr)) return v;
      }
      return std::nullopt;
    };
    auto fill = inherited("fill");
    auto stroke = inherited("stroke");
    bool has_stroke = stroke && *stroke != "none";
    // Without a fill attribute a shape is filled only if it has no stroke, so icons that set just
    // a stroke stay hollow.
    bool has_fill = fill ? *fill != "none" : !has_stroke;
    // Read from the shape alone: a group's opacity is applied when its layer is popped, and
    // inheriting it here would count it twice.
    float opacity = fraction(attribute(tag, "opacity")).value_or(1);
    outline::Path path = to_path(els, transform);
    if (has_fill) {
      float a = opacity * fraction(inherited("fill-opacity")).value_or(1);
      auto rule = inherited("fill-rule") == std::optional<std::string>("evenodd") ? raster::FillRule::evenodd
                                                                               : raster::FillRule::nonzero;
      composite_into(target(), raster::fill_canvas(path, rule, size, size), a);
    }
    if (has_stroke) {
      float a = opacity * fraction(inherited("stroke-opacity")).value_or(1);
      raster::StrokeStyle st;
      auto w = inherited("stroke-width");
      bool ok = false;
      float width = w ? parse_float(*w, ok) : 1;
      if (w && !ok) width = 1;
      // The stroke is drawn in user space: its width scales with the transform.
      const double scale = std::sqrt(std::fabs(double(transform.a) * transform.d - double(transform.b) * transform.c));
      // The path is already in canvas pixels, so the width must be scaled separately. The root of
      // the determinant is the geometric mean of the axis scales: scale(1, 4) turns a width of 2
      // into 4.
      st.width = std::min(double(width) * scale, widest_stroke);
      auto cap = inherited("stroke-linecap");
      st.cap = cap == std::optional<std::string>("square") ? raster::Cap::square
               : cap == std::optional<std::string>("round") ? raster::Cap::round
                                                            : raster::Cap::butt;
      auto join = inherited("stroke-linejoin");
      st.join = join == std::optional<std::string>("round") ? raster::Join::round
                : join == std::optional<std::string>("bevel") ? raster::Join::bevel
                                                              : raster::Join::miter;
      composite_into(target(), raster::fill_canvas(raster::stroke(path, st), raster::FillRule::nonzero, size, size), a);
    }
  }
  while (!layers.empty()) pop_layer();
  return base;
}

// Empty means there is nothing visible to draw; Failed means the size is above 2044 or the atlas
// gave no slot. The size checks come first because parse_svg allocates size * size bytes, and as
// many again for each layer.
Result rasterize(const IconSource& src, std::uint32_t size, GlyphAtlas& atlas) {
  if (size == 0) return Empty{};
  if (size > 2044) return Failed{};
  auto mask = parse_svg(src, size);
  if (std::all_of(mask.begin(), mask.end(), [](std::uint8_t v) { return v == 0; })) return Empty{};
  // One clear pixel on every side keeps the icon apart from its atlas neighbours. Size 16 gives an
  // 18 by 18 slot whose first mask row starts at byte 19.
  std::uint32_t side = size + 2;
  std::vector<std::uint8_t> padded(std::size_t(side) * side, 0);
  for (std::uint32_t y = 0; y < size; ++y) {
    std::memcpy(padded.data() + std::size_t(y + 1) * side + 1, mask.data() + std::size_t(y) * size, size);
  }
  auto slot = atlas::allocate(atlas, side, side, padded, 0, 0);
  if (!slot) return Failed{};
  return *slot;
}

// Gives 0 without a hex fill, stroke or stop colour, 1 with hex colours only, and 2 with hex
// colours beside currentColor. Markup coloured by currentColor alone is therefore 0, which
// recolor_svg declines.
std::uint8_t classify(std::string_view markup) {
  bool fixed = false;
  for (std::string_view attr : {"fill=\"#", "stroke=\"#", "stop-color=\"#"}) {
    if (markup.find(attr) != std::string_view::npos) fixed = true;
  }
  if (!fixed) return 0;
  return markup.find("currentColor") != std::string_view::npos ? 2 : 1;
}

}  // namespace icon

// The icon counts by address, not by content, so an IconSource must keep its address and markup
// while the cache holds entries for it.
std::size_t ColorIconCache::KeyHash::operator()(const Key& k) const {
  return fx_step(fx_step(fx_step(0, reinterpret_cast<std::uintptr_t>(k.icon)), k.size), hash_str(k.color));
}

void ColorIconCache::frame_step() { raster_cache::sweep(*this); }

// Null means the icon has no fixed colour, the size is 0 or rendering failed. A failure is not
// stored, so the next call tries again.
std::shared_ptr<const pixels::Pixels> recolor_svg(ColorIconCache& cache, const IconSource& icon, std::uint32_t size,
                                             const Color& tint, bool one_color) {
  // The class is worked out once per icon; the 0 is a placeholder until classify replaces it on
  // the next line.
  auto [cls_it, fresh] = cache.classes.try_emplace(&icon, 0);
  if (fresh) cls_it->second = icon::classify(icon.markup);
  std::uint8_t cls = cls_it->second;
  if (cls == 0 || size == 0) return nullptr;
  std::string hex = icon_color_hex(tint);
  // Class 1 without one_color ignores the tint, so all tints share the empty key. The prefix
  // separates a one_color image from a class 2 image of the same tint, which keeps its fixed
  // colours.
  std::string key_text = one_color ? "one" + hex : cls == 1 ? "" : hex;
  ColorIconCache::Key key{&icon, size, key_text};
  if (auto it = cache.images.find(key); it != cache.images.end()) {
    it->second.used = true;
    return it->second.image;
  }
  // Only the colour itself replaces currentColor; the key keeps the mode.
  std::string markup(icon.markup);
  if (cls == 2 || one_color) {
    // 12 is the length of currentColor; the search resumes after the inserted colour.
    for (std::size_t at = markup.find("currentColor"); at != std::string::npos; at = markup.find("currentColor", at + hex.size())) {
      markup.replace(at, 12, hex);
    }
  }
  std::string doc = "<svg xmlns=\"http://www.w3.org/2000/svg\" xmlns:xlink=\"http://www.w3.org/1999/xlink\" viewBox=\"0 0 " +
                    std::to_string(icon.size) + " " + std::to_string(icon.size) + "\">" + markup + "</svg>";
  auto drawn = image::rasterize_svg(doc, size);
  if (!drawn) return nullptr;
  std::vector<std::uint8_t> rgba = std::move(drawn->pixels);
  if (one_color) {
    const auto channel = [](float c) {
      return static_cast<std::uint8_t>(std::clamp(std::round(encode_srgb(c) * 255), 0.0f, 255.0f));
    };
    const std::uint8_t tint_rgb[3] = {channel(tint.r), channel(tint.g), channel(tint.b)};
    // Each pixel takes the tint in its first three bytes; only the fourth, alpha, still carries
    // the drawing.
    for (std::size_t at = 0; at < rgba.size(); at += 4) std::copy(tint_rgb, tint_rgb + 3, rgba.begin() + at);
  }
  // Must be counted before rgba is moved into the image below.
  cache.bytes += rgba.size();
  auto image = std::make_shared<pixels::Pixels>();
  image->set(drawn->width, drawn->height, std::move(rgba));
  cache.images[key] = {.image = image, .used = true};
  return image;
}

}  // namespace kelp::text

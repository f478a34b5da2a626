/*
 * Cleans HTML in one forward scan: text is copied, and a tag is parsed, stripped of the attributes
 * it may not keep, and written out again. sanitize_checked drives the scan; parse_tag puts each
 * attribute through keep_attr as it reads it, so write_tag sees only what passed. URL checks judge
 * a decoded, lower-case copy without whitespace, while the output keeps the value as it was
 * written. Markup without a proper end stops the scan, and clean_pasted_html then chooses between
 * the partial HTML and the plain text. No state outlives a call.
 */
#include "kelp/clipboard/html_sanitize.h"

#include "base/utf8.h"

#include <algorithm>
#include <array>
#include <cctype>

#include "kelp/el/wipe.h"

namespace kelp::clipboard::html {
namespace {

char ascii_lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool tag_name_char(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == ':' || c == '_'; }
bool attr_name_char(char c) { return tag_name_char(c) || c == '.'; }
bool markup_ws(char c) { return c == '\t' || c == '\n' || c == '\f' || c == '\r' || c == ' '; }
bool ascii_letter(char c) { return std::isalpha(static_cast<unsigned char>(c)) != 0; }

// One UTF-8 character at `i`; its byte length goes to `len`.
char32_t char_at(std::string_view s, std::size_t i, std::size_t& len) {
  const auto b = static_cast<unsigned char>(s[i]);
  // The lead byte's high bits give the length. A stray byte, or a sequence the text ends inside,
  // counts as one byte, so callers that step by `len` always advance and never read past the end.
  std::size_t n = b < 0x80 ? 1 : (b >> 5) == 6 ? 2 : (b >> 4) == 14 ? 3 : (b >> 3) == 30 ? 4 : 1;
  if (i + n > s.size()) n = 1;
  len = n;
  if (n == 1) return b;
  // The shift leaves just the payload bits of the lead byte. For C3 A9, n is 2 and the mask 0x1F:
  // 0xC3 gives 3, and 3 << 6 | 0x29 is 0xE9.
  char32_t c = b & (0x7F >> n);
  for (std::size_t k = 1; k < n; ++k) c = (c << 6) | (static_cast<unsigned char>(s[i + k]) & 0x3F);
  return c;
}

bool text_ws(char32_t c) {
  return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 || (c >= 0x2000 && c <= 0x200A) ||
         c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F || c == 0x3000;
}
bool control(char32_t c) { return c <= 0x1F || (c >= 0x7F && c <= 0x9F); }

// Decoded, with text whitespace and controls removed, in ASCII lower case.
std::string squeezed(std::string_view value, bool decode) {
  const std::string d = decode ? decode_entities(value) : std::string(value);
  std::string out;
  out.reserve(d.size());
  for (std::size_t i = 0; i < d.size();) {
    std::size_t n = 0;
    const char32_t c = char_at(d, i, n);
    if (!text_ws(c) && !control(c)) {
      for (std::size_t k = 0; k < n; ++k) out += ascii_lower(d[i + k]);
    }
    i += n;
  }
  return out;
}

template <std::size_t N>
bool listed(std::string_view name, const std::array<std::string_view, N>& names) {
  return std::find(names.begin(), names.end(), name) != names.end();
}

// These go together with everything up to their end tag. "style" is listed too, but
// sanitize_checked puts it back when its content passes the CSS checks.
constexpr std::array<std::string_view, 15> kElementRemoval = {
    "svg", "xml", "math", "style", "script", "iframe", "object", "applet", "portal", "noembed", "noscript",
    "noframes", "template", "frameset", "fencedframe"};
// Only the tags of these go; the text between them stays and is scanned like any other. Several,
// such as "link" and "meta", have no end tag, so listing them in kElementRemoval would end the
// pass at the first one.
constexpr std::array<std::string_view, 12> kTagRemoval = {"xmp", "base", "link", "meta", "form", "embed",
                                                          "frame", "param", "title", "listing", "textarea", "plaintext"};
// URLs in these may not be data URLs, not even pictures. "src" and "srcset" allow pictures, so
// keep_attr tests them separately.
constexpr std::array<std::string_view, 16> kUrlAttrs = {"href", "xlink:href", "background", "poster", "cite", "longdesc",
                                                        "lowsrc", "dynsrc", "data", "codebase", "ping", "manifest",
                                                        "icon", "profile", "classid", "archive"};

// Checks each URL in the list and ignores the descriptors after it, such as "2x". One refused URL
// costs the whole attribute, since the value is kept or dropped as a unit.
bool safe_srcset(std::string_view v) {
  const std::string decoded = decode_entities(v);
  std::string_view d = decoded;
  const auto skip_ws_commas = [](std::string_view& s) {
    while (!s.empty()) {
      std::size_t n = 0;
      const char32_t c = char_at(s, 0, n);
      if (!text_ws(c) && c != ',') break;
      s.remove_prefix(n);
    }
  };
  const auto ws_or_comma = [](std::string_view s, std::size_t from, bool comma) {
    for (std::size_t i = from; i < s.size();) {
      std::size_t n = 0;
      const char32_t c = char_at(s, i, n);
      if (text_ws(c) || (comma && c == ',')) return i;
      i += n;
    }
    return s.size();
  };
  for (;;) {
    skip_ws_commas(d);
    if (d.empty()) return true;
    std::size_t url_end;
    const bool data = d.size() >= 5 && squeezed(d.substr(0, 5), false) == "data:";
    if (data) {
      const std::size_t comma = d.find(',');
      // A data URL contains a comma of its own, so the search for its end starts behind that one.
      // In "data:image/png;base64,AA 1x, b.png 2x" the first URL ends after "AA", and the comma
      // after "1x" leads on to "b.png".
      url_end = comma == std::string_view::npos ? ws_or_comma(d, 0, false) : ws_or_comma(d, comma + 1, true);
    } else {
      url_end = ws_or_comma(d, 0, true);
    }
    if (!is_safe_url(d.substr(0, url_end), true)) return false;
    const std::size_t next = d.find(',', url_end);
    if (next == std::string_view::npos) return true;
    d.remove_prefix(next + 1);
  }
}

// Expects `n` in lower case, as parse_tag builds it. An attribute that no rule names is kept, so
// anything new that can run or load must be added here or to kUrlAttrs.
bool keep_attr(std::string_view n, std::string_view v) {
  // write_tag prints names without escaping, so a name holding a quote, a less-than sign or the
  // like must not get through.
  if (!std::all_of(n.begin(), n.end(), attr_name_char)) return false;
  if (n.size() >= 2 && n.starts_with("on")) return false;
  if (n == "srcdoc" || n == "action" || n == "http-equiv" || n == "formaction") return false;
  // The value is tested in both forms because an HTML parser decodes references before CSS sees
  // the text, while the output carries the undecoded form.
  if (n == "style") return is_safe_css(v) && is_safe_css(decode_entities(v));
  if (n == "srcset") return safe_srcset(v);
  if (n == "src") return is_safe_url(v, true);
  if (listed(n, kUrlAttrs)) return is_safe_url(v, false);
  return true;
}

// Where the end tag of `name` begins at or after `from`, and the offset after
// its '>'; none when there is no such end tag.
std::optional<std::pair<std::size_t, std::size_t>> find_end_tag(std::string_view in, std::size_t from, std::string_view name) {
  for (std::size_t k = in.find("</", from); k != std::string_view::npos; k = in.find("</", k + 1)) {
    const std::size_t ns = k + 2;
    // Later matches leave even less room for the name, so the search can end here.
    if (ns + name.size() > in.size()) return std::nullopt;
    bool same = true;
    for (std::size_t j = 0; j < name.size() && same; ++j) same = ascii_lower(in[ns + j]) == name[j];
    if (!same) continue;
    if (ns + name.size() == in.size()) return std::nullopt;
    // The name must end here too: "</styles" does not close "style".
    if (tag_name_char(in[ns + name.size()])) continue;
    const std::size_t gt = in.find('>', ns + name.size());
    if (gt == std::string_view::npos) return std::nullopt;
    return std::make_pair(k, gt + 1);
  }
  return std::nullopt;
}

// Skips to just after `end` found at or after `from`; none: not found.
std::optional<std::size_t> skip_past(std::string_view in, std::size_t from, std::string_view end) {
  const std::size_t at = in.find(end, from);
  if (at == std::string_view::npos) return std::nullopt;
  return at + end.size();
}

}  // namespace

std::optional<SanitizedTag> parse_tag(std::string_view r) {
  SanitizedTag tag;
  std::size_t i = 0;
  while (i < r.size() && tag_name_char(r[i])) tag.name += ascii_lower(r[i++]);
  for (;;) {
    if (i >= r.size()) return std::nullopt;
    const char c = r[i];
    if (markup_ws(c) || c == '/') {
      // Only a slash directly before the '>' counts, because whitespace or an attribute after it
      // resets the flag.
      tag.self_closing = c == '/';
      ++i;
      continue;
    }
    if (c == '>') {
      tag.end = i + 1;
      return tag;
    }
    tag.self_closing = false;
    const std::size_t ns = i;
    while (i < r.size() && !markup_ws(r[i]) && r[i] != '/' && r[i] != '=' && r[i] != '>') ++i;
    if (i == ns) ++i;  // a lone '=' names an attribute of its own
    std::string name;
    for (std::size_t k = ns; k < i; ++k) name += ascii_lower(r[k]);
    while (i < r.size() && markup_ws(r[i])) ++i;
    // Stays empty for a bare name, so that write_tag can tell an attribute without a value from
    // one with an empty value.
    std::optional<std::string> value;
    if (i < r.size() && r[i] == '=') {
      ++i;
      while (i < r.size() && markup_ws(r[i])) ++i;
      if (i >= r.size()) return std::nullopt;
      if (r[i] == '"' || r[i] == '\'') {
        // Only the same kind of quote closes the value, so a '>' or the other quote inside it does
        // not end the tag.
        const std::size_t close = r.find(r[i], i + 1);
        if (close == std::string_view::npos) return std::nullopt;
        value = std::string(r.substr(i + 1, close - i - 1));
        i = close + 1;
      } else {
        const std::size_t vs = i;
        while (i < r.size() && !markup_ws(r[i]) && r[i] != '>') ++i;
        if (i >= r.size()) return std::nullopt;
        value = std::string(r.substr(vs, i - vs));
      }
    }
    // A missing value is judged as an empty one. Repeated attributes are each judged alone, so it
    // does not matter which of them a later parser uses.
    if (keep_attr(name, value.value_or(std::string()))) tag.attrs.push_back({std::move(name), std::move(value)});
  }
}

void write_tag(const SanitizedTag& tag, std::string& out) {
  out += '<';
  out += tag.name;
  for (const SanitizedAttr& a : tag.attrs) {
    out += ' ';
    out += a.name;
    if (!a.value) continue;
    out += "=\"";
    // Values always go out in double quotes, whatever surrounded them before, so a double quote
    // inside must be escaped. An ampersand is left alone because the value still holds its
    // references as written; escaping it would turn "&amp;" into "&amp;amp;".
    for (const char c : *a.value) {
      switch (c) {
        case '"': out += "&quot;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        default: out += c;
      }
    }
    out += '"';
  }
  if (tag.self_closing) out += " /";
  out += '>';
}

// Decodes once, without looking at its own output again: "&amp;lt;" yields "&lt;". The closing
// semicolon is optional, and a reference it cannot read stays as text.
std::string decode_entities(std::string_view t) {
  struct Named {
    std::string_view name;
    char32_t c;
  };
  static constexpr std::array<Named, 24> kNames = {{
      {"lt", '<'}, {"gt", '>'}, {"tab", '\t'}, {"sol", '/'}, {"amp", '&'}, {"num", '#'}, {"bsol", '\\'},
      {"nvlt", '<'}, {"quot", '"'}, {"apos", '\''}, {"nbsp", ' '}, {"semi", ';'}, {"plus", '+'}, {"lpar", '('},
      {"rpar", ')'}, {"nvgt", '>'}, {"colon", ':'}, {"grave", '`'}, {"comma", ','}, {"period", '.'},
      {"commat", '@'}, {"equals", '='}, {"dollar", '$'}, {"newline", '\n'},
  }};
  std::string out;
  out.reserve(t.size());
  for (std::size_t i = 0; i < t.size();) {
    if (t[i] != '&') {
      out += t[i++];
      continue;
    }
    std::size_t e = i + 1;
    while (e < t.size() && (t[e] == '#' || std::isalnum(static_cast<unsigned char>(t[e])))) ++e;
    const std::string_view run = t.substr(i + 1, e - i - 1);
    if (run.empty()) {
      out += t[i++];
      continue;
    }
    if (run[0] == '#') {
      std::size_t d = 1;
      const bool hex = run.size() > 1 && (run[1] == 'x' || run[1] == 'X');
      if (hex) d = 2;
      std::size_t k = d;
      while (k < run.size() && (hex ? std::isxdigit(static_cast<unsigned char>(run[k])) : std::isdigit(static_cast<unsigned char>(run[k])))) ++k;
      if (k == d) {
        out += t[i++];
        continue;
      }
      std::uint64_t v = 0;
      bool too_big = false;
      for (std::size_t j = d; j < k; ++j) {
        const char c = run[j];
        const unsigned digit = std::isdigit(static_cast<unsigned char>(c)) ? static_cast<unsigned>(c - '0')
                                                                             : static_cast<unsigned>(ascii_lower(c) - 'a' + 10);
        v = v * (hex ? 16 : 10) + digit;
        if (v > 0xFFFFFFFFull) too_big = true;
        // Once over 32 bits the value is pinned just above that limit, so a digit string of any
        // length cannot wrap round 64 bits to a valid character.
        if (too_big) v = 0x100000000ull;
      }
      // Zero, surrogates and numbers beyond the last Unicode code point have no character to stand
      // for and become U+FFFD.
      const bool bad = too_big || v == 0 || v > 0x10FFFF || (v >= 0xD800 && v <= 0xDFFF);
      base::append_utf8(out, bad ? 0xFFFD : static_cast<char32_t>(v));
      i = i + 1 + k;
      if (i < t.size() && t[i] == ';') ++i;
      continue;
    }
    std::string lower(run);
    for (char& c : lower) c = ascii_lower(c);
    const auto it = std::find_if(kNames.begin(), kNames.end(), [&](const Named& n) { return n.name == lower; });
    if (it == kNames.end()) {
      out += t[i++];
      continue;
    }
    base::append_utf8(out, it->c);
    i = e;
    if (i < t.size() && t[i] == ';') ++i;
  }
  return out;
}

bool is_image_data_url(std::string_view text) {
  for (const std::string_view type : {"png", "jpeg", "jpg", "gif", "webp"}) {
    const std::string prefix = "data:image/" + std::string(type);
    // The strict size test makes the separator's index valid. Requiring the separator keeps "pngx"
    // from passing as "png".
    if (text.size() > prefix.size() && text.starts_with(prefix) &&
        (text[prefix.size()] == ';' || text[prefix.size()] == ','))
      return true;
  }
  return false;
}

// Accepts relative URLs and a short list of schemes; any other scheme is refused. An empty value
// passes because it names nothing to load.
bool is_safe_url(std::string_view v, bool data_images) {
  const std::string u = squeezed(v, true);
  if (u.empty()) return true;
  // Such a start names another host without giving a scheme, so it must not pass as a relative
  // path.
  const bool network_path = u.starts_with("//") || u.starts_with("\\\\");
  const std::size_t colon = u.find(':');
  // An ampersand left after decoding may begin a reference the table lacks, which could stand for
  // a colon. The price is that a relative "page?a=1&b=2" is refused, while the same query after
  // "https:" passes.
  if (colon == std::string::npos) return !network_path && u.find('&') == std::string::npos;
  const std::size_t stop = u.find_first_of("/?#&");
  // A colon behind one of these characters does not end a scheme: in "/a:b" the slash at 0 comes
  // before the colon at 2, so the URL is relative.
  if (stop < colon) return !network_path && u.find('&') >= colon;
  const std::string_view scheme = std::string_view(u).substr(0, colon);
  if (scheme == "http" || scheme == "https" || scheme == "mailto" || scheme == "tel" || scheme == "cid") return true;
  // The type test is case-sensitive and works here because `u` is already in lower case.
  return scheme == "data" && data_images && is_image_data_url(u);
}

bool is_safe_css_value(std::string_view c) {
  // Whitespace goes first, so "URL (x)" is found as "url(". A backslash is refused outright
  // because a CSS escape can spell any of these words: "\75rl(" reads as "url(".
  const std::string s = squeezed(c, false);
  for (const std::string_view bad : {"expression(", "javascript:", "vbscript:", "data:", "@import", "url(", "image-set(",
                                     "behavior:", "-moz-binding", "</", "\\", "<"}) {
    if (s.find(bad) != std::string::npos) return false;
  }
  return true;
}

bool is_safe_css(std::string_view c) {
  std::string bare;
  for (std::size_t i = 0; i < c.size();) {
    if (c.substr(i, 2) == "/*") {
      const std::size_t close = c.find("*/", i + 2);
      if (close == std::string_view::npos) return false;
      i = close + 2;
      continue;
    }
    bare += c[i++];
  }
  // Both forms are needed. Without comments, a word split by one shows up whole; with them, a "</"
  // inside a comment is still found, which would end a style element early.
  return is_safe_css_value(c) && is_safe_css_value(bare);
}

Sanitized sanitize_checked(std::string_view html) {
  if (html.size() > kMaxSanitizedBytes) {
    // Steps back while the byte at the cut continues a character, so the character on the limit is
    // left out whole.
    std::size_t cut = kMaxSanitizedBytes;
    while (cut > 0 && (static_cast<unsigned char>(html[cut]) & 0xC0) == 0x80) --cut;
    html = html.substr(0, cut);
  }
  // NUL bytes go before the scan, as one inside a tag name would end the name early and miss the
  // removal lists. `html` then views this copy, which must stay unchanged until the loop is done;
  // both exits wipe it.
  std::string without_nul;
  if (html.find('\0') != std::string_view::npos) {
    without_nul.reserve(html.size());
    for (const char c : html) {
      if (c != '\0') without_nul += c;
    }
    html = without_nul;
  }
  Sanitized out;
  std::string& o = out.html;
  o.reserve(html.size());
  const auto stop = [&] {
    out.complete = false;
    el::wipe(without_nul);
    return std::move(out);
  };
  std::size_t i = 0;
  while (i < html.size()) {
    const std::size_t lt = html.find('<', i);
    if (lt == std::string_view::npos) {
      o.append(html.substr(i));
      break;
    }
    o.append(html.substr(i, lt - i));
    i = lt;
    const std::string_view r = html.substr(i);
    if (r.size() == 1) {
      o += "&lt;";
      break;
    }
    if (r.starts_with("<!--")) {
      if (r.size() == 4) return stop();
      // These two short forms are complete comments in HTML. Searching for an ordinary end instead
      // would swallow the text after them.
      if (r.starts_with("<!-->")) { i += 5; continue; }
      if (r.starts_with("<!--->")) { i += 6; continue; }
      if (r.size() < 7) return stop();
      const std::size_t a = html.find("-->", i + 4), b = html.find("--!>", i + 4);
      if (a == std::string_view::npos && b == std::string_view::npos) return stop();
      // A comment may end either way, and the nearer end wins. A missing one is npos, the largest
      // value, so it loses the comparison.
      i = a <= b ? a + 3 : b + 4;
      continue;
    }
    // Must come before the general "<!" case, which would stop at the first '>' inside the section
    // and let the rest through as text.
    if (r.size() >= 9 && squeezed(r.substr(0, 9), false) == "<![cdata[") {
      const std::optional<std::size_t> end = skip_past(html, i + 9, "]]>");
      if (!end) return stop();
      i = *end;
      continue;
    }
    if (r.starts_with("<!") || r.starts_with("<?")) {
      const std::optional<std::size_t> end = skip_past(html, i + 1, ">");
      if (!end) return stop();
      i = *end;
      continue;
    }
    if (r.starts_with("</")) {
      // HTML treats an end tag without a letter as a comment up to the next '>', so nothing of it
      // is text.
      if (r.size() == 2 || !ascii_letter(r[2])) {
        const std::optional<std::size_t> end = skip_past(html, i + 1, ">");
        if (!end) return stop();
        i = *end;
        continue;
      }
      const std::optional<SanitizedTag> tag = parse_tag(r.substr(2));
      if (!tag) return stop();
      // Attributes on an end tag are parsed only to find its true end. End tags of removed
      // elements go as well, so none is left without its start.
      if (!listed(tag->name, kElementRemoval) && !listed(tag->name, kTagRemoval)) o.append("</").append(tag->name).append(">");
      i += 2 + tag->end;
      continue;
    }
    if (!ascii_letter(r[1])) {
      o += "&lt;";
      i += 1;
      continue;
    }
    const std::optional<SanitizedTag> tag = parse_tag(r.substr(1));
    if (!tag) return stop();
    const std::size_t after = i + 1 + tag->end;
    if (listed(tag->name, kElementRemoval)) {
      // A self-closing slash makes no difference here: without an end tag the pass stops. The
      // first matching end tag closes the element even when they nest, and what follows goes
      // through the loop as usual.
      const auto end = find_end_tag(html, after, tag->name);
      if (!end) return stop();
      if (tag->name == "style" && !tag->self_closing) {
        const std::string_view content = html.substr(after, end->first - after);
        if (is_safe_css(content) && is_safe_css(decode_entities(content))) {
          write_tag(*tag, o);
          o.append(content).append("</style>");
        }
      }
      i = end->second;
      continue;
    }
    if (!listed(tag->name, kTagRemoval)) write_tag(*tag, o);
    i = after;
  }
  el::wipe(without_nul);
  return out;
}

std::string sanitize(std::string_view html) { return sanitize_checked(html).html; }

std::optional<std::string> clean_pasted_html(std::string_view html, std::string_view plain) {
  Sanitized clean = sanitize_checked(html);
  // With no plain text to fall back on, the part before the fault is still returned.
  if (!clean.complete && !plain.empty()) {
    el::wipe(clean.html);
    return std::nullopt;
  }
  return std::move(clean.html);
}

}  // namespace kelp::clipboard::html

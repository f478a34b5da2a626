/*
 * Folds the element lists of several widths into one HTML body and one style sheet. The first
 * entry decides which elements appear and in what order; each is looked up by key path at the
 * other widths, and class_names gives it a class wherever its declarations differ from those at
 * the next narrower width. A ClassTable per width lets equal blocks share a class. The base table
 * is written bare and the others as min-width media rules from narrow to wide, so that a wider
 * rule overrides a narrower one.
 */
#include "kelp/export/page.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <optional>
#include <unordered_map>

#include "kelp/export/css_values.h"

namespace kelp::export_ {

namespace {

using ElementIndex = std::unordered_map<std::string_view, const StaticElement*>;

// Block text to class name, per width; names are the width's letter and the
// table's size before the insertion in base 36.
class ClassTable {
 public:
  explicit ClassTable(char letter) : letter_(letter) {}

  const std::string& name_of(const std::string& block) {
    auto [it, added] = names_.try_emplace(block);
    // The size already counts the new entry, hence the minus one: the first block gets "a0", the
    // 36th "az" and the 37th "a10".
    if (added) it->second = letter_ + base36(names_.size() - 1);
    return it->second;
  }
  bool empty() const { return names_.empty(); }

  // ".name{block}" for every class, sorted by name bytewise.
  std::string rules() const {
    std::vector<std::pair<std::string_view, std::string_view>> sorted;
    for (const auto& [block, name] : names_) sorted.emplace_back(name, block);
    // Names are unique, so the block never decides the order. An element has at most one class
    // from each table, so sorting cannot change which rule wins.
    std::sort(sorted.begin(), sorted.end());
    std::string out;
    for (const auto& [name, block] : sorted) out += "." + std::string(name) + "{" + std::string(block) + "}";
    return out;
  }

 private:
  static std::string base36(std::size_t n) {
    static constexpr char kDigits[] = "0123456789abcdefghijklmnopqrstuvwxyz";
    std::string out;
    // A do loop, so that 0 still yields the digit "0".
    do {
      out.insert(out.begin(), kDigits[n % 36]);
      n /= 36;
    } while (n != 0);
    return out;
  }

  char letter_;
  std::map<std::string, std::string> names_;
};

const StaticElement* find(const ElementIndex& index, std::string_view path) {
  const auto it = index.find(path);
  return it == index.end() ? nullptr : it->second;
}

// The element at each used width, or null where it is missing.
using Appearances = std::vector<const StaticElement*>;

// Collects the names declared at any width, in order of first sight. Every width's block then
// lists the same names, so a wider rule leaves no narrower value standing by accident.
std::vector<std::string_view> declared_names(const Appearances& at) {
  std::vector<std::string_view> names;
  for (const StaticElement* e : at) {
    if (e == nullptr) continue;
    for (const css::Declaration& d : e->declarations)
      if (std::find(names.begin(), names.end(), d.name) == names.end()) names.push_back(d.name);
  }
  const bool missing = std::find(at.begin(), at.end(), nullptr) != at.end();
  // An element hidden at one width must state its display at the others, or "display:none" would
  // carry on to wider ones.
  if (missing && std::find(names.begin(), names.end(), "display") == names.end()) names.push_back("display");
  return names;
}

std::string block_text(const StaticElement* e, const std::vector<std::string_view>& names) {
  if (e == nullptr) return "display:none";
  std::string out;
  for (const std::string_view name : names) {
    // A name declared only at another width is written out with its default here; if a name is
    // repeated, the last value counts.
    std::string_view value = css::default_value(name);
    for (const css::Declaration& d : e->declarations)
      if (d.name == name) value = d.value;
    if (!out.empty()) out += ";";
    out += std::string(name) + ":" + std::string(value);
  }
  return out;
}

std::vector<std::string> class_names(const Appearances& at, std::vector<ClassTable>& tables) {
  const std::vector<std::string_view> names = declared_names(at);
  std::vector<std::string> out;
  std::string previous;
  for (std::size_t w = 0; w < at.size(); ++w) {
    std::string block = block_text(at[w], names);
    // A min-width rule stays in force at wider widths, so only a change needs a class. The
    // comparison is with the width just before, not the base: a return to the base value needs its
    // own class too.
    if (w == 0 ? !block.empty() : block != previous) out.push_back(tables[w].name_of(block));
    previous = std::move(block);
  }
  return out;
}

std::string vw(float element_width, float viewport_width) {
  // Rounded up, so the stated size is not below the laid-out one: 300 of 360 is 83.3 percent and
  // gives 84vw.
  return css::shortest(std::ceil(element_width / viewport_width * 100.0f)) + "vw";
}

std::string sizes_attribute(const std::vector<WidthEntry>& entries, std::size_t used, const Appearances& at) {
  if (entries.size() == 1) return " sizes=\"" + vw(at[0]->width, entries[0].width) + "\"";
  std::string items;
  // Runs from the widest down to index 1, since a browser takes the first condition that matches.
  for (std::size_t w = used; w-- > 1;) {
    if (at[w] == nullptr) continue;
    items += "(min-width:" + css::shortest(entries[w].width) + "px) " + vw(at[w]->width, entries[w].width) + ",";
  }
  return " sizes=\"" + items + (at[0] ? vw(at[0]->width, entries[0].width) : std::string("100vw")) + "\"";
}

std::string open_tag(const StaticElement& e, const std::vector<std::string>& classes, const std::string& sizes) {
  std::string list = e.has_text ? "t" : "";
  for (const std::string& c : classes) list += (list.empty() ? "" : " ") + c;
  std::string out = "<" + std::string(e.tag);
  if (e.depth == 0) out += " data-kelp-static";
  if (!list.empty()) out += " class=\"" + list + "\"";
  return out + e.attributes + sizes + ">";
}

}  // namespace

ExportPage page(const std::vector<WidthEntry>& entries) {
  if (entries.empty()) return {};
  const std::size_t used = std::min(entries.size(), kMaxWidths);
  std::vector<ElementIndex> indices(used);
  std::vector<ClassTable> tables;
  for (std::size_t w = 0; w < used; ++w) {
    // The index holds views and pointers into `entries`, which outlive it; for a repeated key path
    // the first element is kept.
    for (const StaticElement& e : entries[w].elements) indices[w].emplace(e.key_path, &e);
    tables.emplace_back(static_cast<char>('a' + w));
  }
  std::string body;
  std::vector<std::string_view> open;
  for (const StaticElement& e : entries[0].elements) {
    Appearances at(used);
    at[0] = &e;
    for (std::size_t w = 1; w < used; ++w) at[w] = find(indices[w], e.key_path);
    const std::vector<std::string> classes = class_names(at, tables);
    const bool has_srcset = e.attributes.find(" srcset=") != std::string::npos;
    // Closes until as many elements are open as this one's depth: with r, a and b open, an element
    // of depth 1 closes b and a.
    while (open.size() > e.depth) {
      body += "</" + std::string(open.back()) + ">";
      open.pop_back();
    }
    body += open_tag(e, classes, has_srcset ? sizes_attribute(entries, used, at) : std::string());
    // An img has no closing tag, so it never goes on the stack.
    if (e.tag == "img") continue;
    body += e.inner_html.value_or("");
    open.push_back(e.tag);
  }
  while (!open.empty()) {
    body += "</" + std::string(open.back()) + ">";
    open.pop_back();
  }
  std::string css(kResetCss);
  css += tables[0].rules();
  for (std::size_t w = 1; w < used; ++w)
    if (!tables[w].empty()) css += "@media (min-width:" + css::shortest(entries[w].width) + "px){" + tables[w].rules() + "}";
  return {.body = std::move(body), .css = std::move(css)};
}

}  // namespace kelp::export_

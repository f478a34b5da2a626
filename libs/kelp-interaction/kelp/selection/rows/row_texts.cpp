#include "kelp/selection/rows/row_texts.h"

#include <string>

#include "kelp/commit/key_path.h"
#include "kelp/selection/copy_text.h"

namespace kelp::selection::rows {
namespace {

struct Walker {
  const RowWalk& walk;
  std::vector<RowText>& texts;
  std::vector<RowCopyHandler>& handlers;
  std::uint64_t counter = 0;

  // A parent that lays its children out in a row puts a tab between them.
  static bool lays_out_in_a_row(const el::El& e) {
    const kelp_layout::style::FullStyle f = e.style().expand();
    return f.display == box_layout::Display::Flex && (f.flex_direction == box_layout::FlexDirection::Row ||
                                                      f.flex_direction == box_layout::FlexDirection::RowReverse);
  }

  static bool gives_text(const el::El& e) {
    const el::TextBody* t = e.text_body();
    return e.edit() == nullptr && t != nullptr && t->selectable != 0 && t->secure == 0;
  }

  void add_text(const el::El& e, const std::string& path, const std::string& rel,
                const std::optional<std::string>& scope) {
    texts.push_back(RowText{.text = e.text_record(),
                            .list_key = std::string(walk.list_key),
                            .row_key = std::string(walk.row_key),
                            .path_in_row = rel,
                            .key_path = path,
                            .own_key = e.key(),
                            .scope = scope,
                            .row = walk.row,
                            .ordinal = counter++});
  }

  void child(const el::El& c, std::uint64_t i, const std::string& path, const std::string& rel, bool hidden,
             const std::optional<std::string>& scope, bool row_parent, bool& had) {
    const std::size_t before = texts.size();
    visit(c, commit::key_path::join(path, c.key(), i), commit::key_path::join(rel, c.key(), i), hidden, scope);
    if (texts.size() == before) return;
    if (had) texts[before].tab = row_parent;
    had = true;
  }

  void visit(const el::El& e, const std::string& path, const std::string& rel, bool hidden_above,
             std::optional<std::string> scope) {
    const bool hidden = hidden_above || e.flags().hidden;
    if (e.flags().selection_scope) scope = path;
    if (!hidden && e.handlers().on_copy) handlers.push_back({.key_path = path, .handler = e.handlers().on_copy});
    bool had = false;
    if (!hidden && gives_text(e)) {
      add_text(e, path, rel, scope);
      had = true;
    }
    const bool row_parent = lays_out_in_a_row(e);
    std::uint64_t i = 0;
    if (const auto& shared = e.shared_children()) {
      for (const el::El& c : shared->items) child(c, i++, path, rel, hidden, scope, row_parent, had);
    }
    for (const el::El& c : e.children()) child(c, i++, path, rel, hidden, scope, row_parent, had);
  }
};

}  // namespace

void row_texts(const el::El& row, const RowWalk& walk, std::vector<RowText>& texts,
             std::vector<RowCopyHandler>& handlers) {
  Walker w{.walk = walk, .texts = texts, .handlers = handlers};
  std::string path(walk.list_key);
  path += '/';
  path += walk.row_key;
  w.visit(row, path, std::string(), walk.hidden,
          walk.scope ? std::optional<std::string>(*walk.scope) : std::nullopt);
}

std::string relative_to(std::string_view path, std::optional<std::string_view> base) {
  if (!base) return std::string(path);
  if (path == *base) return {};
  if (path.size() > base->size() && path.starts_with(*base) && path[base->size()] == '/') {
    return std::string(path.substr(base->size() + 1));
  }
  return std::string(path);
}

el::SelectedPiece piece_of_row_text(const RowText& t, std::uint64_t start, std::uint64_t end, std::optional<std::string_view> base) {
  const el::TextBody& body = *t.text;
  el::SelectedPiece out{.key_path = relative_to(t.key_path, base),
                    .text = body.copy_text(static_cast<std::uint32_t>(start), static_cast<std::uint32_t>(end))
                                .value_or(std::string()),
                    .own_key = t.own_key,
                    .start = start,
                    .end = end,
                    .text_length = body.text.size()};
  if (!body.text.empty() && start < end) {
    const window_state::ByteRange content = content_span(body);
    out.whole = start <= content.start && end >= content.end;
  }
  return out;
}

}  // namespace kelp::selection::rows

#include <algorithm>
#include <cstring>
#include <iterator>

#include "kelp/text/para.h"

namespace kelp::text {

std::optional<ParaReuse::Source> ParaReuse::find(std::uint64_t key, std::string_view text) {
  const auto it = entries_.find(key);
  if (it == entries_.end()) return std::nullopt;
  base::Rc<ParaLayout> layout = resolve(it->second);
  if (!layout) {
    entries_.erase(it);
    return std::nullopt;
  }
  const ParaPiece& p = layout->pieces[it->second.piece];
  // The key covers the paragraph's bytes by a digest only: the bytes themselves decide.
  const std::string_view held = std::string_view(layout->text).substr(p.text_start, p.text_end - p.text_start);
  if (held != text) return std::nullopt;
  return Source{.layout = std::move(layout), .piece = it->second.piece};
}

base::Rc<ParaLayout> ParaReuse::resolve(Entry& e) const {
  // Every edit leads to a layout made after the one it was made from: the walk ends.
  while (true) {
    if (base::Rc<ParaLayout> layout = e.layout.lock()) return layout;
    const auto f =
        std::find_if(forwards_.rbegin(), forwards_.rend(), [&](const Forward& f) { return f.from_id == e.id; });
    if (f == forwards_.rend() || (e.piece >= f->first && e.piece < f->after)) return {};
    if (e.piece >= f->after) e.piece = static_cast<std::uint32_t>(e.piece + f->shift);
    e.layout = f->to;
    e.id = f->to_id;
  }
}

namespace {

// The layouts an edited text is looked for in: one per field edited at a time, or so.
constexpr std::size_t recent_layouts = 4;
// The edits an entry may follow before a purge moves every entry to its layout: each is a
// step of a walk, and a purge visits every entry.
constexpr std::size_t edits_followed = 16;

}  // namespace

std::vector<base::Rc<ParaLayout>> ParaReuse::recent() const {
  std::vector<base::Rc<ParaLayout>> out;
  for (const base::Weak<ParaLayout>& w : recent_) {
    if (base::Rc<ParaLayout> l = w.lock()) out.push_back(std::move(l));
  }
  return out;
}

void ParaReuse::make_recent(const base::Rc<ParaLayout>& layout, const base::Weak<ParaLayout>& weak) {
  std::erase_if(recent_, [&](const base::Weak<ParaLayout>& w) {
    const base::Rc<ParaLayout> l = w.lock();
    return !l || l.same_record(layout);
  });
  recent_.insert(recent_.begin(), weak);
  if (recent_.size() > recent_layouts) recent_.resize(recent_layouts);
}

void ParaReuse::purge() {
  for (auto it = entries_.begin(); it != entries_.end();) {
    it = resolve(it->second) ? std::next(it) : entries_.erase(it);
  }
  forwards_.clear();
  purge_at_ = std::max<std::size_t>(4096, entries_.size() * 2);
}

void ParaReuse::record(const base::Rc<ParaLayout>& layout) {
  const base::Weak<ParaLayout> weak(layout);
  make_recent(layout, weak);
  for (std::uint32_t i = 0; i < layout->pieces.size(); ++i) {
    entries_.insert_or_assign(layout->pieces[i].key, Entry{.layout = weak, .id = layout.get(), .piece = i});
  }
  // Paragraphs replaced by an edit leave their keys behind on released layouts.
  if (entries_.size() > purge_at_) purge();
}

void ParaReuse::record_edit(const base::Rc<ParaLayout>& layout, const EditedPieces& edit) {
  if (forwards_.size() >= edits_followed) purge();
  const base::Weak<ParaLayout> weak(layout);
  make_recent(layout, weak);
  for (std::uint32_t i = edit.first; i < edit.rebuilt_end; ++i) {
    entries_.insert_or_assign(layout->pieces[i].key, Entry{.layout = weak, .id = layout.get(), .piece = i});
  }
  forwards_.push_back({.from = base::Weak<ParaLayout>(edit.before),
                       .to = weak,
                       .from_id = edit.before.get(),
                       .to_id = layout.get(),
                       .first = edit.first,
                       .after = edit.after,
                       .shift = static_cast<std::int64_t>(edit.rebuilt_end) - edit.after});
  if (entries_.size() > purge_at_) purge();
}

void ParaReuse::clear() {
  entries_.clear();
  forwards_.clear();
  recent_.clear();
  purge_at_ = 4096;
}

}  // namespace kelp::text

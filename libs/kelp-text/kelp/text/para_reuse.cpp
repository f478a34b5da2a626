#include <algorithm>
#include <cstring>

#include "kelp/text/para.h"

namespace kelp::text {

std::optional<ParaReuse::Source> ParaReuse::find(std::uint64_t key, std::string_view text) {
  const auto it = entries_.find(key);
  if (it == entries_.end()) return std::nullopt;
  base::Rc<ParaLayout> layout = it->second.layout.lock();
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

namespace {

// The layouts an edited text is looked for in: one per field edited at a time, or so.
constexpr std::size_t recent_layouts = 4;

}  // namespace

std::vector<base::Rc<ParaLayout>> ParaReuse::recent() const {
  std::vector<base::Rc<ParaLayout>> out;
  for (const base::Weak<ParaLayout>& w : recent_) {
    if (base::Rc<ParaLayout> l = w.lock()) out.push_back(std::move(l));
  }
  return out;
}

void ParaReuse::record(const base::Rc<ParaLayout>& layout) {
  const base::Weak<ParaLayout> weak(layout);
  std::erase_if(recent_, [&](const base::Weak<ParaLayout>& w) {
    const base::Rc<ParaLayout> l = w.lock();
    return !l || l.same_record(layout);
  });
  recent_.insert(recent_.begin(), weak);
  if (recent_.size() > recent_layouts) recent_.resize(recent_layouts);
  for (std::uint32_t i = 0; i < layout->pieces.size(); ++i) {
    entries_.insert_or_assign(layout->pieces[i].key, Entry{.layout = weak, .piece = i});
  }
  // Paragraphs replaced by an edit leave their keys behind on released layouts.
  if (entries_.size() > purge_at_) {
    std::erase_if(entries_, [](const auto& kv) { return !kv.second.layout.lock(); });
    purge_at_ = std::max<std::size_t>(4096, entries_.size() * 2);
  }
}

void ParaReuse::clear() {
  entries_.clear();
  recent_.clear();
  purge_at_ = 4096;
}

}  // namespace kelp::text

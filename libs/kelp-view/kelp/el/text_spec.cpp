#include "kelp/el/text_spec.h"

#include <algorithm>

#include "base/fatal.h"
#include "kelp/el/case_transform.h"
#include "kelp/el/wipe.h"

namespace kelp::el::text_spec {
namespace {

void sort_cuts(std::vector<std::uint32_t>& cuts) {
  // Cut points are few: insertion sort while they are.
  if (cuts.size() <= 20) {
    for (std::size_t i = 1; i < cuts.size(); ++i) {
      for (std::size_t j = i; j > 0 && cuts[j] < cuts[j - 1]; --j) std::swap(cuts[j], cuts[j - 1]);
    }
  } else {
    std::sort(cuts.begin(), cuts.end());
  }
  cuts.erase(std::unique(cuts.begin(), cuts.end()), cuts.end());
}

void split_spans(TextBody& body) {
  std::vector<TextSpan> out;
  out.reserve(body.spans.size());
  std::vector<std::uint32_t> cuts;
  for (const TextSpan& span : body.spans) {
    cuts.assign({span.start, span.end});
    for (const WordRecord& r : body.split_ranges) {
      const TextRange range = split_range_of(r);
      for (const std::uint32_t bound : {range.start, range.end}) {
        if (span.start < bound && bound < span.end) cuts.push_back(bound);
      }
    }
    sort_cuts(cuts);
    split_span(cuts, span, out);
  }
  body.spans = std::move(out);
}

void transform_case(TextBody& body) {
  text_case::CaseResult r = text_case::case_transform(body.text_case, std::move(body.text));
  wipe(body.text);  // the move leaves a short text in the record
  const auto& map = r.map;
  auto move = [&](std::uint32_t& offset) { offset = text_case::map_offset(map, offset); };
  for (TextSpan& s : body.spans) move(s.start), move(s.end);
  for (TextLink& l : body.links) move(l.range.start), move(l.range.end);
  for (TextRange& k : body.copy_skips) move(k.start), move(k.end);
  for (WordRecord& w : body.split_ranges) move(w[4]), move(w[5]);
  for (WordRecord& w : body.edit_ranges) move(w[0]), move(w[1]);
  for (RangeNote& n : body.range_notes) move(n.range.start), move(n.range.end);
  // Moved straight into the record, each source zero-filled after: no
  // temporary is left holding a short text.
  body.text = std::move(r.shown);
  wipe(r.shown);
  AsWritten& written = body.as_written.emplace();
  written.text = std::move(r.written);
  wipe(r.written);
  written.map = std::move(r.map);
}

// Whether any rule of `prepare_for_commit` changes the record or stops on it.
bool changes_at_commit(const TextBody& body, const EditField* edit) {
  if (body.secure || body.live_source) return true;
  if (edit != nullptr) {
    const EditState& state = edit->state;
    return body.wrap != 0 && state.secure && !state.revealed && state.mode == LineMode::Multi;
  }
  return body.text_case != TextCase::AsWritten || !body.split_ranges.empty();
}

}  // namespace

void split_span(std::span<const std::uint32_t> cuts, const TextSpan& span, std::vector<TextSpan>& out) {
  for (std::size_t i = 0; i + 1 < cuts.size(); ++i) {
    TextSpan piece = span;
    piece.start = cuts[i];
    piece.end = cuts[i + 1];
    out.push_back(piece);
  }
}

void prepare(TextBody& body) {
  body.layout_key.reset();
  body.built_from.reset();
  if (body.secure) {
    body.text_case = TextCase::AsWritten;
    return;
  }
  if (!body.split_ranges.empty()) split_spans(body);
  if (body.text_case != TextCase::AsWritten) transform_case(body);
}

void prepare_for_commit(Rc<TextBody>& record, const EditField* edit) {
  if (!record || !changes_at_commit(*record, edit)) return;
  TextBody& body = record.make_mut();
  if (body.secure) {
    // Each target and details record is zero-filled when its last copy goes.
    body.links.clear();
    body.split_ranges.clear();
    body.selectable = 0;
    body.rolling.reset();
    body.live_source.reset();
  }
  if (edit != nullptr) {
    const EditState& state = edit->state;
    if (state.secure && !state.revealed && state.mode == LineMode::Multi) body.wrap = 0;
  } else if (body.secure) {
    body.text_case = TextCase::AsWritten;
    if (!body.revealed) body.mask_secure();
  }
  if (body.live_source && (edit != nullptr || body.secure || body.wrap != 0 || !body.spans.empty() ||
                           body.fade_limit >= 0 || body.truncate != 0 || body.word_duration >= 0)) {
    base::fatal(kLiveTextNotPlain);
  }
  const bool plain = !body.secure && body.text_case == TextCase::AsWritten && body.split_ranges.empty();
  if (edit == nullptr && !plain) prepare(body);
  if (body.secure && edit != nullptr) {
    // No cached form of a secret survives a commit (`prepare` already dropped
    // them for a secret that is not edited).
    body.layout_key.reset();
    body.built_from.reset();
  }
}

}  // namespace kelp::el::text_spec

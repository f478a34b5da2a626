/*
 * Decides what a key press means, reading the session but leaving changes to the caller, who gets
 * an outcome that often carries a request. key_action sorts out keys that are not for the
 * playground, folds the typed character and hands both to the side's or the list's handler. Both
 * handlers look up triggers in the same list that side_triggers returns, so a key fires just when
 * that list has it.
 */
#include "kelp/playground/keys.h"

#include <algorithm>

#include "base/utf8.h"
#include "kelp/playground/live_session.h"
#include "kelp/playground/names.h"
#include "kelp/playground/requests.h"
#include "kelp/playground/tree.h"

namespace kelp::playground::live {
namespace {

namespace pg = runtime::playground;
using el::NamedKey;
using runtime::PlaygroundRequest;
using Kind = runtime::PlaygroundRequestKind;

constexpr char32_t kReplay = 'r';

bool is(const el::KeyEvent& e, NamedKey k) {
  const auto* named = std::get_if<NamedKey>(&e.key);
  return named != nullptr && *named == k;
}

bool control(const el::KeyEvent& e) { return e.ctrl || e.cmd; }

// The typed character: one character of text without Control, A to Z folded.
std::optional<char32_t> typed(const el::KeyEvent& e) {
  const auto* text = std::get_if<el::TextKey>(&e.key);
  if (control(e) || text == nullptr) return std::nullopt;
  const std::optional<base::Utf8Char> c = base::decode_utf8_char(text->text);
  // The text must be exactly one code point: a letter followed by a combining mark decodes to
  // fewer bytes than the text holds and gives nothing. Folding makes R match r, but leaves letters
  // outside ASCII as they are.
  if (!c || c->size != text->text.size()) return std::nullopt;
  if (c->value >= 'A' && c->value <= 'Z') return c->value - 'A' + 'a';
  return c->value;
}

pg::KeyOutcome request(PlaygroundRequest r) { return pg::KeyOutcome{std::move(r)}; }

// A row that is not a story must be a group, or std::get throws. The path is copied into the
// request, which then does not depend on the row.
pg::KeyOutcome move_to(const TreeRow& row) {
  if (const auto* story = std::get_if<StoryRow>(&row)) return request({.kind = Kind::Select, .value = story->index});
  return request({.kind = Kind::SetCursorGroup, .entry = std::string(std::get<GroupRow>(row).path)});
}

std::optional<std::size_t> cursor_row(const LiveSession& s, const std::vector<TreeRow>& rows) {
  for (std::size_t r = 0; r < rows.size(); ++r) {
    // While a group has the cursor, only its own row counts, even if the selected story is listed
    // too. No match, as when the row is not among those listed, gives none.
    if (s.cursor_group) {
      if (const auto* g = std::get_if<GroupRow>(&rows[r]); g != nullptr && g->path == *s.cursor_group) return r;
    } else if (const auto* st = std::get_if<StoryRow>(&rows[r]); st != nullptr && st->index == s.selected) {
      return r;
    }
  }
  return std::nullopt;
}

bool is_story_row(const TreeRow& row) { return std::holds_alternative<StoryRow>(row); }

pg::KeyOutcome controls_zone(const LiveSession& s, const el::KeyEvent& e, std::optional<char32_t> ch) {
  // These leave the side whatever the modifiers, so Shift+Tab does the same as Tab.
  if (is(e, NamedKey::Left) || is(e, NamedKey::Escape) || is(e, NamedKey::Tab)) return pg::LeaveToList{};
  if (!control(e) && is(e, NamedKey::Up)) return pg::MoveInSide{.step = -1};
  if (!control(e) && is(e, NamedKey::Down)) return pg::MoveInSide{.step = 1};
  if (!ch || *ch == ' ') return pg::Pass{};
  // Digits go to variants before triggers. With three variants, 3 requests index 2, while 4 falls
  // through and may still be a trigger.
  if (*ch >= '1' && *ch <= '9' && static_cast<std::size_t>(*ch - '0') <= variant_count(s, s.selected)) {
    return request({.kind = Kind::SetVariant, .value = static_cast<std::uint64_t>(*ch - '1')});
  }
  if (auto r = trigger_for_key(s, *ch)) return request(std::move(*r));
  return pg::Pass{};
}

// Up, Down, 'j', 'k', Enter, Left and Right over the list's rows.
pg::KeyOutcome list_moves(const LiveSession& s, const el::KeyEvent& e, std::optional<char32_t> ch,
                          const std::vector<TreeRow>& rows) {
  const std::optional<std::size_t> at = cursor_row(s, rows);
  // The rows must hold at least one story, which list_zone checks: both searches are dereferenced
  // below without a test, and n is used as a divisor.
  const auto first_story = std::find_if(rows.begin(), rows.end(), is_story_row);
  const auto last_story = std::find_if(rows.rbegin(), rows.rend(), is_story_row);
  const std::size_t n = rows.size();
  const std::size_t from = at.value_or(0);
  if (is(e, NamedKey::Up)) {
    if (control(e)) return move_to(*first_story);
    const auto first_pos = static_cast<std::size_t>(first_story - rows.begin());
    // With a filter typed, Up from the first story or above it goes back to the filter. With a
    // blank filter it wraps instead: from row 0 of 5, (0 + 5 - 1) % 5 is 4.
    if (!s.filter_blank() && (!at || *at <= first_pos)) return pg::FocusFilter{};
    return move_to(rows[at ? (from + n - 1) % n : 0]);
  }
  if (is(e, NamedKey::Down)) {
    if (control(e)) return move_to(*last_story);
    return move_to(rows[at ? (from + 1) % n : 0]);
  }
  if (control(e)) return pg::Pass{};
  if (ch == U'j' || ch == U'k') {
    // Stepping back is stepping n - 1 forward, which keeps the unsigned index from going below
    // zero: from row 1 of 5, (1 + 4) % 5 is 0. The loop makes n tries and reaches the starting row
    // last, so a lone story finds itself.
    const std::size_t step = ch == U'j' ? 1 : n - 1;
    for (std::size_t r = (from + step) % n, k = 0; k < n; r = (r + step) % n, ++k) {
      if (is_story_row(rows[r])) return move_to(rows[r]);
    }
    return pg::Pass{};
  }
  if (is(e, NamedKey::Enter)) {
    if (s.cursor_group) return request({.kind = Kind::SetGroupCollapsed, .entry = *s.cursor_group, .value = 2});
    return pg::Pass{};
  }
  if (is(e, NamedKey::Left)) {
    if (!s.cursor_group) {
      // The selection may lie past the last story, in which case there is no group to look up.
      if (s.selected >= s.story_count()) return pg::Pass{};
      return request({.kind = Kind::SetCursorGroup, .entry = std::string(group_of(s, s.selected))});
    }
    // Left first collapses an open group and, once collapsed, moves to its parent. With a filter
    // typed it skips the collapsing and goes straight to the parent.
    if (!is_collapsed(s, *s.cursor_group) && s.filter_blank()) {
      return request({.kind = Kind::SetGroupCollapsed, .entry = *s.cursor_group, .value = 1});
    }
    if (auto parent = tree::parent_path(*s.cursor_group)) {
      return request({.kind = Kind::SetCursorGroup, .entry = std::string(*parent)});
    }
    return pg::Pass{};
  }
  if (is(e, NamedKey::Right)) {
    if (!s.cursor_group) return e.shift ? pg::KeyOutcome{pg::Pass{}} : pg::KeyOutcome{pg::EnterSide{}};
    if (e.shift) return pg::Pass{};
    if (is_collapsed(s, *s.cursor_group)) {
      return request({.kind = Kind::SetGroupCollapsed, .entry = *s.cursor_group, .value = 0});
    }
    // An open group that is the last row, or has no row at all, has nothing below it to enter.
    if (!at || *at + 1 >= n) return pg::Pass{};
    const TreeRow& next = rows[*at + 1];
    if (is_story_row(next)) return move_to(next);
    // A group at depth 0 starts a new top-level branch, so Right does not run on into it.
    if (std::get<GroupRow>(next).depth > 0) return move_to(next);
    return pg::Pass{};
  }
  return pg::Pass{};
}

pg::KeyOutcome list_zone(const LiveSession& s, const el::KeyEvent& e, std::optional<char32_t> ch) {
  if (ch) {
    // Triggers come before navigation, so a story that uses j as a trigger takes that key from the
    // list moves.
    if (auto r = trigger_for_key(s, *ch)) return request(std::move(*r));
    if (*ch == '/') return pg::FocusFilter{};
  }
  if (is(e, NamedKey::Tab)) return e.shift ? pg::KeyOutcome{pg::EnterStage{}} : pg::KeyOutcome{pg::EnterSide{}};
  const std::vector<TreeRow> rows = tree::rows(s);
  pg::KeyOutcome out = pg::Pass{};
  // With no story listed, the moves are skipped altogether, as list_moves relies on finding one.
  if (std::any_of(rows.begin(), rows.end(), is_story_row)) out = list_moves(s, e, ch, rows);
  const bool arrow_or_enter = is(e, NamedKey::Left) || is(e, NamedKey::Right) || is(e, NamedKey::Up) ||
                              is(e, NamedKey::Down) || is(e, NamedKey::Enter);
  // An arrow or Enter that led nowhere is reported as handled rather than passed on; with Control
  // held it stays a pass.
  if (std::holds_alternative<pg::Pass>(out) && arrow_or_enter && !control(e)) return pg::Handled{};
  return out;
}

}  // namespace

// Scenes take the triggers recorded at their index, and stories are asked for theirs with their
// current state. A story without state gets no triggers at all, not even Replay, while a stateful
// one whose state is absent gets Replay alone.
std::vector<TriggerItem> side_triggers(const LiveSession& s) {
  std::vector<TriggerItem> items;
  if (s.is_scene(s.selected)) {
    for (const Trigger& t : s.triggers) {
      if (t.at == s.selected) items.push_back({.key = t.key, .label = t.label});
    }
  } else if (const RegisteredStory* r = s.registered(s.selected)) {
    if (!r->story->stateful()) return {};
    if (runtime::AppState* state = s.state_of(s.selected)) items = r->story->trigger_keys(*state);
  }
  const auto replay = std::find_if(items.begin(), items.end(), [](const TriggerItem& t) { return t.key == kReplay; });
  if (replay != items.end()) {
    // Brings the story's own replay entry to the front with its label, keeping the rest in order:
    // a, b, r becomes r, a, b.
    std::rotate(items.begin(), replay, replay + 1);
  } else {
    items.insert(items.begin(), TriggerItem{.key = kReplay, .label = "Replay"});
  }
  return items;
}

std::optional<PlaygroundRequest> trigger_for_key(const LiveSession& s, char32_t key) {
  for (const TriggerItem& t : side_triggers(s)) {
    if (t.key != key) continue;
    // The replay key restages even when the story lists it itself, so a story cannot receive it as
    // a fired trigger.
    if (key == kReplay) return PlaygroundRequest{.kind = Kind::Restage};
    return PlaygroundRequest{.kind = Kind::Fire, .value = key};
  }
  return std::nullopt;
}

pg::KeyOutcome key_action(const LiveSession& s, const el::KeyEvent& event, pg::FocusArea zone) {
  // Shift, Control and Command are let through, because the handlers below give them meanings of
  // their own.
  if (event.alt || event.logo || zone == pg::FocusArea::Stage || !s.is_open) return pg::Pass{};
  const std::optional<char32_t> ch = typed(event);
  if (zone == pg::FocusArea::Side) return controls_zone(s, event, ch);
  return list_zone(s, event, ch);
}

}  // namespace kelp::playground::live

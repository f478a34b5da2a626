/*
 * Merges handler transactions and tells whether one asks for anything. `append` takes the later
 * transaction by value and moves its contents out, with helpers for lists and optional slots and
 * separate handling where fields depend on each other. `asks_anything` walks the same requests
 * without changing them. A new request field needs a line in both: left out of `append` it is lost
 * in the merge, and left out of `asks_anything` a transaction holding only that field looks empty.
 */
#include "kelp/runtime/tx.h"

#include <iterator>

#include "kelp/runtime/file_dialog_request.h"

namespace kelp::runtime {

namespace {

template <class T>
void append_list(std::vector<T>& into, std::vector<T>& from) {
  if (from.empty()) return;
  // An empty target takes over the whole buffer, so no element is moved singly. Otherwise the
  // later items go behind the held ones, which keeps request order.
  if (into.empty()) {
    into = std::move(from);
    return;
  }
  into.reserve(into.size() + from.size());
  std::move(from.begin(), from.end(), std::back_inserter(into));
}

// An empty later slot leaves the held value alone; it cannot be used to clear it.
template <class T>
void take_present(std::optional<T>& into, std::optional<T>& from) {
  if (from) into = std::move(from);
}

// Unset counts as the lowest value, below false.
std::optional<bool> larger_set(std::optional<bool> a, std::optional<bool> b) {
  if (!a) return b;
  if (!b) return a;
  return *a || *b;
}

}  // namespace

// The first line creates the trace records, and from then on `asks_anything` is true for this
// transaction.
void Tx::log(std::string line) {
  if (!trace) trace.emplace();
  trace->lines.push_back(std::move(line));
}

bool Tx::has_scroll_requests() const {
  return !reveals.empty() || !scroll_to_ends.empty() || !page_requests.empty() || !scroll_to_keys.empty();
}

bool Tx::asks_anything() const {
  const bool lists = !deferred.empty() || !point_queries.empty() || !text_flights.empty() || !text_snapshots.empty() ||
                     !text_origins.empty() || has_scroll_requests() || !dirty_keys.empty() || !keep_in_place.empty() ||
                     !events.empty() || !requeue.empty() || !menus.empty() || !file_dialogs.empty() ||
                     !input_records.empty() || !urls.empty() || !wakes.empty() || !playground.empty() ||
                     !landings.empty() || !clipboard_reads.empty();
  // Optional settings count by presence, not by value: `srgb_text` set to false still asks for
  // something.
  const bool slots = clipboard || title || text_config || trace || selection || motion || paint_spring || rewind_tape || snapshot_sink ||
                     window_size || bool_setting || srgb_text || srgb_blend || text_rendering;
  // `handlers_ran` is left out on purpose of this list, since it records a call and requests
  // nothing; `append` still merges it.
  const bool flags = commit || instant_flag || settle || relayout_only || relayout_second || end_request || reset ||
                     clear_clipboard || user_scroll || release_focus || selection_flag || remember_focus || paste ||
                     unclipped_flights || window_operations.any();
  return lists || slots || flags;
}

void Tx::append(Tx b) {
  append_list(deferred, b.deferred);
  append_list(point_queries, b.point_queries);
  append_list(text_flights, b.text_flights);
  append_list(text_snapshots, b.text_snapshots);
  append_list(text_origins, b.text_origins);
  append_list(reveals, b.reveals);
  append_list(scroll_to_ends, b.scroll_to_ends);
  append_list(page_requests, b.page_requests);
  append_list(scroll_to_keys, b.scroll_to_keys);
  append_list(dirty_keys, b.dirty_keys);
  append_list(keep_in_place, b.keep_in_place);
  append_list(events, b.events);
  append_list(requeue, b.requeue);
  append_list(menus, b.menus);
  append_list(file_dialogs, b.file_dialogs);
  append_list(input_records, b.input_records);
  append_list(urls, b.urls);
  append_list(wakes, b.wakes);
  append_list(playground, b.playground);
  append_list(landings, b.landings);
  append_list(clipboard_reads, b.clipboard_reads);

  // A later clear drops an earlier secret write, which must not reach the
  // clipboard after it; a plain copy stays. A later write replaces the earlier.
  if (b.clear_clipboard && clipboard && clipboard->expires_after) clipboard.reset();
  // Has to come after the check above: merged first, a secret that `b` carries together with a
  // clear would itself be dropped.
  if (b.clipboard) {
    replace_content(clipboard, std::move(*b.clipboard));
    b.clipboard.reset();
  }
  take_present(title, b.title);
  take_present(text_config, b.text_config);
  // A merged-in request replaces the held one together with its silent flag.
  if (b.selection) {
    selection = std::move(b.selection);
    selection_flag = b.selection_flag;
  }
  take_present(paint_spring, b.paint_spring);
  // The optional decides, not the tape inside it, so a later request to detach replaces an earlier
  // attach. The sink below has no such outer layer: null there means nothing was asked.
  take_present(rewind_tape, b.rewind_tape);
  if (b.snapshot_sink) snapshot_sink = std::move(b.snapshot_sink);
  take_present(window_size, b.window_size);
  // An override without a spring is ignored and leaves the held one in force.
  if (b.motion && b.motion->spring) motion = std::move(b.motion);
  if (b.trace) {
    // Trace records are joined rather than replaced, so the held transaction's lines and samples
    // stay in front of the later ones.
    if (!trace) trace.emplace();
    append_list(trace->lines, b.trace->lines);
    append_list(trace->samples, b.trace->samples);
  }

  // Merging can raise a flag but not lower one.
  commit |= b.commit;
  instant_flag |= b.instant_flag;
  settle |= b.settle;
  relayout_only |= b.relayout_only;
  relayout_second |= b.relayout_second;
  end_request |= b.end_request;
  reset |= b.reset;
  clear_clipboard |= b.clear_clipboard;
  user_scroll |= b.user_scroll;
  release_focus |= b.release_focus;
  paste |= b.paste;
  remember_focus |= b.remember_focus;
  unclipped_flights |= b.unclipped_flights;
  handlers_ran |= b.handlers_ran;
  window_operations.merge(b.window_operations);

  // Here the order of the two transactions does not matter: a held true survives a later false.
  // With `srgb_text` below, the same pair ends as false.
  bool_setting = larger_set(bool_setting, b.bool_setting);
  take_present(srgb_text, b.srgb_text);
  take_present(srgb_blend, b.srgb_blend);
  take_present(text_rendering, b.text_rendering);
}

void Tx::open_file_dialog(FileDialogRequest request) {
  file_dialogs.push_back(std::make_shared<FileDialogSlot>(FileDialogSlot{.request = std::move(request)}));
}

}  // namespace kelp::runtime

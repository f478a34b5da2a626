/*
 * Answers whether a transaction still holds any of the requests named here, by presence alone and
 * without changing it. The members are tested in three groups by how they show a request, as
 * containers, slots or flags, and the first hit ends the search.
 */
#include "kelp/windows/app/requests_left.h"

namespace kelp::windows {
namespace {

bool lists_left(const runtime::Tx& tx) {
  return !tx.deferred.empty() || !tx.point_queries.empty() || !tx.text_flights.empty() ||
         !tx.text_snapshots.empty() || !tx.text_origins.empty() || !tx.reveals.empty() ||
         !tx.scroll_to_ends.empty() || !tx.page_requests.empty() || !tx.scroll_to_keys.empty() ||
         !tx.dirty_keys.empty() || !tx.sticky_keys.empty() || !tx.events.empty() || !tx.requeue.empty() ||
         !tx.menus.empty() || !tx.file_dialogs.empty() || !tx.input_records.empty() || !tx.urls.empty() ||
         !tx.wakes.empty() || !tx.playground.empty() || !tx.landings.empty() || !tx.clipboard_reads.empty();
}

bool slots_left(const runtime::Tx& tx) {
  // bool_setting is an optional, so one that holds false still counts as a request: the test is
  // whether it is set, not what it says.
  return tx.clipboard || tx.title || tx.text_config || tx.trace || tx.selection || tx.motion || tx.paint_spring ||
         tx.bool_setting || tx.srgb_text || tx.text_rendering;
}

bool flags_left(const runtime::Tx& tx) {
  return tx.commit || tx.instant_flag || tx.settle || tx.relayout_only || tx.relayout_second || tx.end_request ||
         tx.reset || tx.clear_clipboard || tx.user_scroll || tx.release_focus || tx.selection_flag ||
         tx.remember_focus || tx.paste || tx.unclipped_flights || tx.window_operations.any();
}

}  // namespace

bool requests_left(const runtime::Tx& tx) { return lists_left(tx) || slots_left(tx) || flags_left(tx); }

}  // namespace kelp::windows

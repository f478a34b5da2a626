/*
 * Builds the Snippets page as an element tree from the page's state and the store's facts, and
 * wires its controls back to that state. The tree is a header, any notices, and a body that is
 * either a placeholder or the list beside the editor; both of these follow the page's one
 * selection. Builders read a const window, while handlers get a mutable one, change its snippets
 * member and, where the page may have something to post, finish with post_snippets(). That call
 * hands the scrolls, reveals and navigations the page has gathered to the transaction, so it has
 * to come after the change.
 */
#include "main_window/snippets_page_view.h"

#include "base/white_space.h"
#include "kelp/el/edit_field.h"
#include "kelp/fields/edit_ops.h"
#include "kelp_kit/controls/button.h"
#include "kelp_kit/status/status_chip.h"
#include "kelp_kit/text_box/text_box.h"
#include "main_window/blocks.h"
#include "main_window/custom_labels.h"
#include "main_window/look.h"

namespace talvo::main_window {
namespace {

using kelp::el::content_align::space_between;
using kelp::el::item_align::center;
using kelp_kit::ButtonConfig;
using kelp_kit::ButtonKind;
using kelp_kit::ControlState;
using api::snippet_model::Snippet;

ControlState enabled_if(bool on) { return on ? ControlState::Normal : ControlState::Disabled; }

// Wraps act so that post_snippets() follows it: callers change the page and leave the posting to
// this handler.
El page_button(std::string key, std::string label, ButtonKind kind, ControlState state,
               std::function<void(MainWindow&, Tx&)> act, const KitTheme& t, std::optional<std::string> hint = {}) {
  kelp_kit::Modifiers mods;
  mods.push_back([act = std::move(act)](El e) mutable {
    // Copies act instead of moving it, so the modifier still holds a usable action if it is
    // applied again.
    return std::move(e).on_press([act](MainWindow& s, Tx& tx) {
      act(s, tx);
      s.post_snippets(tx);
    });
  });
  // The key is the button's in every state: a disabled button drops its modifiers.
  return kelp_kit::Button::view(ButtonConfig{.label = std::move(label), .modifiers = std::move(mods),
                                             .tooltip = std::move(hint), .size = 2, .state = state, .kind = kind},
                                t)
      .key(std::move(key));
}

// Key and kind come from the caller because an empty page shows two of these at once,
// "snippet-add" in the header and "snippet-add-empty" in the placeholder, and each needs its own
// key.
El add_snippet_button(std::string key, ButtonKind kind, const SnippetsPage& p, const KitTheme& t) {
  kelp_kit::Modifiers mods;
  mods.push_back([](El e) {
    return std::move(e).on_press([](MainWindow& s, Tx& tx) {
      s.snippets.request_navigation(NewSnippet{});
      s.post_snippets(tx);
    });
  });
  return kelp_kit::Button::view(ButtonConfig{.label = "Add snippet", .modifiers = std::move(mods),
                                             .content = add_snippet_label(), .size = 2,
                                             .state = enabled_if(p.can_change()), .kind = kind},
                                t)
      .key(std::move(key));
}

El snippet_panel(const KitTheme& t) {
  return El::column().radius(12).background(t.colors.surface).border(1, t.colors.hairline).border_in_layout();
}

El dot(kelp_kit::Color color) { return El().width(6).height(6).radius(3).background(color); }

// shown_active matters only for a selected row. An unselected row gets the hover overlay and
// returns early; a selected one has a fixed background in its place.
El snippet_row(std::string key, bool selected, bool shown_active, const KitTheme& t) {
  El row = El::column().key(std::move(key)).role("group").gap(2).padding_y(8).padding_x(10).radius(8);
  if (!selected) return kelp_kit::live_overlays(std::move(row), t.colors.hover_overlay, {0, 0, 0, 0});
  row = std::move(row).background(t.colors.control_hover);
  if (shown_active) row = std::move(row).child(El().absolute(2, 10, std::nullopt, 10).width(3).radius(2).background(t.colors.accent));
  return row;
}

El labelled_field(std::string_view label, El control, std::string_view description, const KitTheme& t) {
  return El::column()
      .gap(6)
      .child(styled_text(label, t.text_styles.body_strong, t.colors.label))
      .child(std::move(control))
      .child(El::text(description).text_style(kelp_kit::with_line_height(t.text_styles.small, 16)).color(t.colors.text_muted).wrap());
}

// The first line of a text, with " …" when more lines follow.
std::string preview(std::string_view text) {
  // "a\r\nb" gives "a …": the break is at 2, the '\r' before it is dropped, and text follows at 3.
  // "a\n" gives just "a", since nothing comes after the break.
  const std::size_t end = text.find('\n');
  if (end == std::string_view::npos) return std::string(text);
  std::string_view first = text.substr(0, end);
  if (first.ends_with('\r')) first.remove_suffix(1);
  std::string out(first);
  if (end + 1 < text.size()) out += " \xe2\x80\xa6";
  return out;
}

El preview_line(std::string text, const KitTheme& t) {
  return El::text(std::move(text)).text_style(t.text_styles.small).color(t.colors.text_muted).single_line().truncate();
}

El placeholder(std::string_view title, std::optional<std::string_view> text, std::optional<El> action, const KitTheme& t) {
  El panel = snippet_panel(t).padding_y(40).padding_x(24).align_items(center).gap(6).child(
      styled_text(title, text_style(16, 600, 22), t.colors.label));
  if (text) {
    panel = std::move(panel).child(
        centred(El::text(*text).text_style(t.text_styles.body).color(t.colors.text_muted).wrap().max_width(420)));
  }
  if (action) panel = std::move(panel).child(El().margin_top(10).child(std::move(*action)));
  return El::column().flex(1).min_height(0).child(std::move(panel));
}

El sign_in_button(const KitTheme& t) {
  kelp_kit::Modifiers mods;
  mods.push_back([](El e) {
    return std::move(e).key("snippet-sign-in").on_press([](MainWindow& s, Tx&) {
      // Reads the sign-in state at the press, not when the button was built, so a press after the
      // state has moved on asks for nothing.
      const ControllerFacts& c = s.link->controller();
      if (c.auth == Auth::SignedOut && !c.signing_out) s.link->ask(Ask::BeginSignIn);
    });
  });
  return kelp_kit::Button::view(ButtonConfig{.label = "Sign in", .modifiers = std::move(mods),
                                             .icon = &app_icon("talvo-person"), .size = 2, .kind = ButtonKind::Primary},
                                t);
}

bool draft_open(const SnippetsPage& p) { return std::holds_alternative<snippet_selection::New>(p.selection); }

const std::vector<Snippet>& cached_snippets(const MainWindow& w) {
  // Static, because the function returns a reference: without a cache it must still refer to a
  // list that outlives the call.
  static const std::vector<Snippet> kNone;
  const std::vector<Snippet>* cache = scope_snippets(w.link->store());
  return cache ? *cache : kNone;
}

// The list's rows: the open draft first, then the scope's snippets in the
// store's order.
std::uint64_t list_row_count(const MainWindow& w) {
  return cached_snippets(w).size() + (draft_open(w.snippets) ? 1 : 0);
}

// The snippet at a row, none for the draft's row or a row past the list
// (the list may shrink before the rows are asked for again).
const Snippet* row_snippet(const MainWindow& w, std::uint64_t index) {
  const std::uint64_t draft = draft_open(w.snippets) ? 1 : 0;
  const std::vector<Snippet>& cache = cached_snippets(w);
  // The order of the two tests matters, as the subtraction is unsigned. With a draft and two
  // snippets, row 0 stops at the first test, row 1 is cache[0], row 2 is cache[1], and row 3 gives
  // 2 and stops at the second.
  if (index < draft || index - draft >= cache.size()) return nullptr;
  return &cache[index - draft];
}

// Must name the row that list_row() builds for the same index; both check the draft first, and
// draft_row() and saved_row() set these same keys.
std::string list_row_key(const MainWindow& w, std::uint64_t index) {
  if (index == 0 && draft_open(w.snippets)) return "snippet-draft";
  if (const Snippet* s = row_snippet(w, index)) return user_key("snippet-", s->id);
  // Never a user key, which always holds "_" after its prefix.
  return "snippet-gone-" + std::to_string(index);
}

// The selected row carries the accent bar while the list has the keyboard.
bool list_shown_active(const SnippetsPage& p) { return p.list_active && !p.phrase_edit.focused && !p.text_edit.focused; }

El draft_row(const SnippetsPage& p, const KitTheme& t) {
  // Text of spaces or line breaks alone counts as none, since its preview would show nothing
  // readable.
  const bool blank = base::trim_white_space(p.text_edit.text).empty();
  return snippet_row("snippet-draft", true, list_shown_active(p), t)
      .child(El().gap(6).align_items(center)
                 .child(styled_text("New snippet", t.text_styles.body_strong, t.colors.label))
                 .child(kelp_kit::StatusChip::view({.text = "Draft", .kind = kelp_kit::StatusChipKind::Accent}, t)))
      .child(preview_line(blank ? "No text yet" : preview(p.text_edit.text), t));
}

// A snippet is listed under its stored phrase and text, even while it is being edited; the dot
// marks that the editor holds something different.
El saved_row(const SnippetsPage& p, const Snippet& s, const KitTheme& t) {
  const auto* saved = std::get_if<snippet_selection::Saved>(&p.selection);
  const bool selected = saved && saved->id == s.id;
  El first = El().gap(6).align_items(center).min_width(0).child(
      El::text(s.phrase).text_style(t.text_styles.body_strong).color(t.colors.label).single_line().truncate().flex_shrink(1).min_width(0));
  if (selected && p.is_dirty()) first = std::move(first).child(dot(t.colors.accent));
  El row = snippet_row(user_key("snippet-", s.id), selected, list_shown_active(p), t).child(std::move(first)).child(preview_line(preview(s.text), t));
  // The selected row gets no press handler: it is open already.
  if (selected) return row;
  // Holds a copy of the id, as s belongs to the store and may be gone by the time of the press.
  return std::move(row).role("button").on_press([id = s.id](MainWindow& w, Tx& tx) {
    // Releasing the focus goes through the transaction; the two flags are cleared here as well,
    // since on_key() and list_shown_active() read them to tell whether the list has the keyboard.
    tx.release_focus = true;
    w.snippets.phrase_edit.focused = false;
    w.snippets.text_edit.focused = false;
    w.snippets.request_navigation(nav::Snippet{id});
    w.post_snippets(tx);
  });
}

El list_row(const MainWindow& w, std::uint64_t index) {
  const KitTheme& t = kit_theme(w.dark());
  if (index == 0 && draft_open(w.snippets)) return draft_row(w.snippets, t);
  if (const Snippet* s = row_snippet(w, index)) return saved_row(w.snippets, *s, t);
  return El();
}

// What one row takes before it is measured: two single lines and the row's padding.
constexpr float kRowEstimate = 52;

// Only the rows near the list's visible part are built, so that a long list
// costs a frame no more than a short one.
El list_column(const MainWindow& w, const KitTheme& t) {
  // Key and row functions take the window as an argument instead of capturing w, so they see the
  // state at the time the rows are asked for.
  El rows = El::column().key("snippet-rows").gap(2)
                .virtual_rows([](const MainWindow& s, std::uint64_t i) { return list_row_key(s, i); },
                              [](const MainWindow& s, std::uint64_t i) { return list_row(s, i); }, list_row_count(w),
                              kRowEstimate)
                .growth({});
  // post_snippets() scrolls by the key "snippet-list", so that key has to stay on the element that
  // scrolls. The zero minimum height lets the panel shrink below its rows, which then scroll
  // inside it.
  El list = snippet_panel(t).key("snippet-list").flex_shrink(1).min_width(0).min_height(0).padding(6)
                .overflow(kelp::el::Overflow::Hidden, kelp::el::Overflow::Scroll)
                .child(std::move(rows));
  return El::column().width(220).height_percent(1).child(std::move(list));
}

// The save button's label and the header's status are chosen together so that they agree. Both
// texts are string literals, which need no owner.
struct EditorStatus {
  const char* save_label;
  const char* text;
  kelp_kit::Color color;
};

EditorStatus editor_status(const SnippetsPage& p, const KitTheme& t) {
  // A change under way is tested before is_unsaved(): edits being saved may still count as
  // unsaved, and would show "Not saved" in place of "Saving…".
  if (p.change && !p.change->deleting) return {"Saving\xe2\x80\xa6", "Saving\xe2\x80\xa6", t.colors.accent};
  if (p.change) return {"Save", "Deleting\xe2\x80\xa6", error_tone(t).text};
  if (p.is_unsaved()) return {"Save", "Not saved", t.colors.accent};
  return {"Save", "Saved", t.colors.success_text};
}

// Makes the box a row that wraps, so in a narrow editor the buttons drop below the message instead
// of squeezing it.
El with_buttons(El box, El buttons) {
  return std::move(box)
      .direction(kelp::el::FlexDirection::Row)
      .flex_wrap(kelp::el::FlexWrap::Wrap)
      .align_items(center)
      .justify_content(space_between)
      .gap(8)
      .child(std::move(buttons));
}

// Asks the field to take the keyboard as it appears, while the page wants it to.
kelp_kit::ElementModifier focus_when(bool asked) {
  // edit_mut() gives null for an element that is not a field, which then passes through as it is.
  // The flag is only ever set here, so asked == false leaves any earlier value alone.
  return [asked](El e) {
    if (kelp::el::EditField* field = e.edit_mut(); field && asked) field->focus_on_appear = true;
    return e;
  };
}

El phrase_field(const SnippetsPage& p, const KitTheme& t) {
  kelp_kit::TextBox box{.edit = p.phrase_edit, .placeholder = "Enter a phrase", .label = "Phrase", .large = true};
  // The box is drawn from p, but typing has to change the live window, so the binding finds the
  // EditState anew from the window it is given.
  box.modifiers.push_back([](El e) { return std::move(e).bind_edit([](MainWindow& s) -> EditState& { return s.snippets.phrase_edit; }); });
  box.modifiers.push_back([](El e) {
    return std::move(e).on_field_key([](MainWindow& s, const KeyEvent& k, Tx& tx) {
      // The result tells the field whether the page took the key. Posting comes after on_key() and
      // runs for either result.
      const bool taken = s.snippets.on_key(k);
      s.post_snippets(tx);
      return taken;
    });
  });
  box.modifiers.push_back([](El e) {
    // A message speaks of the text as it was, so the first change clears it; typing also ends the
    // list's claim to the keyboard.
    return std::move(e).on_change([](MainWindow& s, Tx&) {
      s.snippets.message.reset();
      s.snippets.list_active = false;
    });
  });
  box.always_modifiers.push_back(focus_when(p.focus_request == SnippetField::Phrase));
  return kelp_kit::TextBox::view(std::move(box), t).key("snippet-phrase");
}

El text_field(const SnippetsPage& p, const KitTheme& t) {
  kelp_kit::TextArea area{.rows = kelp_kit::TextAreaRows{3, 100000}, .edit = p.text_edit, .placeholder = "Enter the text to type",
                          .label = "Text", .max_height = 100000};
  area.modifiers.push_back([](El e) { return std::move(e).bind_edit([](MainWindow& s) -> EditState& { return s.snippets.text_edit; }); });
  area.modifiers.push_back([](El e) {
    return std::move(e).on_field_key([](MainWindow& s, const KeyEvent& k, Tx& tx) {
      const bool taken = s.snippets.on_key(k);
      s.post_snippets(tx);
      return taken;
    });
  });
  area.modifiers.push_back([](El e) {
    return std::move(e).on_change([](MainWindow& s, Tx&) {
      s.snippets.message.reset();
      s.snippets.list_active = false;
    });
  });
  // The field holds several lines: Enter replaces the selection by a line break.
  area.modifiers.push_back([](El e) {
    return std::move(e).on_submit([](MainWindow& s, Tx&) {
      static_cast<void>(kelp::edit::replace_selection(s.snippets.text_edit, "\n"));
    });
  });
  area.always_modifiers.push_back(focus_when(p.focus_request == SnippetField::Text));
  return kelp_kit::TextBox::view_plain(std::move(area), t).key("snippet-text").width_percent(1).flex(1).min_height(96);
}

// Shows one of two rows: the delete confirmation with its own buttons, or the usual Delete,
// Discard and Save. While the confirmation is open the usual three are not built.
El editor_actions(const SnippetsPage& p, const EditorStatus& status, const KitTheme& t) {
  const bool saved = std::holds_alternative<snippet_selection::Saved>(p.selection);
  if (p.confirm_delete) {
    // Once the delete is sent, Cancel is disabled because there is no longer a question to take
    // back.
    const bool deleting = p.change && p.change->deleting;
    El buttons = El().gap(8)
                     .child(page_button("snippet-delete-cancel", "Cancel", ButtonKind::Subtle, enabled_if(!deleting),
                                        [](MainWindow& s, Tx&) { s.snippets.confirm_delete = false; }, t))
                     .child(page_button("snippet-delete-confirm", deleting ? "Deleting\xe2\x80\xa6" : "Delete", ButtonKind::Danger,
                                        enabled_if(p.can_change()), [](MainWindow& s, Tx&) { s.snippets.delete_current(); }, t));
    return with_buttons(callout("Delete this snippet? This cannot be undone.", error_tone(t), t.text_styles.body), std::move(buttons))
        .width_percent(1);
  }
  El row = El().gap(8).align_items(center);
  if (saved) {
    row = std::move(row).child(page_button("snippet-delete", "Delete", ButtonKind::Danger, enabled_if(p.can_change()),
                                           [](MainWindow& s, Tx&) {
                                             s.snippets.confirm_delete = true;
                                             // Drops a held move, or the unsaved-changes prompt
                                             // would stand above this one.
                                             s.snippets.pending_navigation.reset();
                                           },
                                           t));
  }
  row = std::move(row).child(El().flex(1));
  if (p.is_unsaved()) {
    row = std::move(row).child(page_button("snippet-discard", "Discard", ButtonKind::Neutral, enabled_if(!p.change),
                                           [](MainWindow& s, Tx&) { s.snippets.discard(); }, t, "Discard changes (Esc)"));
  }
  return std::move(row).child(page_button("snippet-save", status.save_label, ButtonKind::Primary,
                                          enabled_if(p.is_unsaved() && p.can_change()),
                                          [](MainWindow& s, Tx&) { s.snippets.save(); }, t, "Save (Ctrl+S)"));
}

El editor_panel(const SnippetsPage& p, const KitTheme& t) {
  const EditorStatus status = editor_status(p, t);
  const bool saved = std::holds_alternative<snippet_selection::Saved>(p.selection);
  // Titles the editor with the saved phrase, not the one in the field, so the heading stays put
  // while the phrase is edited.
  El header = El().key("snippet-editor-head").gap(8).align_items(center)
                  .child(El::text(saved ? p.saved_phrase : "New snippet").text_style(text_style(13, 600, 18)).color(t.colors.label)
                             .single_line().truncate().flex(1).min_width(0))
                  .child(El().gap(5).align_items(center).child(dot(status.color))
                             .child(styled_text(status.text, t.text_styles.small_strong, t.colors.text_muted)));
  El panel = snippet_panel(t).key("snippet-editor").flex(1).min_width(0).min_height(0).height_percent(1)
                 .padding_y(14).padding_x(16).gap(14).child(std::move(header));
  // The guard appears when a move waits on unsaved edits, for example Down pressed after typing.
  // Cancel drops the move and keeps the edits; the other two settle the edits. While a change is
  // under way it is hidden, so its buttons cannot start a second one.
  if (!p.change && p.pending_navigation) {
    El buttons = El().gap(8)
                     .child(page_button("guard-cancel", "Cancel", ButtonKind::Subtle, ControlState::Normal,
                                        [](MainWindow& s, Tx&) { s.snippets.pending_navigation.reset(); }, t))
                     .child(page_button("guard-discard", "Discard", ButtonKind::Neutral, ControlState::Normal,
                                        [](MainWindow& s, Tx&) { s.snippets.discard(); }, t))
                     .child(page_button("guard-save", "Save", ButtonKind::Primary, ControlState::Normal,
                                        [](MainWindow& s, Tx&) { s.snippets.save(); }, t));
    panel = std::move(panel).child(
        with_buttons(callout("This snippet has changes that are not saved.", warning_tone(t), t.text_styles.body), std::move(buttons))
            .key("snippet-guard"));
  }
  panel = std::move(panel)
              // Keyed, so that a prompt appearing above them does not build the fields anew.
              .child(labelled_field("Phrase", phrase_field(p, t),
                                    "Say this phrase anywhere in a dictation. Case and extra spaces do not matter.", t)
                         .key("snippet-phrase-field"))
              .child(labelled_field("Text", text_field(p, t), "Talvo types this text as saved, with all line breaks and spaces.", t)
                         .key("snippet-text-field")
                         .flex(1)
                         .min_height(0));
  if (p.message) panel = std::move(panel).child(note_text(*p.message, error_tone(t).text, t.text_styles.body).key("snippet-message"));
  return std::move(panel).child(editor_actions(p, status, t).key("snippet-actions"));
}

// Cases run from least known to most: no scope, loading, something to show, known to be empty. The
// later ones lean on the earlier, as an empty cache says nothing until a scope is there and
// loaded.
El page_body(const MainWindow& w, const KitTheme& t) {
  const SnippetsPage& p = w.snippets;
  const StoreFacts& store = w.link->store();
  if (!store.scope) {
    if (p.account_status == AccountStage::SignedOut) return placeholder("Sign in to use snippets", std::nullopt, sign_in_button(t), t);
    if (p.account_status == AccountStage::SigningIn) return placeholder("Signing in", "Continue in your browser.", std::nullopt, t);
    return placeholder("Loading snippets\xe2\x80\xa6", std::nullopt, std::nullopt, t);
  }
  if (store.loading) return placeholder("Loading snippets\xe2\x80\xa6", std::nullopt, std::nullopt, t);
  // A draft opens the editor even with no snippets cached, so the selection is tested along with
  // the list.
  if (!std::holds_alternative<snippet_selection::None>(p.selection) || !cached_snippets(w).empty()) {
    return El().flex(1).min_height(0).align_items(kelp::el::item_align::start).gap(16)
        .child(list_column(w, t))
        .child(editor_panel(p, t));
  }
  // An empty cache may just mean that nothing has been fetched. With the service there, a
  // connection, no fetch yet and no notice, none of the three tests holds and the page goes on to
  // "Loading snippets…".
  if (store.snippets_notice || (store.snippets_connected && store.snippets_fetched) || !store.snippet_service) {
    return placeholder("No snippets yet", "Say a phrase, and Talvo types the saved text.",
                       add_snippet_button("snippet-add-empty", ButtonKind::Neutral, p, t), t);
  }
  return placeholder("Loading snippets\xe2\x80\xa6", std::nullopt, std::nullopt, t);
}

}  // namespace

El snippets_page(const MainWindow& w, const KitTheme& t) {
  const StoreFacts& store = w.link->store();
  El header = El().gap(12).align_items(kelp::el::item_align::start)
                  .child(page_header("Snippets", "Phrases that Talvo expands into saved text.", t).flex(1))
                  .child(add_snippet_button("snippet-add", ButtonKind::Primary, w.snippets, t));
  El content = El::column().width_percent(1).max_width(1080).flex(1).min_height(0).padding_top(28).padding_x(40)
                   .padding_bottom(40).gap(24).child(std::move(header));
  if (store.notice) content = std::move(content).child(callout(*store.notice, error_tone(t), t.text_styles.body));
  // A missing service takes the place of snippets_notice; store.notice stands apart, so at most
  // two callouts show above the body.
  if (store.scope && !store.loading && !store.snippet_service) {
    content = std::move(content).child(callout("Snippets need the Talvo account service.", error_tone(t), t.text_styles.body));
  } else if (store.scope && store.snippets_notice) {
    content = std::move(content).child(callout(*store.snippets_notice, warning_tone(t), t.text_styles.body));
  }
  content = std::move(content).child(page_body(w, t));
  return El::column().key("snippets").flex(1).min_width(0).height_percent(1).align_items(center)
      .background(t.colors.raised_fill).child(std::move(content));
}

void MainWindow::post_snippets(Tx& tx) {
  // Empties posted before acting on it, so each post goes out once, even if navigate() below leads
  // back here.
  SnippetPosts posts = std::exchange(snippets.posted, {});
  if (posts.list_to_start) tx.scroll_to_key({.key = "snippet-list", .x = 0, .y = 0});
  for (std::string& key : posts.reveals) {
    // last_reveal takes its copy first, as the next line moves the key away.
    last_reveal = key;
    tx.reveal(std::move(key));
  }
  for (const NavTarget& target : posts.navigate) navigate(target, tx);
  // Asked for even with nothing posted: a handler such as the delete prompt's Cancel changes the
  // page and leaves no post.
  tx.request_commit();
}

}  // namespace talvo::main_window

/*
 * Builds the Words page as a tree of elements from MainWindow's state and attaches the handlers
 * that change that state. Drawing reads a const window; the changes run later, in handlers that
 * receive a mutable one. `page` puts a header and tabs above one of two bodies: the spellings,
 * drawn as a waiting card until the words are loaded, or the card of spoken settings. Word actions
 * call methods on `s.words` and then `post_words`, which takes the focus, reveal and navigation
 * effects left in `words.posted` and hands them on with the current Tx. Settings take another
 * path: they go out as requests on `s.link`, and the controls are drawn from what the store has
 * saved.
 */
#include "main_window/words_page_view.h"

#include "kelp_kit/controls/button.h"
#include "kelp_kit/controls/icon_button.h"
#include "kelp_kit/controls/radio_group.h"
#include "kelp_kit/controls/toggle_switch.h"
#include "kelp_kit/text_box/text_box.h"
#include "main_window/blocks.h"
#include "main_window/formats.h"
#include "main_window/look.h"

namespace talvo::main_window {
// Named apart from the other pages' helpers of the same names.
namespace words_view {
namespace {

using kelp::el::item_align::center;
using kelp_kit::ButtonConfig;
using kelp_kit::ButtonKind;
using kelp_kit::ControlState;
namespace dc = dictionary_change;

// The UTF-8 bytes of U+2026, a single ellipsis character. Call sites wrap the text before it in
// std::string, because two C strings cannot be joined with +.
constexpr const char* kEllipsis = "\xe2\x80\xa6";

ControlState enabled_if(bool on) { return on ? ControlState::Normal : ControlState::Disabled; }

// Callers pass just the state change as `act`; the wrapper adds the post_words call that has to
// follow it. `icon` is passed on as a pointer, so it must refer to an icon that outlives this
// call, not to a temporary.
El page_button(std::string key, std::string label, ButtonKind kind, std::uint8_t size, ControlState state,
               std::function<void(MainWindow&)> act, const KitTheme& t, std::optional<std::string> hint = {},
               const kelp_kit::KitIcon* icon = nullptr) {
  kelp_kit::Modifiers mods;
  mods.push_back([act = std::move(act)](El e) mutable {
    // Copies `act` instead of moving it, so the modifier still holds it if it is applied again.
    // The change runs before post_words because it may leave posts that should go out with this
    // Tx.
    return std::move(e).on_press([act](MainWindow& s, Tx& tx) {
      act(s);
      s.post_words(tx);
    });
  });
  // The key is the button's in every state: a disabled button drops its modifiers.
  return kelp_kit::Button::view(ButtonConfig{.label = std::move(label), .modifiers = std::move(mods),
                                             .tooltip = std::move(hint), .icon = icon, .size = size, .state = state,
                                             .kind = kind},
                                t)
      .key(std::move(key));
}

El dot(kelp_kit::Color color) { return El().width(6).height(6).radius(3).background(color); }

// min_width(0) sits on both the row and its text so that both may shrink below the width of the
// full text, which gives truncate something to cut.
El status_label(std::string text, kelp_kit::Color color, const KitTheme& t) {
  return El().gap(6).align_items(center).min_width(0).child(dot(color)).child(
      El::text(std::move(text)).text_style(t.text_styles.small_strong).color(t.colors.text_muted).single_line().truncate().min_width(0));
}

TextStyle title_style() { return text_style(13, 600, 18); }

// Both callers pass "a request is in flight" as `busy`, so a running word change disables this
// button and shows "Checking" just as a reload does. The key comes from the caller because the
// empty card and the loaded list each have their own retry button.
El retry_button(bool busy, std::string key, const KitTheme& t) {
  return page_button(std::move(key), busy ? std::string("Checking") + kEllipsis : "Try again", ButtonKind::Neutral, 2,
                     enabled_if(!busy), [](MainWindow& s) { s.words.retry(); }, t);
}

El sign_in_button(const KitTheme& t) {
  return page_button("dictionary-sign-in", "Sign in", ButtonKind::Primary, 2, ControlState::Normal,
                     [](MainWindow& s) {
                       // Reads the controller at press time, since sign-in or sign-out may have
                       // started after the button was drawn. A press during sign-out asks for
                       // nothing, even if `auth` already reads SignedOut.
                       const ControllerFacts& c = s.link->controller();
                       if (c.auth == Auth::SignedOut && !c.signing_out) s.link->ask(Ask::BeginSignIn);
                     },
                     t, std::nullopt, &app_icon("talvo-person"));
}

// The message and the button are independent of each other: with neither, the card is a title
// alone, as in the loading states.
El state_card(std::string_view title, std::optional<std::string> message, std::optional<El> button, const KitTheme& t) {
  El col = El::column().width_percent(1).padding_x(24).padding_y(40).gap(6).align_items(center).child(
      styled_text(title, title_style(), t.colors.label));
  if (message) col = std::move(col).child(El::text(std::move(*message)).text_style(t.text_styles.body).color(t.colors.text_muted).wrap().max_width(420));
  if (button) col = std::move(col).child(El().margin_top(10).child(std::move(*button)));
  std::vector<El> rows;
  rows.push_back(std::move(col));
  return settings_card("dictionary-empty", std::move(rows), t);
}

// States 1 to 7: one card; none when the words are loaded.
std::optional<El> waiting_card(const DictionaryPage& p, const StoreFacts& store, const KitTheme& t) {
  const std::string loading_title = std::string("Loading spellings") + kEllipsis;
  // The order of the checks matters. Without a scope the account stage explains the wait, so the
  // store and the words are looked at later. A stage other than SignedOut or SigningIn falls
  // through to the loading title.
  if (!store.scope) {
    if (p.account_status == AccountStage::SignedOut) return state_card("Sign in to use spellings", std::nullopt, sign_in_button(t), t);
    if (p.account_status == AccountStage::SigningIn) return state_card("Signing in", "Continue in your browser.", std::nullopt, t);
    return state_card(loading_title, std::nullopt, std::nullopt, t);
  }
  if (store.loading) return state_card(loading_title, std::nullopt, std::nullopt, t);
  if (!store.service_identity) return state_card("Spellings are not available", kNoDictionaryService, std::nullopt, t);
  // A load error takes over the page just when there are no words to show. If words are held and a
  // later load fails, this test and the next both miss, the function returns nothing, and
  // list_view shows the error above the list.
  if (!p.words && p.load_error) {
    return state_card("Could not load spellings", *p.load_error, retry_button(p.in_flight.has_value(), "dictionary-retry-empty", t), t);
  }
  // Missing words mean "not loaded yet". A loaded list with zero words passes this test and gets
  // the "No words yet" card from list_view.
  if (!p.words) return state_card(loading_title, std::nullopt, std::nullopt, t);
  return std::nullopt;
}

El learn_card(const StoreFacts& store, const KitTheme& t) {
  // The request carries the value that was on display when the switch was drawn, not the wanted
  // new value. With the switch on, a press sends shown = true.
  const bool shown = store.saved.learn_corrections;
  kelp_kit::Modifiers mods;
  mods.push_back([shown](El e) {
    return std::move(e).key("learn-corrections").on_press([shown](MainWindow& s, Tx&) {
      // Checked again here because the disabled state below reflects the moment of drawing, and
      // the store may have begun loading since.
      if (!s.link->store().loading) s.link->request(request::FlipLearnCorrections{.shown = shown});
    });
  });
  // setting_row already shows this text beside the switch, so the switch carries it as a hidden
  // label.
  El control = kelp_kit::Switch::view(kelp_kit::Switch{.modifiers = std::move(mods), .label = "Learn from my corrections",
                                                       .on = shown, .hide_label = true, .size = 2,
                                                       .state = enabled_if(!store.loading)},
                                      t)
                   .key("learn-corrections");
  std::vector<El> rows;
  rows.push_back(setting_row("Learn from my corrections",
                             "After a dictation, Talvo checks if you fixed a word and offers to add it. The text stays on this device.",
                             std::nullopt, std::move(control), t));
  return settings_card("dictionary-learn", std::move(rows), t);
}

// The Escape rules and the error clearing the two text fields share.
template <class Bind>
void field_handlers(kelp_kit::TextBox& box, Bind bind, ErrorPlace place) {
  // `bind` looks the EditState up in the window each time it is needed, so no reference into page
  // state is kept between draws. `place` names the error that belongs to this field.
  box.modifiers.push_back([bind](El e) { return std::move(e).bind_edit(bind); });
  box.modifiers.push_back([](El e) {
    return std::move(e).on_field_key([](MainWindow& s, const KeyEvent& k, Tx& tx) {
      // The variant is tested first because std::get throws when the key is not a NamedKey.
      const bool escape = std::holds_alternative<kelp::el::NamedKey>(k.key) &&
                          std::get<kelp::el::NamedKey>(k.key) == kelp::el::NamedKey::Escape;
      // escape() runs for the Escape key alone, and its result tells the field whether the key was
      // used up. An Escape that it declines, like every other key, is reported as not taken.
      const bool taken = escape && s.words.escape();
      s.post_words(tx);
      return taken;
    });
  });
  box.modifiers.push_back([place](El e) {
    return std::move(e).on_change([place](MainWindow& s, Tx&) {
      // Typing clears the error shown at this field and leaves the others: an edit in the add
      // field keeps an Editor or Remove error on screen. Clearing list_active also removes the
      // accent bar from the selected word.
      if (s.words.change_error && s.words.change_error->place == place) s.words.change_error.reset();
      s.words.list_active = false;
    });
  });
}

El add_block(const DictionaryPage& p, const KitTheme& t) {
  kelp_kit::TextBox box{.edit = p.add_edit, .placeholder = "Add a word"};
  // All modifiers have to be on the box before TextBox::view, because the box is moved into that
  // call.
  field_handlers(box, [](MainWindow& s) -> EditState& { return s.words.add_edit; }, ErrorPlace::AddInput);
  box.modifiers.push_back([](El e) {
    return std::move(e).on_submit([](MainWindow& s, Tx& tx) {
      s.words.submit_add();
      s.post_words(tx);
    });
  });
  // The text is normalized first, so input that normalizes to nothing leaves the button disabled.
  // This gates the button and its hint; Enter calls submit_add() whatever the value is.
  const bool can_add = p.can_change() && !normalized_word(p.add_edit.text).empty();
  El row = El().gap(8).align_items(center)
               .child(kelp_kit::TextBox::view(std::move(box), t).key("dictionary-add-input").flex(1).min_width(0))
               .child(page_button("dictionary-add", "Add", ButtonKind::Primary, 3, enabled_if(can_add),
                                  [](MainWindow& s) { s.words.submit_add(); }, t,
                                  can_add ? std::optional<std::string>("Add (Enter)") : std::nullopt));
  El block = El::column().gap(6).child(std::move(row));
  // change_error holds one error at a time together with its place. The add field, the editor and
  // list_view each draw it for their own place, so it appears once.
  if (p.change_error && p.change_error->place == ErrorPlace::AddInput) {
    block = std::move(block).child(note_text(p.change_error->text, error_tone(t).text, t.text_styles.body));
  }
  return block;
}

// Stands in for the word's own row, or forms a separate row when the edited word went stale. It
// reads the text from p.edit_edit and not from the list, and leaves the row key to the caller,
// since that differs between the two uses.
El word_editor_row(const DictionaryPage& p, const KitTheme& t) {
  kelp_kit::TextBox box{.edit = p.edit_edit, .placeholder = "Enter the spelling"};
  field_handlers(box, [](MainWindow& s) -> EditState& { return s.words.edit_edit; }, ErrorPlace::Editor);
  box.modifiers.push_back([](El e) {
    return std::move(e).on_submit([](MainWindow& s, Tx& tx) {
      s.words.save_edit();
      s.post_words(tx);
    });
  });
  // The editor opens with the keyboard in its field.
  box.always_modifiers.push_back([asked = p.edit_edit.focused](El e) {
    // edit_mut() returns a pointer that may be null, so it is tested before the write. `asked` is
    // the focus flag copied at draw time; without it, an editor drawn while focus is elsewhere
    // would ask for the keyboard.
    if (kelp::el::EditField* field = e.edit_mut(); field && asked) field->focus_on_appear = true;
    return e;
  });
  const bool saving = p.saving_edit();
  El line = El().gap(8).align_items(center).child(kelp_kit::TextBox::view(std::move(box), t).key("dictionary-edit-input").flex(1).min_width(0));
  // Saving is tested before dirty, so a changed text that is on its way shows "Saving" and not
  // "Not saved".
  if (saving) {
    line = std::move(line).child(status_label(std::string("Saving") + kEllipsis, t.colors.accent, t));
  } else if (p.editor_dirty()) {
    line = std::move(line).child(status_label("Not saved", t.colors.accent, t));
  }
  // Save depends on can_change() and not on editor_dirty(): the "Not saved" label informs and does
  // not gate the button. Cancel has its own condition and is disabled while the edit is being
  // saved.
  const bool can_save = p.can_change();
  line = std::move(line)
             .child(page_button("dictionary-edit-cancel", "Cancel", ButtonKind::Neutral, 2, enabled_if(!saving),
                                [](MainWindow& s) { s.words.cancel_edit(); }, t,
                                saving ? std::nullopt : std::optional<std::string>("Cancel (Esc)")))
             .child(page_button("dictionary-edit-save", saving ? std::string("Saving") + kEllipsis : "Save", ButtonKind::Primary, 2,
                                enabled_if(can_save), [](MainWindow& s) { s.words.save_edit(); }, t,
                                can_save ? std::optional<std::string>("Save (Enter)") : std::nullopt));
  El col = El::column().gap(6).padding_y(8).padding_x(16).child(std::move(line));
  // Both flags are needed: the notice concerns an open edit whose word no longer matches the list.
  // The row stays usable, so the typed spelling is not lost.
  if (p.editing && p.editing_stale) {
    col = std::move(col).child(note_text("This word was changed or removed on another device. Save to add your spelling, or Cancel.",
                                         warning_tone(t).text, t.text_styles.body));
  }
  if (p.change_error && p.change_error->place == ErrorPlace::Editor) {
    col = std::move(col).child(note_text(p.change_error->text, error_tone(t).text, t.text_styles.body));
  }
  return col;
}

// Replaces the word's row while its removal awaits an answer. `can_change` disables Remove alone;
// Cancel stays enabled so the question can be closed at any time. The confirm handler copies the
// word because it runs after this call has returned.
El remove_confirm_row(const std::string& w, bool can_change, const KitTheme& t) {
  const Tone tone = error_tone(t);
  return El()
      .flex_wrap(kelp::el::FlexWrap::Wrap)
      .align_items(center)
      .gap(8)
      .min_height(40)
      .padding_y(8)
      .padding_x(16)
      .background(tone.fill)
      .child(El::text("Remove \xe2\x80\x9c" + w + "\xe2\x80\x9d from your dictionary?").text_style(t.text_styles.body_strong)
                 .color(tone.text).wrap().flex(1))
      .child(page_button("dictionary-remove-cancel", "Cancel", ButtonKind::Neutral, 2, ControlState::Normal,
                         [](MainWindow& s) { s.words.cancel_remove(); }, t, "Cancel (Esc)"))
      .child(page_button("dictionary-remove-confirm", "Remove", ButtonKind::Danger, 2, enabled_if(can_change),
                         [w](MainWindow& s) { s.words.remove(w); }, t));
}

// Wraps the action in the same way as page_button but takes no state, so it cannot be drawn
// disabled. word_display_row leaves these buttons out when changes are not allowed.
El row_action(std::string key, std::string label, const char* icon, std::function<void(MainWindow&)> act, const KitTheme& t) {
  kelp_kit::Modifiers mods;
  mods.push_back([act = std::move(act)](El e) mutable {
    return std::move(e).on_press([act](MainWindow& s, Tx& tx) {
      act(s);
      s.post_words(tx);
    });
  });
  return kelp_kit::IconButton::view(kelp_kit::IconButtonConfig{.modifiers = std::move(mods), .label = std::move(label),
                                                               .icon = &app_icon(icon), .size = 2,
                                                               .kind = kelp_kit::IconButtonKind::PrimaryAlt},
                                    t)
      .key(std::move(key));
}

// A `status` marks a word with a pending add or removal. Such a row is muted, gets no press or
// hover handlers and no action buttons, and is not drawn as selected even when p.selected names
// it.
El word_display_row(const DictionaryPage& p, const std::string& w, std::optional<std::string> status, bool list_focus,
                    bool can_change, const KitTheme& t) {
  El row = El().role("row").align_items(center).gap(10).min_height(40).padding_x(16);
  const bool selected = !status && p.selected == w;
  if (selected) {
    row = std::move(row).background(t.colors.control_hover);
    // The background marks the selection; the accent bar also says that the list has the keyboard.
    // When focus moves to a text field the bar goes and the background stays.
    if (list_focus) row = std::move(row).child(El().absolute(4, 10, std::nullopt, std::nullopt).width(3).height(20).radius(2).background(t.colors.accent));
  }
  if (!status) {
    row = std::move(row)
              .on_press([w](MainWindow& s, Tx& tx) {
                s.words.select(w);
                s.post_words(tx);
              })
              .on_double_press([w](MainWindow& s, Tx& tx) {
                // Asks the live page at press time, since can_change may have turned false after
                // the row was drawn. The handler posts in either case.
                if (s.words.can_change()) s.words.begin_edit(w);
                s.post_words(tx);
              })
              .on_hover_change([w](MainWindow& s, bool entered, Tx&) {
                // Example: the pointer moves from "alpha" to "beta" and the enter arrives first,
                // so hovered is "beta". The leave of "alpha" then compares "beta" with "alpha",
                // finds no match and changes nothing. In the usual order, leave then enter, the
                // reset runs and "beta" is set after it.
                if (entered) {
                  s.words.hovered = w;
                } else if (s.words.hovered == w) {
                  // A late leave of one row never clears the hover of the next.
                  s.words.hovered.reset();
                }
              });
  }
  row = std::move(row).child(El::text(w).text_style(t.text_styles.body_strong).color(status ? t.colors.text_muted : t.colors.label)
                                 .single_line().truncate().flex(1).min_width(0));
  if (status) return std::move(row).child(status_label(*status, t.colors.accent, t));
  // Selection counts as well as hover, so a selected word offers Edit and Remove without the
  // pointer on it. One row can be selected while another is hovered, and then both show the
  // buttons.
  if (can_change && (p.selected == w || p.hovered == w)) {
    row = std::move(row)
              .child(row_action(user_key("dictionary-edit-", w), "Edit", "talvo-pencil", [w](MainWindow& s) { s.words.begin_edit(w); }, t))
              .child(row_action(user_key("dictionary-remove-", w), "Remove", "talvo-trash", [w](MainWindow& s) { s.words.ask_remove(w); }, t));
  }
  return row;
}

// Takes the rows ready-made from p.rows() and picks a form for each. The list grows to a height of
// 320 and scrolls beyond that.
El word_list(const DictionaryPage& p, const std::vector<WordListRow>& rows, bool can_change, bool list_focus, const KitTheme& t) {
  El list = El::column().key("dictionary-list").width_percent(1).radius(12).background(t.colors.surface)
                .border(1, t.colors.hairline).border_in_layout().max_height(320)
                .overflow(kelp::el::Overflow::Hidden, kelp::el::Overflow::Scroll);
  // Null when nothing is in flight and also when the request carries no change. It points into
  // `p`, so it is good for this draw alone.
  const auto* in_flight = p.in_flight && p.in_flight->change ? &*p.in_flight->change : nullptr;
  bool first = true;
  for (const WordListRow& r : rows) {
    // The line is added before each row but the first: three rows get two lines and none at the
    // ends. flex_shrink(0), here and on the rows, keeps them at full height so that a long list
    // scrolls instead of being squeezed.
    if (!first) list = std::move(list).child(El().padding_x(16).flex_shrink(0).child(El().height(1).flex(1).background(t.colors.hairline)));
    first = false;
    El el = std::visit(
        [&](const auto& row) -> El {
          using R = std::decay_t<decltype(row)>;
          // The stale editor has a fixed key of its own instead of one made from a word, so it
          // cannot share a key with the listed words.
          if constexpr (std::is_same_v<R, word_row::StaleEdit>) {
            return word_editor_row(p, t).key("dictionary-stale-row");
          } else if constexpr (std::is_same_v<R, word_row::Adding>) {
            return word_display_row(p, row.text, std::string("Saving") + kEllipsis, false, can_change, t).key(word_row_key(row.text));
          } else {
            const std::string& w = row.text;
            // The editor wins over the remove question, and that wins over the plain row. A stale
            // edit is skipped here because the StaleEdit row already draws the editor; without
            // that test it would appear twice. All three forms use the same key, so the row keeps
            // its identity when it changes form.
            if (p.editing == w && !p.editing_stale) return word_editor_row(p, t).key(word_row_key(w));
            if (p.confirm_remove == w) return remove_confirm_row(w, can_change, t).key(word_row_key(w));
            // Of the changes in flight, just a removal is marked on its row here. An add has its
            // own row kind, and an edit is reported by the editor and the footer.
            const auto* rm = in_flight ? std::get_if<dc::Remove>(in_flight) : nullptr;
            std::optional<std::string> status;
            if (rm && rm->word == w) status = std::string("Removing") + kEllipsis;
            return word_display_row(p, w, status, list_focus, can_change, t).key(word_row_key(w));
          }
        },
        r);
    list = std::move(list).child(std::move(el).flex_shrink(0));
  }
  return list;
}

struct FooterStatus {
  std::string text;
  kelp_kit::Color color;
};

// The most specific news wins: a change in flight, then a list being checked again, then a failed
// load. With list_stale and load_error both set, the footer says "Checking" and not "Not up to
// date".
std::optional<FooterStatus> footer_status(const DictionaryPage& p, const KitTheme& t) {
  if (p.in_flight && p.in_flight->change) {
    const DictionaryChange& c = *p.in_flight->change;
    if (const auto* add = std::get_if<dc::Add>(&c)) return FooterStatus{"Saving \xe2\x80\x9c" + add->word + "\xe2\x80\x9d to your account" + kEllipsis, t.colors.accent};
    if (const auto* edit = std::get_if<dc::Edit>(&c)) return FooterStatus{"Saving \xe2\x80\x9c" + edit->new_word + "\xe2\x80\x9d to your account" + kEllipsis, t.colors.accent};
    // Reached when the change is neither an Add nor an Edit. Another alternative in
    // DictionaryChange would make this std::get throw, so it would need a branch above.
    return FooterStatus{"Removing \xe2\x80\x9c" + std::get<dc::Remove>(c).word + "\xe2\x80\x9d from your account" + kEllipsis, t.colors.accent};
  }
  if (p.list_stale) return FooterStatus{std::string("Checking what your account saved") + kEllipsis, t.colors.accent};
  if (p.load_error) return FooterStatus{"Not up to date", warning_tone(t).text};
  return std::nullopt;
}

El footer(const DictionaryPage& p, const KitTheme& t) {
  // Counts the loaded words and not the drawn rows, since rows() can also yield Adding and
  // StaleEdit entries.
  const std::size_t count = p.words ? p.words->size() : 0;
  El row = El().padding_x(2).align_items(center).child(
      El::text(format_word_count(count)).text_style(kelp_kit::with_line_height(t.text_styles.small, 16)).color(t.colors.text_faint));
  row = std::move(row).child(El().flex(1));
  if (const std::optional<FooterStatus> status = footer_status(p, t)) {
    row = std::move(row).child(El().gap(6).align_items(center).min_width(0).child(dot(status->color)).child(
        El::text(status->text).text_style(t.text_styles.body).color(t.colors.text_muted).single_line().truncate().min_width(0)));
  }
  return row;
}

El list_view(const DictionaryPage& p, const StoreFacts& store, const KitTheme& t) {
  const bool can_change = p.can_change();
  // list_active alone is not enough: while either text field has focus, keys belong to that field,
  // and the accent bar must not suggest otherwise.
  const bool list_focus = p.list_active && !p.add_edit.focused && !p.edit_edit.focused;
  El col = El::column().gap(12)
               .child(El::text("Hints for the speech model. It can still spell a word differently.").text_style(t.text_styles.body)
                          .color(t.colors.text_muted).wrap())
               .child(learn_card(store, t))
               .child(add_block(p, t));
  // The page gets here with words loaded, so the error is a warning above a list that remains
  // usable, not a card in its place.
  if (p.load_error) {
    const Tone tone = warning_tone(t);
    col = std::move(col).child(
        El().width_percent(1).padding_y(8).padding_x(12).radius(8).background(tone.fill).border(1, tone.border).border_in_layout()
            .child(El().flex(1).flex_wrap(kelp::el::FlexWrap::Wrap).gap(8).align_items(center)
                       .child(El::text(*p.load_error).text_style(t.text_styles.body).color(tone.text).wrap().flex(1).min_width(0))
                       .child(retry_button(p.in_flight.has_value(), "dictionary-retry", t))));
  }
  // A failed removal has no text field to sit under, so it is shown above the list. Typing does
  // not clear it, because the field handlers clear the AddInput and Editor places.
  if (p.change_error && p.change_error->place == ErrorPlace::Remove) {
    col = std::move(col).child(callout(p.change_error->text, error_tone(t), t.text_styles.body));
  }
  // The rows decide what is drawn, not p.words. If the sole row is a word still being added, the
  // list is drawn and not the "No words yet" card.
  const std::vector<WordListRow> rows = p.rows();
  if (rows.empty()) {
    El nothing = El::column().width_percent(1).align_items(center).padding_x(24).padding_y(32).gap(6)
                     .child(styled_text("No words yet", title_style(), t.colors.label))
                     .child(El::text("Add names and terms that the speech model spells wrong.").text_style(t.text_styles.body)
                                .color(t.colors.text_muted).wrap().max_width(420));
    std::vector<El> card;
    card.push_back(std::move(nothing));
    col = std::move(col).child(settings_card("dictionary-nothing", std::move(card), t));
  } else {
    col = std::move(col).child(word_list(p, rows, can_change, list_focus, t));
  }
  return std::move(col).child(footer(p, t));
}

El spellings_section(const MainWindow& w, const KitTheme& t) {
  const StoreFacts& store = w.link->store();
  if (std::optional<El> card = waiting_card(w.words, store, t)) return std::move(*card);
  return list_view(w.words, store, t);
}

// Describes one on/off setting. `field` is a pointer to member that selects the bool, so one
// function can draw and flip any of them. `caveat` may be null, meaning no extra note.
struct SpokenRow {
  const char* key;
  const char* title;
  const char* description;
  const char* caveat;
  bool history::OutputSettings::*field;
};

// Some literals are split right after an escape because a hex escape takes in every hex digit that
// follows. "\x9c" joined to "comma" would be read as \x9cc, which is too large for a char. Words
// starting with other letters, such as "new" or "slash", need no split. Keep this in mind when
// changing the texts.
const SpokenRow kSpokenRows[] = {
    {"spoken-formatting", "Line breaks and quotes",
     "Say \xe2\x80\x9cnew line\xe2\x80\x9d, \xe2\x80\x9cnew paragraph\xe2\x80\x9d, \xe2\x80\x9copen quote\xe2\x80\x9d, or \xe2\x80\x9c"
     "close quote\xe2\x80\x9d.",
     nullptr, &history::OutputSettings::spoken_formatting},
    {"spoken-symbols", "Symbols",
     "Say \xe2\x80\x9chashtag\xe2\x80\x9d, \xe2\x80\x9c" "at sign\xe2\x80\x9d, \xe2\x80\x9cunderscore\xe2\x80\x9d, \xe2\x80\x9chyphen\xe2\x80\x9d, "
     "\xe2\x80\x9cslash\xe2\x80\x9d, \xe2\x80\x9c" "comma\xe2\x80\x9d, \xe2\x80\x9csemicolon\xe2\x80\x9d, or \xe2\x80\x9c" "colon\xe2\x80\x9d.",
     nullptr, &history::OutputSettings::spoken_symbols},
    {"self-corrections", "Self-corrections", "Say \xe2\x80\x9c" "at ten, no, eleven\xe2\x80\x9d and get \xe2\x80\x9c" "at eleven\xe2\x80\x9d.",
     "May make dictation slower.", &history::OutputSettings::self_corrections},
    {"formatting", "Lists and paragraphs",
     "Say \xe2\x80\x9ctwo things: first\xe2\x80\xa6, second\xe2\x80\xa6\xe2\x80\x9d and get a numbered list. Long dictation gets paragraph "
     "breaks. Saying \xe2\x80\x9cnew line\xe2\x80\x9d keeps your own layout.",
     "May make dictation slower.", &history::OutputSettings::formatting},
    {"smart-spacing", "Smart spacing",
     "Add a space when you dictate right after a word you typed. Talvo reads only the character before the cursor. Some apps do not share it.",
     nullptr, &history::OutputSettings::smart_spacing},
};

El spoken_switch(const SpokenRow& row, const history::OutputSettings& output, bool loading, const KitTheme& t) {
  kelp_kit::Modifiers mods;
  // Captures the two pointers by value instead of the row or `output`, since the handler runs
  // after the draw. `key` points to a string literal, which lives as long as the program.
  mods.push_back([field = row.field, key = row.key](El e) {
    return std::move(e).key(key).on_press([field](MainWindow& s, Tx&) {
      // The store's settings as they are now, with this one flag flipped.
      history::OutputSettings next = s.link->store().saved.output;
      // SetOutput carries the whole settings struct. Starting from the copy seen at draw time
      // could undo another setting changed since then.
      next.*field = !(next.*field);
      s.link->request(request::SetOutput{next});
    });
  });
  return kelp_kit::Switch::view(kelp_kit::Switch{.modifiers = std::move(mods), .label = row.title, .on = output.*(row.field),
                                                 .hide_label = true, .size = 2, .state = enabled_if(!loading)},
                                t)
      .key(row.key);
}

// The index and the enum are cast to each other, so the options must stay in the order of
// NumbersMode's values. Pressing "Digits" gives i = 2 and stores the mode with value 2; reordering
// one side would save the wrong mode.
El numbers_group(const history::OutputSettings& output, bool loading, const KitTheme& t) {
  kelp_kit::RadioGroup group{
      .selected = static_cast<std::size_t>(output.numbers),
      .options = {"Auto", "Words", "Digits"},
      .label = "Numbers",
      .width = kelp_kit::radio_width::Equal{},
  };
  // While the store is loading no handler is attached, so a press sends no request. The group is
  // dimmed below to show it.
  if (!loading) {
    group.on_select = [](std::size_t i) -> kelp_kit::ElementModifier {
      return [i](El e) {
        return std::move(e).on_press([i](MainWindow& s, Tx&) {
          history::OutputSettings next = s.link->store().saved.output;
          next.numbers = static_cast<history::NumbersMode>(i);
          s.link->request(request::SetOutput{next});
        });
      };
    };
  }
  El el = kelp_kit::RadioGroup::view(std::move(group), t).key("numbers").width(240);
  if (loading) el = std::move(el).opacity(0.5f).element_flag(true);
  return el;
}

El spoken_card(const StoreFacts& store, const KitTheme& t) {
  const history::OutputSettings& output = store.saved.output;
  std::vector<El> rows;
  for (const SpokenRow& row : kSpokenRows) {
    // The null test is required: building a std::string from a null pointer is undefined behavior.
    rows.push_back(setting_row(row.title, row.description, row.caveat ? std::optional<std::string>(row.caveat) : std::nullopt,
                               spoken_switch(row, output, store.loading, t), t));
  }
  // Numbers has three choices, so it does not fit the table of bool settings and gets its own row.
  rows.push_back(setting_row("Numbers", "Write every number as words (twenty-five) or as digits (25). Auto keeps what the speech model writes.",
                             std::nullopt, numbers_group(output, store.loading, t), t));
  return settings_card("dictionary-spoken", std::move(rows), t);
}

El tabs(const DictionaryPage& p, const KitTheme& t) {
  kelp_kit::RadioGroup group{
      .selected = static_cast<std::size_t>(p.tab),
      .options = {"Spellings", "Spoken"},
      .label = "Words",
      .width = kelp_kit::radio_width::Equal{},
      .on_select = [](std::size_t i) -> kelp_kit::ElementModifier {
        return [i](El e) {
          return std::move(e).on_press([i](MainWindow& s, Tx&) {
            // The drawn selection casts the enum to an index, so Spellings must have the value 0
            // and Spoken 1 to agree with this mapping.
            s.words.tab = i == 0 ? WordsTab::Spellings : WordsTab::Spoken;
            // Drops an open remove question, so that it is not still waiting when the user comes
            // back to the spellings.
            s.words.confirm_remove.reset();
          });
        };
      },
  };
  return kelp_kit::RadioGroup::view(std::move(group), t).key("dictionary-tabs").width(240);
}

// Asks what to do with unsaved text when a navigation is waiting. Cancel drops the waiting
// navigation and leaves the text alone. Any navigation that discard() or guard_save() posts is
// carried out by the post_words call in page_button. The buttons need no disabled state, because
// `page` hides the callout while a change is queued or in flight.
El guard_callout(const KitTheme& t) {
  const Tone tone = warning_tone(t);
  return El()
      .flex_wrap(kelp::el::FlexWrap::Wrap)
      .gap(8)
      .align_items(center)
      .padding_y(8)
      .padding_x(12)
      .radius(8)
      .background(tone.fill)
      .border(1, tone.border)
      .border_in_layout()
      .child(El::text("Your spellings have text that is not saved.").text_style(t.text_styles.body).color(tone.text).wrap().flex(1))
      .child(El().gap(8)
                 .child(page_button("dictionary-guard-cancel", "Cancel", ButtonKind::Neutral, 2, ControlState::Normal,
                                    [](MainWindow& s) { s.words.pending_navigation.reset(); }, t))
                 .child(page_button("dictionary-guard-discard", "Discard", ButtonKind::Neutral, 2, ControlState::Normal,
                                    [](MainWindow& s) { s.words.discard(); }, t))
                 .child(page_button("dictionary-guard-save", "Save", ButtonKind::Primary, 2, ControlState::Normal,
                                    [](MainWindow& s) { s.words.guard_save(); }, t)));
}

}  // namespace

El page(const MainWindow& w, const KitTheme& t) {
  const DictionaryPage& p = w.words;
  El content = El::column().width_percent(1).max_width(1080).padding_x(40).padding_top(28).padding_bottom(40).gap(20)
                   .child(page_header("Words", "How Talvo spells your words and reads what you say.", t))
                   .child(tabs(p, t));
  // A request without a change does not count as saving, so a plain reload does not hide the
  // guard.
  const bool saving = p.in_flight && p.in_flight->change;
  // The guard sits above the tab's content and does not depend on the tab, so it also shows while
  // the Spoken tab is open.
  if (p.pending_navigation && !p.queued && !saving) content = std::move(content).child(guard_callout(t));
  content = std::move(content).child(p.tab == WordsTab::Spellings ? spellings_section(w, t) : spoken_card(w.link->store(), t));
  return El::column().key("dictionary").flex(1).min_width(0).height_percent(1).align_items(center)
      .background(t.colors.raised_fill).overflow(kelp::el::Overflow::Hidden, kelp::el::Overflow::Scroll)
      .child(std::move(content));
}

}  // namespace words_view

El words_page(const MainWindow& w, const KitTheme& t) { return words_view::page(w, t); }

void MainWindow::post_words(Tx& tx) {
  // Takes the whole batch and leaves an empty one. The loops below then work on a local copy,
  // effects are not applied twice, and anything posted during navigate() waits for the next call.
  WordsPosts posts = std::exchange(words.posted, {});
  // Set to true and not assigned from the flag, so a release already requested on this Tx is kept.
  if (posts.clear_focus) tx.release_focus = true;
  for (std::string& key : posts.reveals) {
    // The copy must come before the move, or last_reveal would receive a moved-from string. With
    // the reveals "a" and "b", both are passed on and last_reveal ends as "b".
    last_reveal = key;
    tx.reveal(std::move(key));
  }
  for (const NavTarget& target : posts.navigate) navigate(target, tx);
  // Requested even when the batch was empty, since the handlers change page state before they call
  // this.
  tx.request_commit();
}

}  // namespace talvo::main_window

/*
 * Builds the Settings page's element tree from a const window. Controls read the link's store, the
 * controller's facts or the window's own state, and their press handlers receive a mutable window
 * on which they call an action, so drawing itself changes nothing. Rows are gathered by section
 * and joined into one scrolling column, except for an open microphone menu, which goes out through
 * `layers`. While the store is loading, the microphone, sound, history and theme controls take no
 * presses, in step with the actions behind them.
 */
#include "main_window/settings_page_view.h"

#include "kelp_kit/controls/button.h"
#include "kelp_kit/controls/radio_group.h"
#include "kelp_kit/controls/toggle_switch.h"
#include "kelp_kit/menus/combobox.h"
#include "kelp_kit/menus/menu_button.h"
#include "main_window/formats.h"
#include "main_window/look.h"
#include "main_window/setup_views.h"

namespace talvo::main_window {
namespace {

using kelp::el::item_align::center;
using kelp_kit::ButtonConfig;
using kelp_kit::ButtonKind;
using kelp_kit::ControlState;

// The key and the press handler reach the button through a modifier. `act` sees only the window,
// so a press that also needs the transaction cannot be built with this helper.
El settings_button(std::string key, std::string label, ControlState state, std::function<void(MainWindow&)> act,
                   const KitTheme& t, ButtonKind kind = ButtonKind::Neutral) {
  kelp_kit::Modifiers mods;
  mods.push_back([key, act = std::move(act)](El e) mutable {
    return std::move(e).key(key).on_press([act](MainWindow& s, Tx&) { act(s); });
  });
  return kelp_kit::Button::view(
      ButtonConfig{.label = std::move(label), .modifiers = std::move(mods), .size = 2, .state = state, .kind = kind}, t);
}

// Built apart from `settings_button` because its press has to set `release_focus` on the
// transaction as well as start the capture.
El shortcut_change_button(bool loading, const KitTheme& t) {
  kelp_kit::Modifiers mods;
  mods.push_back([](El e) {
    return std::move(e).key("shortcut-change").on_press([](MainWindow& s, Tx& tx) {
      tx.release_focus = true;
      s.begin_key_capture();
    });
  });
  return kelp_kit::Button::view(ButtonConfig{.label = "Change",
                                             .modifiers = std::move(mods),
                                             .size = 2,
                                             .state = loading ? ControlState::Disabled : ControlState::Normal},
                                t);
}

// Has two forms: the saved keys with a Change button, or, during a capture, an outlined field with
// a Cancel button. The capture state alone picks the form; loading only disables Change, so a
// running capture can be cancelled at any time.
El shortcut_control(const MainWindow& w, const KitTheme& t) {
  const bool loading = w.link->store().loading;
  El row = El().gap(8).align_items(center);
  if (!w.capture.running()) {
    row = std::move(row)
              .child(shortcut_keys(shortcut_labels(w.link->store().saved.shortcut), {}, t))
              .child(shortcut_change_button(loading, t));
  } else {
    El field = El()
                   .key("shortcut-field")
                   .height(32)
                   .align_items(center)
                   .padding_x(6)
                   .radius(8)
                   .border(1.5f, t.colors.focus_ring)
                   .border_in_layout();
    // Before any key is held there is no candidate to draw, so a faint prompt stands in its place.
    // In the other stages the field shows the candidate, not the saved shortcut.
    if (w.capture.stage == KeyCapture::Stage::Waiting) {
      field = std::move(field).child(styled_text("Press keys", t.text_styles.body, t.colors.text_faint).padding_x(4));
    } else {
      field = std::move(field).child(shortcut_keys(shortcut_labels(w.capture.candidate), {}, t));
    }
    row = std::move(row).child(std::move(field)).child(settings_button(
        "shortcut-cancel", "Cancel", ControlState::Normal, [](MainWindow& s) { s.cancel_key_capture(); }, t));
  }
  return row;
}

// `on` comes from the store, so a press does not move the switch by itself; it moves when the
// store has the new value. The label is hidden because the row's title already shows the same
// words.
El switch_control(std::string key, std::string label, bool on, bool loading, std::function<void(MainWindow&)> act,
                  const KitTheme& t) {
  kelp_kit::Modifiers mods;
  mods.push_back([key, act = std::move(act)](El e) mutable {
    return std::move(e).key(key).on_press([act](MainWindow& s, Tx&) { act(s); });
  });
  return kelp_kit::Switch::view(kelp_kit::Switch{.modifiers = std::move(mods),
                                                 .label = std::move(label),
                                                 .on = on,
                                                 .hide_label = true,
                                                 .size = 2,
                                                 .state = loading ? ControlState::Disabled : ControlState::Normal},
                                t);
}

// Gives, for example, "Newest 1,000 transcripts per account, on this device. No audio." once the
// account is checking or later.
std::string history_text(const MainWindow& w) {
  if (w.link->store().loading) return "Loading settings\u2026";
  std::string text = "Newest " + format_grouped_number(1000) + " transcripts";
  // Compares enumerator positions, so it relies on the order in which `AccountStage` is declared:
  // a stage put before Checking gets the text without "per account".
  if (static_cast<std::uint8_t>(w.status.account) >= static_cast<std::uint8_t>(AccountStage::Checking)) text += " per account";
  return text + ", on this device. No audio.";
}

El history_control(const MainWindow& w, bool loading, const KitTheme& t) {
  const bool on = w.link->store().saved.save_history;
  El control = El::column().gap(8).align_items(kelp::el::item_align::end).child(
      switch_control("save-history", "Save history", on, loading, [](MainWindow& s) { s.press_save_history(); }, t));
  // A problem with the transcripts is shown under the switch, and the switch stays usable.
  if (w.transcripts.problem) control = std::move(control).child(note_text(*w.transcripts.problem, t.colors.danger_text, t.text_styles.body));
  return control;
}

El theme_group(const MainWindow& w, bool loading, const KitTheme& t) {
  // Stored 0 light, 1 dark, 2 system; shown System, Light, Dark.
  static constexpr std::uint8_t kStored[] = {2, 0, 1};
  const std::uint8_t stored = w.link->store().theme;
  // The inverse of `kStored`: stored 2 shows at 0, stored 0 at 1, and stored 1 at 2. Pressing
  // Light, at 1, therefore sends kStored[1], which is 0. Both mappings must change together, and a
  // stored value outside the three would show as Dark.
  const std::size_t shown = stored == 2 ? 0 : stored == 0 ? 1 : 2;
  kelp_kit::RadioGroup group{
      .selected = shown,
      .options = {"System", "Light", "Dark"},
      .label = "",
      .width = kelp_kit::radio_width::Equal{},
  };
  // Without `on_select` the options get no press handler, so a loading group cannot send a theme;
  // the lower opacity shows the same to the user.
  if (!loading) {
    group.on_select = [](std::size_t i) -> kelp_kit::ElementModifier {
      return [i](El e) { return std::move(e).on_press([i](MainWindow& s, Tx&) { s.set_theme(kStored[i]); }); };
    };
  }
  El el = kelp_kit::RadioGroup::view(std::move(group), t).key("theme").width(240);
  if (loading) el = std::move(el).opacity(0.5f).element_flag(true);
  return el;
}

// The selection comes from the controller's facts, not from the store. Pressing the channel
// already selected sends nothing, because `update_channel_handler` compares first.
El update_channel_group(const MainWindow& w, const KitTheme& t) {
  kelp_kit::RadioGroup group{
      .selected = w.link->controller().update_nightly ? 1 : 0,
      .options = {"Stable", "Nightly"},
      .label = "",
      .width = kelp_kit::radio_width::Equal{},
      .on_select = [](std::size_t i) -> kelp_kit::ElementModifier {
        return [i](El e) {
          return std::move(e).on_press([i](MainWindow& s, Tx&) { s.update_channel_handler(i == 1); });
        };
      },
  };
  return kelp_kit::RadioGroup::view(std::move(group), t).key("update-channel").width(200);
}

// Only a nightly build set to the stable channel gets the first text, since choosing Stable does
// not replace that build at once. The other three combinations share the second.
std::string channel_text(const ControllerFacts& facts) {
  if (facts.installed_nightly && !facts.update_nightly) return "You'll stay on this nightly build until the next stable release.";
  return "Nightly builds get changes first and can be unstable.";
}

El version_control(const MainWindow& w, const KitTheme& t) {
  const std::optional<CopyFeedback>& f = w.transcripts.copy_feedback;
  // Transcripts and the version share one copy feedback. Feedback without an id belongs to the
  // version, so copying a transcript never turns this button to "Copied".
  const bool about_version = f && !f->id;
  // The button has a fixed width, so the row does not shift when "Copy" becomes "Copied". A failed
  // copy keeps "Copy" here, and its error goes under the row through `version_copy_error`.
  El row = El().gap(12).align_items(center)
               .child(styled_text(kVersionText, t.text_styles.body, t.colors.text_muted).key("version"))
               .child(settings_button("version-copy", about_version && !f->error ? "Copied" : "Copy", ControlState::Normal,
                                      [](MainWindow& s) { s.copy_transcript(std::nullopt); }, t)
                          .width(72));
  return row;
}

// "Not copied. " and the error, while the copy feedback is about the version and failed.
std::optional<std::string> version_copy_error(const MainWindow& w) {
  const std::optional<CopyFeedback>& f = w.transcripts.copy_feedback;
  if (!f || f->id || !f->error) return std::nullopt;
  return "Not copied. " + *f->error;
}

// An absent `device` stands for the system default. A press closes the menu at once, while the
// check mark moves only when the store shows the new choice.
kelp_kit::MenuItem mic_item(std::string label, std::optional<std::string> detail, bool checked,
                            std::optional<audio::InputDevice> device) {
  kelp_kit::MenuItem item;
  item.label = std::move(label);
  item.description = std::move(detail);
  item.checked = checked;
  item.modifiers.push_back([device = std::move(device)](El e) {
    return std::move(e).on_press([device](MainWindow& s, Tx&) {
      s.mic_menu_open = false;
      s.link->request(request::SetMicrophone{device});
    });
  });
  return item;
}

// A menu line that only informs: it is disabled and has no press handler, so it can neither choose
// a device nor close the menu.
kelp_kit::MenuItem status_item(std::string label) {
  kelp_kit::MenuItem item;
  item.label = std::move(label);
  item.state = ControlState::Disabled;
  return item;
}

}  // namespace

std::optional<std::string> missing_microphone_note(const MainWindow& w) {
  const std::optional<audio::InputDevice>& chosen = w.link->store().saved.microphone;
  const MicList& list = w.settings.microphones;
  // With the system default nothing can be missing, and without a loaded list it cannot be known.
  // A refresh does not clear an earlier loaded list, so the note can stay up while a new request
  // is under way.
  if (!chosen || list.state != MicList::State::Loaded) return std::nullopt;
  for (const audio::InputDevice& d : list.devices) {
    // Matched by id, so a device that was renamed still counts as connected, and another one with
    // the same name does not.
    if (d.id == chosen->id) return std::nullopt;
  }
  return chosen->name + " is not connected. Connect it, or choose another microphone.";
}

El microphone_picker(const MainWindow& w, bool enabled, bool wide, const KitTheme& t, std::vector<El>& layers) {
  const std::optional<audio::InputDevice>& chosen = w.link->store().saved.microphone;
  const std::string current = chosen ? chosen->name : "System default";
  // The open flag can still be set when the picker is disabled; the menu is then drawn closed,
  // without changing the flag.
  const bool open = w.mic_menu_open && enabled;
  kelp_kit::Combobox face{
      .key = "microphone",
      .placeholder = "System default",
      .selected = current,
      .label = "Microphone: " + current,
      .width = wide ? 360.0f : 240.0f,
      .open = open,
      .field = true,
      .state = enabled ? ControlState::Normal : ControlState::Disabled,
  };
  if (enabled) {
    face.modifier = [](El e) { return std::move(e).on_press([](MainWindow& s, Tx&) { s.toggle_microphone_menu(); }); };
  }
  El trigger = kelp_kit::Combobox::view(std::move(face), t);
  // A closed picker is just its trigger, and nothing is added to `layers`.
  if (!open) return trigger;
  const MicList& list = w.settings.microphones;
  kelp_kit::Menu menu;
  menu.key = "microphone";
  menu.trigger = std::move(trigger);
  menu.open = true;
  menu.gap = 6;
  menu.min_width = 300;
  menu.placement = kelp_kit::Placement::BelowEnd;
  // Always first and always present, so the user can go back to the default even when the list is
  // empty or has failed.
  menu = kelp_kit::Menu::push_item(std::move(menu), mic_item("System default", "Uses the input set in your system", !chosen, std::nullopt));
  // Tells a first load from a repeated one. The first has nothing to show and gets the "Looking
  // for microphones…" line below; a later one keeps the known devices and only adds "Checking…" to
  // the heading.
  const bool has_result = list.state != MicList::State::NotLoaded;
  menu.entries.emplace_back(kelp_kit::menu_entry::Section{w.settings.mic_loading && has_result ? "Input devices \u00b7 Checking\u2026" : "Input devices"});
  bool listed = false;
  if (chosen) {
    for (const audio::InputDevice& d : list.devices) listed |= d.id == chosen->id;
  }
  // A chosen device missing from the list gets an item of its own, so that the current choice can
  // still be seen and checked. It is called "Not connected" only when the list has loaded; before
  // that, or after a failure, its absence proves nothing.
  if (chosen && !listed) {
    menu = kelp_kit::Menu::push_item(std::move(menu), mic_item(chosen->name, list.state == MicList::State::Loaded ? std::optional<std::string>("Not connected") : std::nullopt, true, chosen));
  }
  for (const audio::InputDevice& d : list.devices) {
    // The `chosen` test must come first: with the system default there is no id to compare, and no
    // device is checked.
    menu = kelp_kit::Menu::push_item(std::move(menu), mic_item(d.name, std::nullopt, chosen && chosen->id == d.id, d));
  }
  // At most one of these three lines appears. "No microphones found." can stand together with a
  // "Not connected" item, when a device was chosen and the loaded list is empty.
  if (list.state == MicList::State::NotLoaded) menu = kelp_kit::Menu::push_item(std::move(menu), status_item("Looking for microphones\u2026"));
  if (list.state == MicList::State::Loaded && list.devices.empty()) menu = kelp_kit::Menu::push_item(std::move(menu), status_item("No microphones found."));
  if (list.state == MicList::State::Failed) menu = kelp_kit::Menu::push_item(std::move(menu), status_item(list.error));
  // Both the scrim and a press outside the panel close the menu by setting the flag to false. They
  // do not call `toggle_microphone_menu`, which would open it again if both handlers ran for one
  // press.
  menu.layer = kelp_kit::MenuLayer{
      .element = El().key("microphone-scrim").absolute(0, 0, 0, 0).on_press([](MainWindow& s, Tx&) { s.mic_menu_open = false; }),
      .modifier = [](El panel) {
        return std::move(panel).on_dismiss(kelp::el::DismissFlag::OutsidePress, [](MainWindow& s, Tx&) { s.mic_menu_open = false; });
      },
  };
  return kelp_kit::MenuButton::view(std::move(menu), t, layers);
}

El settings_page(const MainWindow& w, const KitTheme& t, std::vector<El>& layers) {
  const StoreFacts& store = w.link->store();
  const bool loading = store.loading;
  const sounds::Settings& sounds = store.saved.sounds;

  std::vector<El> dictation;
  // The notes go under their rows: appended to a wrapping row, a 100 %-wide note takes a line of its own.
  El shortcut = wrapping(setting_row("Shortcut",
                                     w.capture.running() ? "Press your shortcut. Release all keys to save. Press Esc to cancel."
                                                         : "Hold to record. Release to insert.",
                                     std::nullopt, shortcut_control(w, t), t));
  // The error is read whether or not a capture is running. `sync_setup` also writes to it, so a
  // shortcut that failed during setup is reported here too.
  if (w.capture.shortcut_error) shortcut = std::move(shortcut).child(note_text(*w.capture.shortcut_error, t.colors.danger_text, t.text_styles.body));
  dictation.push_back(std::move(shortcut));
  El mic = wrapping(setting_row("Microphone", "Talvo listens to this device.", std::nullopt,
                                microphone_picker(w, !loading, false, t, layers), t));
  if (const auto note = missing_microphone_note(w)) mic = std::move(mic).child(note_text(*note, t.colors.warning_text, t.text_styles.body));
  dictation.push_back(std::move(mic));

  std::vector<El> sound_rows;
  sound_rows.push_back(setting_row("Start and end", "Plays when recording starts and stops.", std::nullopt,
                                   switch_control("sound-start-end", "Start and end", sounds.start_end, loading, [](MainWindow& s) { s.flip_sound(0); }, t), t));
  sound_rows.push_back(setting_row("Done", "Plays after Talvo pastes the text.", std::nullopt,
                                   switch_control("sound-done", "Done", sounds.done, loading, [](MainWindow& s) { s.flip_sound(1); }, t), t));
  sound_rows.push_back(setting_row("Error", "Plays when a dictation fails.", std::nullopt,
                                   switch_control("sound-error", "Error", sounds.error, loading, [](MainWindow& s) { s.flip_sound(2); }, t), t));

  std::vector<El> history;
  history.push_back(setting_row("Save history", history_text(w), std::nullopt, history_control(w, loading, t), t));

  std::vector<El> general;
  general.push_back(setting_row("Theme", std::nullopt, std::nullopt, theme_group(w, loading, t), t));
  // Until the channel is set there is no choice to show, so the whole row is left out instead of
  // being disabled.
  if (store.update_channel_set) {
    general.push_back(setting_row("Updates", channel_text(w.link->controller()), std::nullopt, update_channel_group(w, t), t));
  }
  El version = wrapping(setting_row("Version", std::nullopt, std::nullopt, version_control(w, t), t));
  if (const auto error = version_copy_error(w)) version = std::move(version).child(note_text(*error, t.colors.danger_text, t.text_styles.body));
  general.push_back(std::move(version));
  general.push_back(setup_card(w, t));

  El content = El::column()
                   .width_percent(1)
                   .max_width(1080)
                   .padding_top(28)
                   .padding_bottom(40)
                   .padding_x(40)
                   .gap(24)
                   .child(page_header("Settings", "How Talvo listens, sounds and saves.", t))
                   .child(settings_section("Dictation", std::move(dictation), t))
                   .child(settings_section("Sounds", std::move(sound_rows), t))
                   .child(settings_section("History", std::move(history), t))
                   .child(settings_section("General", std::move(general), t));
  // The minimum height of 0 lets this column become smaller than its content; otherwise it would
  // grow with the content and have nothing to scroll. The content is centred in it once the page
  // is wider than 1080.
  El scroll = El::column()
                  .key("settings-scroll")
                  .flex(1)
                  .min_height(0)
                  .align_items(center)
                  .overflow(kelp::el::Overflow::Hidden, kelp::el::Overflow::Scroll)
                  .child(std::move(content));
  return El::column().key("settings").flex(1).min_width(0).height_percent(1).background(t.colors.raised_fill).child(std::move(scroll));
}

}  // namespace talvo::main_window

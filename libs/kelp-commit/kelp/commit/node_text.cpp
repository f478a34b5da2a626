#include "kelp/commit/node_text.h"

#include <bit>

#include "kelp/commit/text/body_layout.h"
#include "kelp/el/text_spec.h"
#include "kelp/el/wipe.h"
#include "kelp/text/hash.h"
#include "kelp/text/keys.h"

namespace kelp::commit::node_text {
namespace {

// What decides a text's measured size beyond its layout-cache key (text, spans' shaping,
// style, pills' room, scale): its lines' blocks, its options, and the few inputs the
// cache key leaves out because shaping does not read them. The text itself is hashed
// once, into the cache key, and never again here.
std::uint64_t measure_key(const el::TextBody& body, std::uint64_t layout_key, std::uint64_t paddings) {
  text::KeyHasher h;
  h.write(layout_key);
  // A span's background padding widens its box; spans without one add nothing.
  h.write(paddings);
  // A pill with a picture is keyed by the picture's side; whether it also has an icon is not.
  for (std::size_t i = 0; i < body.pills.size(); ++i) {
    const el::TextPill& pill = body.pills[i];
    if (!pill.picture || pill.icon == nullptr) continue;
    h.write(i);
    h.write_bool(true);
  }
  // A line's block indents it.
  h.write(body.line_kinds.size());
  h.write_str(std::string_view(reinterpret_cast<const char*>(body.line_kinds.data()),
                               body.line_kinds.size() * sizeof(std::uint16_t)));
  h.write(body.wrap);
  h.write(body.truncate);
  h.write(body.fade);
  h.write(body.break_anywhere);
  h.write(body.line_limit);
  h.write(static_cast<std::uint64_t>(body.text_case));
  h.write(body.selectable);
  return h.finish();
}

// The layout-cache key of a field's record from the digest of what its build made it
// from (`TextBody::built_from`), which stands for its text, spans and pills: the style,
// break-anywhere option and scale are hashed as for any text, with no text nor span read.
std::uint64_t key_from_build(const text_layout::BodyInputs& in, std::uint64_t built) {
  text::KeyHasher h;
  h.write(0x3F84D5B5B5470917ull);  // tells these keys from those made over the text itself
  h.write(built);
  h.write(text::cache_key({}, {}, in.style(), in.scale, in.body->break_anywhere != 0 ? 1 : 0, 0, {}));
  return h.finish();
}

}  // namespace

Prepared prepare_node(Rc<el::TextBody>& body, Rc<el::EditField>& edit) {
  // The retained copy of a hidden field keeps no byte of the secret: only
  // the mask, which places its caret and selection as the text would.
  if (edit && edit->state.hidden()) {
    el::EditState& state = edit.make_mut().state;
    if (state.composition) {
      el::wipe(state.composition->text);
      state.composition.reset();
    }
    state.hide_secure();
  }
  if (!body) return {};
  el::text_spec::prepare_for_commit(body, edit.get());
  // The key of a text that is not secure is made with its layout key, once the flatten's
  // last change to the body is done.
  return {.has_key = true, .key = 0, .secure = body->secure != 0};
}

// The key is the record's own (its text, spans, style and options), so a record
// that other holders share gets it too: they hold the same text.
void remember_layout_key(const Rc<el::TextBody>& body, float scale, Prepared& prepared) {
  if (!body || body->secure) return;
  const std::optional<el::LayoutKey>& kept = body->layout_key;
  // A key made here reads the spans' paddings in the same pass; a kept one reads them alone.
  std::optional<std::uint64_t> paddings;
  if (!kept || std::bit_cast<std::uint32_t>(kept->width) != std::bit_cast<std::uint32_t>(scale)) {
    const text_layout::BodyInputs in(*body, scale);
    if (const std::optional<el::BuiltFrom>& built = body->built_from) {
      // The field's last edit goes from the key a layout of the text before it was made for.
      std::optional<text::TextChange> change;
      if (built->before)
        change = text::TextChange{.from_key = key_from_build(in, *built->before), .splice = built->splice};
      body->layout_key = el::LayoutKey{.width = scale, .key = key_from_build(in, built->digest), .change = change};
    } else {
      const text::KeyAndPadding made = text_layout::fresh_base_key(in);
      body->layout_key = el::LayoutKey{.width = scale, .key = made.key};
      paddings = made.padding;
    }
    // Used once: a key made again (at another scale) hashes the record itself.
    body->built_from.reset();
  }
  if (prepared.has_key && !prepared.secure) {
    prepared.key = measure_key(*body, body->layout_key->key, paddings ? *paddings : text::padding_digest(body->spans));
  }
}

void apply_window_color(Rc<el::TextBody>& body, Rc<el::EditField>& edit, Rc<el::PaintProps>* props,
                        const std::optional<el::Color>& foreground) {
  if (!foreground) return;
  const el::Color c = *foreground;
  if (body && body->color_set == 0 && !(body->color == c)) body.make_mut().color = c;
  if (edit) {
    const el::Color third{c.r, c.g, c.b, 0.2f};
    if (edit->text_color_set == 0 && !(edit->text_color == c)) edit.make_mut().text_color = c;
    if (edit->third_color == el::Color{1, 1, 1, 0.2f} && !(third == el::Color{1, 1, 1, 0.2f})) {
      edit.make_mut().third_color = third;
    }
  }
  const el::Decoration* d = props != nullptr && *props ? (*props)->decoration.get() : nullptr;
  if (d != nullptr && d->icon != nullptr && !d->tint_set && !(d->icon_tint == c)) {
    props->make_mut().decoration.make_mut().icon_tint = c;
  }
}

}  // namespace kelp::commit::node_text
